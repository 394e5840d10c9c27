#pragma once

#include "feedversions.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The X-ray feed path on 127.0.0.1 served as a static file server serves a
// file that is rewritten once a minute: ETag and Last-Modified on every
// answer, 304 to a matching If-None-Match (or, without it, to the exact
// If-Modified-Since), and a body stored gzipped for clients that accept gzip.

namespace vantrel::measure {

class StaticFeedServer final
{
public:
    // Which feed minute is on the air at the moment of a request.
    using MinuteSource = std::function<std::int64_t()>;

    StaticFeedServer(const FeedVersions &versions, MinuteSource minute);
    ~StaticFeedServer();
    StaticFeedServer(const StaticFeedServer &) = delete;
    StaticFeedServer &operator=(const StaticFeedServer &) = delete;

    bool start();
    int port() const { return m_port; }
    // Builds the file of `minute` ahead of the request, as a static server
    // has it ready on disk: the gzip then costs the request nothing.
    void prepare(std::int64_t minute);

    int requests() const { return m_requests; }
    int not_modified() const { return m_not_modified; }
    // Size of the newest body served, as sent (gzipped) and decoded.
    qint64 last_sent_size() const { return m_sent_size; }
    qint64 last_plain_size() const { return m_plain_size; }

private:
    struct Version
    {
        std::int64_t minute = -1;
        std::string plain;
        std::string gzipped;
        std::string etag;
        std::string last_modified;
    };

    void answer(const httplib::Request &request, httplib::Response &response);
    const Version &version_at(std::int64_t minute);

    const FeedVersions &m_versions;
    MinuteSource m_minute;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    Version m_version; // the file as it is now; rebuilt when the minute moves on
    std::atomic<int> m_requests = 0;
    std::atomic<int> m_not_modified = 0;
    std::atomic<qint64> m_sent_size = 0;
    std::atomic<qint64> m_plain_size = 0;
};

} // namespace vantrel::measure
