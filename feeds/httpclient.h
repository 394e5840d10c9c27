#pragma once

#include "core/poll/cdnschedule.h"
#include "core/poll/feedfailure.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// A blocking HTTP GET over libcurl, meant for a worker thread: bounded by its
// time-outs and its body cap, redirects followed (http and https only, never
// from https down to http), TLS verified, gzip accepted, any status from 400
// to 599 a failure, and abandoned at once when another thread cancels it.

namespace vantrel {

// The body cap of a request that names none: far above any answer the
// program expects, far below what would hurt a desktop.
inline constexpr qsizetype HTTP_DEFAULT_MAX_BODY_BYTES = qsizetype(16) * 1024 * 1024;

// Lets another thread abandon a running request: http_get wakes up, gives up
// within milliseconds and reports the request as cancelled. Once cancelled,
// a token stays cancelled.
class HttpCancel final
{
    Q_DISABLE_COPY_MOVE(HttpCancel)

public:
    HttpCancel() = default;

    void cancel();
    bool is_cancelled() const { return m_cancelled.load(); }

private:
    friend class HttpWaitRegistration;

    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    void *m_waiting = nullptr; // the multi handle of the request waiting now, woken by cancel()
};

struct HttpRequest
{
    QString url;
    // Applies to connecting and to each wait for data from the server: a
    // request that receives nothing for this long is given up.
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    // Validators of an earlier answer, sent as If-None-Match / If-Modified-Since.
    QByteArray if_none_match;
    QByteArray if_modified_since;
    // Cap on the whole request, so a server that trickles a byte now and then
    // cannot hold the poll (and the window) for ever. Zero means six times
    // `timeout`: a minute for the feeds, far beyond any honest answer.
    std::chrono::milliseconds total_timeout{0};
    // Cap on the decoded body: a larger answer (a gzip bomb, a wrong file) is
    // abandoned as soon as it passes the cap and is a failure. Each feed
    // passes its own.
    qsizetype max_body_bytes = HTTP_DEFAULT_MAX_BODY_BYTES;
    // Certificates (PEM) to trust instead of the system's, for a server of
    // the program's own tests; empty: the system's.
    QString ca_file{};
};

struct HttpResponse
{
    bool ok = false;     // a final status below 400 (or 600 and above)
    long status = 0;     // 0 when no answer arrived
    QByteArray body;     // decoded; has spare capacity for a JSON parser's padding
    QByteArray etag;
    QByteArray last_modified;
    // The media type the answer names (Content-Type without its parameters),
    // when it is a short token of letters, digits and "/+.-" only; empty
    // otherwise, so that no header text reaches a window as it came.
    QByteArray content_type;
    QString error;       // why it failed, for the rare place that shows it
    bool over_cap = false; // abandoned for passing max_body_bytes
    // How long a cache in front of the server keeps the copy sent (its
    // Cache-Control max-age, less its Age); none without a max-age or with
    // no-cache.
    std::optional<CacheLifetime> lifetime;
};

// Why a request failed, as a side feed's window says it; none when it did not.
std::optional<FeedFailure> feed_failure_of(const HttpResponse &response);

// Requests made one after another on kept handles: the connection to a host
// stays open between them (made again when the host has dropped it), the CA
// bundle is read once and a new TLS connection resumes the last session. A
// feed client keeps one for the run. A request that finds the session busy
// (one abandoned on another thread that is still ending) goes on handles of
// its own and never waits.
class HttpSession final
{
    Q_DISABLE_COPY_MOVE(HttpSession)

public:
    HttpSession();
    ~HttpSession();

    // Runs the request to its end, its time-out or its cancellation by `cancel`.
    HttpResponse get(const HttpRequest &request, HttpCancel *cancel = nullptr);

private:
    struct Handles;
    std::mutex m_busy;
    std::unique_ptr<Handles> m_handles;
};

// One request on handles of its own, closed after it.
HttpResponse http_get(const HttpRequest &request, HttpCancel *cancel = nullptr);

// The User-Agent sent with every request.
QByteArray user_agent();

} // namespace vantrel
