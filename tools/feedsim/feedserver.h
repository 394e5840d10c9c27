#pragma once

#include "tools/feedsim/faultschedule.h"
#include "tools/feedsim/loopbackserver.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// The X-ray feed's path on 127.0.0.1, answered as a web server answers for a
// file that is rewritten once a minute: the body of the minute on the air,
// optionally with validators and 304 answers, optionally stored gzipped, and
// trouble instead of the file when a fault is due. Listens on its own thread.

namespace vantrel::feedsim {

class FeedServer final
{
public:
    enum class Validators {
        none,       // every answer a 200 with the whole body
        minute_tag, // an ETag per minute, 304 to a matching If-None-Match
        file_stamp, // ETag and Last-Modified of the file as a static server derives them; 304 to a
                    // matching If-None-Match or, without one, to the exact If-Modified-Since
    };
    struct Style
    {
        Validators validators = Validators::none;
        // 0: the body is handed to the HTTP library as it is (which compresses it
        // when the client asks); otherwise kept gzipped at this zlib level.
        int gzip_level = 0;
    };
    // The feed's body at a minute.
    using Bodies = std::function<QByteArray(std::int64_t minute)>;
    // Which minute is on the air at the moment of a request.
    using MinuteSource = std::function<std::int64_t()>;
    // The fault due for a request, given the minute on the air.
    using FaultSource = std::function<Fault(std::int64_t minute)>;

    FeedServer(Bodies bodies, MinuteSource minute, Style style);
    ~FeedServer();
    FeedServer(const FeedServer &) = delete;
    FeedServer &operator=(const FeedServer &) = delete;

    // Both before start().
    void set_faults(FaultSource faults);
    // The secondary satellite's feed beside the primary's, on the same minutes,
    // validators and gzip; faults apply to the primary only.
    void serve_secondary(Bodies bodies);
    // The six-hour files beside the three-day ones (the secondary's only when
    // given), on the same minutes, validators and gzip; the primary's faults
    // apply to both of its files.
    void serve_recent(Bodies primary, Bodies secondary = {});
    // Another path answered with fixed content (the region feed).
    void serve_json(const std::string &path, const QByteArray &content);
    // Another path answered with the body of the minute on the air, whole,
    // without validators (the space-weather files of a drill).
    void serve_timed_json(const std::string &path, Bodies bodies);

    // Listens on `port`, or any free port when 0; false when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const { return m_server.port(); }
    // "http://127.0.0.1:PORT", the host the monitor is pointed at.
    QString host_url() const;

    // Builds the file of `minute` ahead of its request, as a static server has
    // it ready on disk: the gzip then costs the request nothing.
    void prepare(std::int64_t minute);

    // Requests of the primary's path, and of the secondary's.
    int requests() const { return m_requests; }
    int secondary_requests() const { return m_secondary_requests; }
    // Requests of the six-hour files, both satellites'.
    int recent_requests() const { return m_recent_requests; }
    int recent_not_modified() const { return m_recent_not_modified; }
    int not_modified() const { return m_not_modified; }
    int secondary_not_modified() const { return m_secondary_not_modified; }
    // Size of the newest body of the primary served, as sent and decoded.
    qint64 last_sent_size() const { return m_sent_size; }
    qint64 last_plain_size() const { return m_plain_size; }

private:
    struct File;

    // One path's bodies and the file built for the minute on the air.
    struct Feed
    {
        Bodies bodies;
        std::shared_ptr<const File> file;
    };

    void answer(const httplib::Request &request, httplib::Response &response, Feed &feed);
    void send_file(const httplib::Request &request, httplib::Response &response, const File &file, const Feed &feed);
    std::shared_ptr<const File> file_at(Feed &feed, std::int64_t minute);
    std::shared_ptr<const File> make_file(const Bodies &bodies, std::int64_t minute) const;
    bool unchanged(const httplib::Request &request, const File &file) const;

    Feed m_primary;
    Feed m_secondary;
    Feed m_recent;
    Feed m_secondary_recent;
    const MinuteSource m_minute;
    const Style m_style;
    FaultSource m_faults;
    LoopbackServer m_server;
    std::mutex m_mutex;
    std::atomic<int> m_requests = 0;
    std::atomic<int> m_secondary_requests = 0;
    std::atomic<int> m_recent_requests = 0;
    std::atomic<int> m_recent_not_modified = 0;
    std::atomic<int> m_not_modified = 0;
    std::atomic<int> m_secondary_not_modified = 0;
    std::atomic<qint64> m_sent_size = 0;
    std::atomic<qint64> m_plain_size = 0;
};

} // namespace vantrel::feedsim
