/*
 * Answers HTTP requests for up to four feed paths with the body of the minute on the air, and for
 * extra JSON paths beside them. Each feed route passes through answer(), which counts the request,
 * lets a due fault replace the body, and otherwise takes the built file from file_at() for
 * send_file() to add validators, a 304 or gzip. One built file per feed is cached under a shared
 * mutex and handed out as const, so a request keeps its file when another minute replaces it.
 * Handlers read the body sources and the fault source without a lock, so these must be set before
 * start().
 */
#include "tools/feedsim/feedserver.h"

#include "tools/feedsim/gzip.h"

#include "feeds/fluxfeed.h"

#include <httplib.h>

#include <QDateTime>

namespace vantrel::feedsim {

namespace {

// The file is rewritten this long into its minute, as a feed generator would.
constexpr qint64 WRITTEN_AFTER_SEC = 45;
constexpr char JSON[] = "application/json";
// Not exactly "application/json": cpp-httplib would compress the stored gzip again.
constexpr char STORED_JSON[] = "application/json; charset=utf-8";
constexpr char UNAVAILABLE_PAGE[] = "<html><body>Service Unavailable</body></html>";
constexpr char ERROR_OBJECT[] = R"({"error": "temporarily unavailable"})";
constexpr char MAINTENANCE_PAGE[] = "<html><body>Maintenance</body></html>";

std::string http_date(qint64 seconds)
{
    // The quoted 'GMT' is literal text, true only because the time is built in UTC. Second 0 reads
    // "Thu, 01 Jan 1970 00:00:00 GMT".
    const QDateTime written = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return written.toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
}

std::string broken_body(Fault fault, const QByteArray &file)
{
    switch (fault) {
    case Fault::half_body:
        // The cut is made in the plain text and rounds down: 101 bytes leave 50.
        return file.first(file.size() / 2).toStdString();
    case Fault::error_object:
        return ERROR_OBJECT;
    default:
        return MAINTENANCE_PAGE;
    }
}

} // namespace

// Never changed once make_file() returns it. An empty etag or last_modified means that header is
// not sent, and gzipped is filled only when the style asks for stored gzip.
struct FeedServer::File
{
    std::int64_t minute = 0;
    QByteArray plain;
    QByteArray gzipped;
    std::string etag;
    std::string last_modified;
};

FeedServer::FeedServer(Bodies bodies, MinuteSource minute, Style style)
    : m_primary{std::move(bodies), nullptr}
    , m_minute(std::move(minute))
    , m_style(style)
{
    m_server.http().Get(FLUX_FEED_PATH, [this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response, m_primary);
    });
}

void FeedServer::serve_secondary(Bodies bodies)
{
    m_secondary.bodies = std::move(bodies);
    m_server.http().Get(SECONDARY_FLUX_FEED_PATH,
                        [this](const httplib::Request &request, httplib::Response &response) {
                            answer(request, response, m_secondary);
                        });
}

void FeedServer::serve_recent(Bodies primary, Bodies secondary)
{
    m_recent.bodies = std::move(primary);
    m_server.http().Get(RECENT_FLUX_FEED_PATH, [this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response, m_recent);
    });
    // Without a source the path gets no route at all, since calling an empty function would throw.
    if (!secondary)
        return;
    m_secondary_recent.bodies = std::move(secondary);
    m_server.http().Get(SECONDARY_RECENT_FLUX_FEED_PATH,
                        [this](const httplib::Request &request, httplib::Response &response) {
                            answer(request, response, m_secondary_recent);
                        });
}

FeedServer::~FeedServer()
{
    // Members are destroyed in reverse order, so the mutex and the counters would go before
    // m_server. Stopping here ends the handlers that use them first.
    stop();
}

void FeedServer::set_faults(FaultSource faults)
{
    m_faults = std::move(faults);
}

void FeedServer::serve_json(const std::string &path, const QByteArray &content)
{
    m_server.http().Get(
        path, [body = content.toStdString()](const httplib::Request &, httplib::Response &response) {
            response.set_content(body, JSON);
        });
}

void FeedServer::serve_timed_json(const std::string &path, Bodies bodies)
{
    // The body is built anew for each request, outside the file cache, the counters and the
    // faults.
    m_server.http().Get(
        path, [this, bodies = std::move(bodies)](const httplib::Request &, httplib::Response &response) {
            response.set_content(bodies(m_minute()).toStdString(), JSON);
        });
}

bool FeedServer::start(int port)
{
    return m_server.start(port);
}

void FeedServer::stop()
{
    m_server.stop();
}

QString FeedServer::host_url() const
{
    return m_server.base_url();
}

void FeedServer::prepare(std::int64_t minute)
{
    // Each feed holds a single file, so preparing minute 101 while requests still ask for 100 lets
    // the next request replace it.
    for (Feed *feed : {&m_primary, &m_secondary, &m_recent, &m_secondary_recent})
        if (feed->bodies)
            file_at(*feed, minute);
}

