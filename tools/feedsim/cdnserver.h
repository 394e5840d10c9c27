#pragma once

#include "tools/feedsim/loopbackserver.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// A CDN's edge on 127.0.0.1 in front of a feed server, as SWPC's files sit
// behind one: each path's copy is fetched from the origin and kept
// `max_age` seconds; every answer carries the origin's ETag and
// Last-Modified with `Cache-Control: max-age` and `Age` (the whole seconds
// the copy has been kept), and a request whose If-None-Match names the
// copy's ETag is answered 304. The copies turn on a fixed cadence from
// start(), whoever asks: the edge of a feed that many monitors poll is
// always busy, so a new copy is fetched the moment the last one expires.

namespace vantrel::feedsim {

class CdnServer final
{
public:
    using Clock = std::chrono::steady_clock;
    using Instant = Clock::time_point;

    // A copy that went out in a 200 answer: its number (0 for the first
    // fetched) and when the edge had it.
    struct Served
    {
        int copy = 0;
        Instant born;
    };

    // `send_lifetime` false: the same edge without Cache-Control and Age,
    // as a plain server answers.
    CdnServer(int origin_port, std::vector<std::string> paths, std::chrono::seconds max_age,
              bool send_lifetime = true);
    ~CdnServer();
    CdnServer(const CdnServer &) = delete;
    CdnServer &operator=(const CdnServer &) = delete;

    // Fetches the first copies, then listens on any free port and turns the
    // copies on a thread of its own; false when it cannot.
    bool start();
    void stop();
    // "http://127.0.0.1:PORT", the host the monitor is pointed at.
    QString host_url() const { return m_server.base_url(); }

    // Requests of the kept paths, and how many of them were answered 304.
    int requests() const { return m_requests; }
    int not_modified() const { return m_not_modified; }
    // Copies fetched so far (each path's counted once).
    int copies() const { return m_copies; }
    // The newest copy sent in a 200 answer, of any path; none before the first.
    std::optional<Served> newest_served() const;

private:
    struct Copy
    {
        int number = 0;
        Instant born;
        std::string etag;
        std::string last_modified;
        std::string content_type;
        std::string plain;
        std::string gzipped; // empty when the origin sent no gzip
    };

    bool fetch_copies(int number);
    std::shared_ptr<const Copy> fetch_copy(const std::string &path, int number) const;
    void turn_copies();
    void answer(const std::string &path, const httplib::Request &request, httplib::Response &response);

    const int m_origin_port;
    const std::vector<std::string> m_paths;
    const std::chrono::seconds m_max_age;
    const bool m_send_lifetime;
    LoopbackServer m_server;
    mutable std::mutex m_mutex; // guards the copies, the newest served and the stop flag
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, std::shared_ptr<const Copy>> m_copies_by_path;
    std::optional<Served> m_newest_served;
    std::thread m_turner;
    std::atomic<int> m_requests = 0;
    std::atomic<int> m_not_modified = 0;
    std::atomic<int> m_copies = 0;
};

} // namespace vantrel::feedsim
