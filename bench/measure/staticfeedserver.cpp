/*
 * Answers loopback HTTP requests from one cached feed minute, kept plain and gzipped beside its
 * validators. A request asks the minute source what is current, has version_at() rebuild the cache
 * if that differs, then gets a 304 or a body. prepare() runs the same rebuild from its caller's
 * thread, so one mutex guards the cache for both. The FeedVersions object is held by reference and
 * must outlive the server.
 */
#include "staticfeedserver.h"

#include "feeds/fluxfeed.h"

#include <httplib.h>

#include <QDateTime>

#include <cstdio>

namespace vantrel::measure {

namespace {

// The file is rewritten this long into its minute, as a feed generator would.
constexpr qint64 WRITTEN_AFTER_SEC = 45;
// Not exactly "application/json": cpp-httplib would gzip the stored gzip again.
constexpr char CONTENT_TYPE[] = "application/json; charset=utf-8";

// Minute 1 becomes second 105 and gives "Thu, 01 Jan 1970 00:01:45 GMT". The text is later
// compared as a string, so its format must stay stable.
std::string http_date(std::int64_t minute)
{
    const QDateTime written = QDateTime::fromSecsSinceEpoch(minute * 60 + WRITTEN_AFTER_SEC, Qt::UTC);
    return written.toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
}

} // namespace

StaticFeedServer::StaticFeedServer(const FeedVersions &versions, MinuteSource minute)
    : m_versions(versions)
    , m_minute(std::move(minute))
    , m_server(std::make_unique<httplib::Server>())
{
    m_server->Get(FLUX_FEED_PATH, [this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    });
}

StaticFeedServer::~StaticFeedServer()
{
    // The thread is joinable only after a successful start(). stop() makes the listen call return;
    // without it the join would never end.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

bool StaticFeedServer::start()
{
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waiting here lets callers connect as soon as start() returns.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StaticFeedServer::prepare(std::int64_t minute)
{
    const std::lock_guard lock(m_mutex);
    version_at(minute);
}

// Call with m_mutex held, and use the returned reference only under that lock: the next minute
// overwrites the same object.
const StaticFeedServer::Version &StaticFeedServer::version_at(std::int64_t minute)
{
    if (m_version.minute != minute) {
        const QByteArray body = m_versions.body_at(minute);
        m_version.minute = minute;
        m_version.plain = body.toStdString();
        m_version.gzipped = gzip(body).toStdString();
        m_version.last_modified = http_date(minute);
        char etag[64];
        // Write time and plain size in hex, inside quotes: minute 1 with 1000 bytes gives
        // "69-3e8".
        std::snprintf(etag, sizeof etag, "\"%llx-%zx\"", static_cast<unsigned long long>(minute * 60 + WRITTEN_AFTER_SEC),
                      m_version.plain.size());
        m_version.etag = etag;
    }
    return m_version;
}

void StaticFeedServer::answer(const httplib::Request &request, httplib::Response &response)
{
    ++m_requests;
    // Held to the end because `version` refers into the cache. The minute source runs under it
    // too, so it must not call prepare(), which would deadlock.
    const std::lock_guard lock(m_mutex);
    const Version &version = version_at(m_minute());
    response.set_header("ETag", version.etag);
    response.set_header("Last-Modified", version.last_modified);
    response.set_header("Vary", "Accept-Encoding");
    const bool has_if_none_match = request.has_header("If-None-Match");
    // An absent If-Modified-Since reads as empty and matches nothing, so an unconditional request
    // gets the body.
    const bool unchanged = has_if_none_match
        ? request.get_header_value("If-None-Match") == version.etag
        : request.get_header_value("If-Modified-Since") == version.last_modified;
    if (unchanged) {
        ++m_not_modified;
        response.status = 304;
        return;
    }
    const bool gzip_accepted = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    if (gzip_accepted)
        response.set_header("Content-Encoding", "gzip");
    const std::string &content = gzip_accepted ? version.gzipped : version.plain;
    response.set_content(content, CONTENT_TYPE);
    // Reached only with a full body, so a 304 leaves the last sizes standing.
    m_sent_size = qint64(content.size());
    m_plain_size = qint64(version.plain.size());
}

} // namespace vantrel::measure
