/*
 * Plays a caching edge server in front of an origin on 127.0.0.1. start() fetches one copy of
 * every path, and a background thread replaces the set once per max_age, while answer() serves
 * requests from the copies without contacting the origin. The copies, the stop flag and the newest
 * served record are shared under one mutex. Each copy is held by a shared pointer to const, so an
 * answer can go on using the one it picked after the lock is released, even if it is replaced
 * meanwhile.
 */
#include "tools/feedsim/cdnserver.h"

#include <httplib.h>

#include <utility>

namespace vantrel::feedsim {

namespace {

constexpr int HTTP_OK = 200;
constexpr int HTTP_NOT_MODIFIED = 304;
constexpr int HTTP_BAD_GATEWAY = 502;

bool accepts_gzip(const httplib::Request &request)
{
    return request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

} // namespace

CdnServer::CdnServer(int origin_port, std::vector<std::string> paths, std::chrono::seconds max_age,
                     bool send_lifetime)
    : m_origin_port(origin_port)
    , m_paths(std::move(paths))
    , m_max_age(max_age)
    , m_send_lifetime(send_lifetime)
{
    for (const std::string &path : m_paths)
        m_server.http().Get(path, [this, path](const httplib::Request &request, httplib::Response &response) {
            answer(path, request, response);
        });
}

CdnServer::~CdnServer()
{
    stop();
}

bool CdnServer::start()
{
    // The origin must already be answering: the first copies are fetched before listening starts,
    // so no request finds an empty store. The thread comes last, so a failed start leaves none
    // running.
    if (!fetch_copies(0) || !m_server.start())
        return false;
    m_turner = std::thread([this] { turn_copies(); });
    return true;
}

void CdnServer::stop()
{
    {
        // Setting the flag under the lock keeps the thread from missing the wake-up between
        // testing the flag and going to sleep.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The check lets stop() run twice, as when the destructor follows an explicit call, or without
    // a successful start.
    if (m_turner.joinable())
        m_turner.join();
    m_server.stop();
}

std::optional<CdnServer::Served> CdnServer::newest_served() const
{
    const std::lock_guard lock(m_mutex);
    return m_newest_served;
}

std::shared_ptr<const CdnServer::Copy> CdnServer::fetch_copy(const std::string &path, int number) const
{
    httplib::Client origin("127.0.0.1", m_origin_port);
    // The edge keeps the bytes as the origin sent them, gzip and all.
    origin.set_decompress(false);
    const httplib::Result gzipped = origin.Get(path, {{"Accept-Encoding", "gzip"}});
    const httplib::Result plain = origin.Get(path, {{"Accept-Encoding", "identity"}});
    if (!gzipped || !plain || gzipped->status != HTTP_OK || plain->status != HTTP_OK)
        return nullptr;
    auto copy = std::make_shared<Copy>();
    copy->number = number;
    copy->etag = gzipped->get_header_value("ETag");
    copy->last_modified = gzipped->get_header_value("Last-Modified");
    // Not exactly "application/json": the HTTP library would compress the kept gzip again.
    copy->content_type = gzipped->get_header_value("Content-Type");
    if (copy->content_type == "application/json")
        copy->content_type = "application/json; charset=utf-8";
    copy->plain = plain->body;
    // Stays empty when the origin did not compress, and answer() then sends the plain body to
    // everyone.
    if (gzipped->get_header_value("Content-Encoding") == "gzip")
        copy->gzipped = gzipped->body;
    copy->born = Clock::now();
    return copy;
}

bool CdnServer::fetch_copies(int number)
{
    // Collected without the lock, so requests are served during the fetch. One failed path drops
    // the whole set, so the stored copies always share one number.
    std::map<std::string, std::shared_ptr<const Copy>> fetched;
    for (const std::string &path : m_paths) {
        std::shared_ptr<const Copy> copy = fetch_copy(path, number);
        if (!copy)
            return false;
        fetched[path] = std::move(copy);
    }
    const std::lock_guard lock(m_mutex);
    for (auto &[path, copy] : fetched)
        m_copies_by_path[path] = std::move(copy);
    ++m_copies;
    return true;
}

void CdnServer::turn_copies()
{
    const Instant first = Clock::now();
    for (int number = 1;; ++number) {
        {
            std::unique_lock lock(m_mutex);
            // Deadlines count from the first moment, so slow fetches do not add up: with a max_age
            // of 60 s the turns fall due at 60, 120 and 180 s.
            if (m_wake.wait_until(lock, first + number * m_max_age, [this] { return m_stopping; }))
                return;
        }
        // An origin that cannot answer leaves the old copy served, as an edge does.
        fetch_copies(number);
    }
}

void CdnServer::answer(const std::string &path, const httplib::Request &request, httplib::Response &response)
{
    ++m_requests;
    std::shared_ptr<const Copy> copy;
    {
        const std::lock_guard lock(m_mutex);
        copy = m_copies_by_path[path];
    }
    if (!copy) {
        response.status = HTTP_BAD_GATEWAY;
        return;
    }
    if (!copy->etag.empty())
        response.set_header("ETag", copy->etag);
    if (!copy->last_modified.empty())
        response.set_header("Last-Modified", copy->last_modified);
    if (m_send_lifetime) {
        // Whole seconds, rounded down: a copy 12.9 s old gets Age 12.
        const auto kept = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - copy->born);
        response.set_header("Cache-Control", "public, max-age=" + std::to_string(m_max_age.count()));
        response.set_header("Age", std::to_string(kept.count()));
    }
    response.set_header("Vary", "Accept-Encoding");
    // The headers are already set, so a 304 carries them too. It returns before the record below,
    // which therefore covers full answers only.
    if (!copy->etag.empty() && request.get_header_value("If-None-Match") == copy->etag) {
        ++m_not_modified;
        response.status = HTTP_NOT_MODIFIED;
        return;
    }
    const bool send_gzip = !copy->gzipped.empty() && accepts_gzip(request);
    if (send_gzip)
        response.set_header("Content-Encoding", "gzip");
    response.set_content(send_gzip ? copy->gzipped : copy->plain, copy->content_type.c_str());
    const std::lock_guard lock(m_mutex);
    // Answers can overlap, so a late one from an older copy must not replace a newer record.
    if (!m_newest_served || copy->number > m_newest_served->copy)
        m_newest_served = Served{copy->number, copy->born};
}

} // namespace vantrel::feedsim