std::shared_ptr<const FeedServer::File> FeedServer::file_at(Feed &feed, std::int64_t minute)
{
    // The lock is held while a file is built, so simultaneous requests for a new minute wait for
    // one build and share it. It covers all four feeds.
    const std::lock_guard lock(m_mutex);
    if (!feed.file || feed.file->minute != minute)
        feed.file = make_file(feed.bodies, minute);
    return feed.file;
}

std::shared_ptr<const FeedServer::File> FeedServer::make_file(const Bodies &bodies, std::int64_t minute) const
{
    auto file = std::make_shared<File>();
    file->minute = minute;
    file->plain = bodies(minute);
    if (m_style.gzip_level > 0)
        file->gzipped = gzip(file->plain, m_style.gzip_level);
    switch (m_style.validators) {
    case Validators::none:
        break;
    case Validators::minute_tag:
        file->etag = "\"m" + QByteArray::number(minute).toStdString() + '"';
        break;
    // Minute 100 counts as written at second 6045, hex 179d; with a plain size of 4096 bytes, hex
    // 1000, the tag is "179d-1000".
    case Validators::file_stamp: {
        // What a static server derives from the file: its time and size, in hex.
        const qint64 written = minute * 60 + WRITTEN_AFTER_SEC;
        file->etag = '"' + QByteArray::number(written, 16).toStdString() + '-' +
                     QByteArray::number(file->plain.size(), 16).toStdString() + '"';
        file->last_modified = http_date(written);
        break;
    }
    }
    return file;
}

bool FeedServer::unchanged(const httplib::Request &request, const File &file) const
{
    // When If-None-Match is present it alone decides, and the date is not looked at. The
    // comparison is of whole strings, so the client must return the tag exactly as it was sent.
    if (request.has_header("If-None-Match"))
        return request.get_header_value("If-None-Match") == file.etag;
    // A missing header reads as an empty string. Without the check for empty, a style that has no
    // Last-Modified would answer 304 to a request with no condition.
    return !file.last_modified.empty() && request.get_header_value("If-Modified-Since") == file.last_modified;
}

void FeedServer::answer(const httplib::Request &request, httplib::Response &response, Feed &feed)
{
    const bool primary = &feed == &m_primary;
    const bool recent = &feed == &m_recent || &feed == &m_secondary_recent;
    ++(recent ? m_recent_requests : primary ? m_requests : m_secondary_requests);
    // Read once, so that the fault and the file belong to the same minute even if it turns during
    // the request.
    const std::int64_t minute = m_minute();
    const bool primary_file = primary || &feed == &m_recent;
    const Fault fault = primary_file && m_faults ? m_faults(minute) : Fault::none;
    if (fault == Fault::unavailable) {
        response.status = 503;
        response.set_content(UNAVAILABLE_PAGE, "text/html");
        return;
    }
    const std::shared_ptr<const File> file = file_at(feed, minute);
    // A broken body skips send_file(), so it carries no validators that a client could store with
    // it and is not counted as a sent body.
    if (fault != Fault::none) {
        response.set_content(broken_body(fault, file->plain), JSON);
        return;
    }
    send_file(request, response, *file, feed);
}

void FeedServer::send_file(const httplib::Request &request, httplib::Response &response, const File &file_ref,
                           const Feed &feed)
{
    const bool primary = &feed == &m_primary;
    const File *file = &file_ref;
    // Set before the 304 is decided, so that answer carries the validators too.
    if (!file->etag.empty())
        response.set_header("ETag", file->etag);
    if (!file->last_modified.empty())
        response.set_header("Last-Modified", file->last_modified);
    const bool stored_gzip = m_style.gzip_level > 0;
    if (stored_gzip)
        response.set_header("Vary", "Accept-Encoding");
    if (m_style.validators != Validators::none && unchanged(request, *file)) {
        ++(primary ? m_not_modified : &feed == &m_secondary ? m_secondary_not_modified : m_recent_not_modified);
        response.status = 304;
        return;
    }
    const bool send_gzip =
        stored_gzip && request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    const QByteArray &content = send_gzip ? file->gzipped : file->plain;
    if (send_gzip)
        response.set_header("Content-Encoding", "gzip");
    // With stored gzip even the plain form goes out as STORED_JSON, which keeps the library from
    // compressing it.
    response.set_content(content.constData(), std::size_t(content.size()), stored_gzip ? STORED_JSON : JSON);
    // A 304 returns earlier and leaves both sizes at the last body sent. At gzip_level 0 the two
    // are equal.
    if (primary) {
        m_sent_size = content.size();
        m_plain_size = file->plain.size();
    }
}

} // namespace vantrel::feedsim
