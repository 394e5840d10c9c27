#include "feeds/httpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vantrel {

namespace {

constexpr long MAX_REDIRECTS = 5;
// Longest single wait for network activity; cancel() wakes it up at once, so
// this only bounds how long a lost wake-up could go unnoticed.
constexpr int POLL_WAIT_MS = 1000;
// Spare bytes kept after the body so a JSON parser can read it without a copy.
constexpr qsizetype BODY_PADDING = 64;

void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Whether the CA bundle libcurl reads when no CA file is given is there.
bool default_ca_bundle_exists(CURL *h)
{
    static const bool exists = [h] {
        char *path = nullptr;
        return curl_easy_getinfo(h, CURLINFO_CAINFO, &path) == CURLE_OK && path &&
               QFileInfo(QFile::decodeName(path)).isFile();
    }();
    return exists;
}

struct CurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};

// Where the decoded body goes, up to its cap.
struct BodySink
{
    QByteArray *body;
    qsizetype cap;
    bool over_cap = false;
};

// Called by libcurl, so nothing may throw out of it: a body past its cap, or
// one that memory cannot hold, returns short, which aborts the transfer.
size_t append_body(char *data, size_t size, size_t count, void *target) noexcept
{
    auto *sink = static_cast<BodySink *>(target);
    QByteArray *body = sink->body;
    const size_t length = size * count;
    if (length > size_t(std::max<qsizetype>(0, sink->cap - body->size()))) {
        sink->over_cap = true;
        return 0;
    }
    try {
        const qsizetype needed = body->size() + qsizetype(length);
        if (body->capacity() < needed + BODY_PADDING)
            body->reserve(std::min(2 * needed, sink->cap) + BODY_PADDING);
        body->append(data, qsizetype(length));
    } catch (...) {
        return 0;
    }
    return length;
}

struct HeaderState
{
    QByteArray etag;
    QByteArray last_modified;
    std::optional<qint64> max_age;
    bool no_cache = false;
    std::optional<qint64> age;
};

// A count of seconds as a header writes it: digits only, at most a day's
// worth of them kept (a larger one plans nothing either way).
std::optional<qint64> seconds_of(QByteArrayView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void keep_cache_control(HeaderState &state, const QByteArray &lower_value)
{
    for (const QByteArray &directive : lower_value.split(',')) {
        const QByteArray trimmed = directive.trimmed();
        if (trimmed == "no-cache" || trimmed == "no-store")
            state.no_cache = true;
        else if (trimmed.startsWith("max-age="))
            state.max_age = seconds_of(QByteArrayView(trimmed).sliced(8));
    }
}

void keep_header(HeaderState &state, const QByteArray &raw)
{
    const QByteArray lower = raw.toLower();
    // Each redirect hop starts a new header block: keep only the final one's.
    if (lower.startsWith("http/")) {
        state = {};
        return;
    }
    const qsizetype colon = raw.indexOf(':');
    if (colon > 0) {
        const QByteArray name = lower.left(colon);
        if (name == "etag")
            state.etag = raw.mid(colon + 1).trimmed();
        else if (name == "last-modified")
            state.last_modified = raw.mid(colon + 1).trimmed();
        else if (name == "cache-control")
            keep_cache_control(state, lower.mid(colon + 1));
        else if (name == "age")
            state.age = seconds_of(QByteArrayView(raw).sliced(colon + 1));
    }
}

size_t read_header(char *data, size_t size, size_t count, void *target) noexcept
{
    try {
        keep_header(*static_cast<HeaderState *>(target), QByteArray(data, qsizetype(size * count)));
    } catch (...) {
        return 0;
    }
    return size * count;
}

struct MultiDeleter
{
    void operator()(CURLM *handle) const { curl_multi_cleanup(handle); }
};

// The bytes of the answer received so far, headers and body as they came
// over the wire.
curl_off_t bytes_received(CURL *easy)
{
    curl_off_t body = 0;
    long headers = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headers);
    return body + headers;
}

// Runs the transfer of `easy` inside `multi` to its end; a cancelled token
// ends it at the next wake-up, and so does `silence` without a byte of the
// answer (libcurl's own low-speed limit counts in whole seconds only).
CURLcode perform(CURLM *multi, CURL *easy, const HttpCancel *cancel, std::chrono::milliseconds silence)
{
    using Clock = std::chrono::steady_clock;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    curl_off_t received = 0;
    Clock::time_point last_byte = Clock::now();
    for (;;) {
        if (cancel && cancel->is_cancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;
            }
            break;
        }
        const Clock::time_point now = Clock::now();
        if (const curl_off_t bytes = bytes_received(easy); bytes != received) {
            received = bytes;
            last_byte = now;
        }
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_byte);
        if (quiet >= silence) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        const auto wait = std::min(std::chrono::milliseconds(POLL_WAIT_MS), silence - quiet);
        if (curl_multi_poll(multi, nullptr, 0, std::max(int(wait.count()), 1), nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

} // namespace

// Makes a request's multi handle known to its cancel token for the time it
// waits, so that cancel() can wake it.
class HttpWaitRegistration final
{
public:
    HttpWaitRegistration(HttpCancel *cancel, CURLM *multi)
        : m_cancel(cancel)
    {
        if (!m_cancel)
            return;
        const std::lock_guard lock(m_cancel->m_mutex);
        m_cancel->m_waiting = multi;
    }
    ~HttpWaitRegistration()
    {
        if (!m_cancel)
            return;
        const std::lock_guard lock(m_cancel->m_mutex);
        m_cancel->m_waiting = nullptr;
    }
    HttpWaitRegistration(const HttpWaitRegistration &) = delete;
    HttpWaitRegistration &operator=(const HttpWaitRegistration &) = delete;

private:
    HttpCancel *m_cancel;
};

void HttpCancel::cancel()
{
    m_cancelled.store(true);
    const std::lock_guard lock(m_mutex);
    // A wake-up sent between two waits still ends the next one.
    if (m_waiting)
        curl_multi_wakeup(m_waiting);
}

QByteArray user_agent()
{
    return QByteArrayLiteral("Vantrel/" VANTREL_VERSION " (solar X-ray flare monitor)");
}

namespace {

// One request on `h`, run inside `multi`.
HttpResponse run_request(CURL *h, CURLM *multi, const HttpRequest &request, HttpCancel *cancel)
{
    // The handle points at this call's buffers: they go when it ends.
    const std::unique_ptr<CURL, decltype(&curl_easy_reset)> forget(h, curl_easy_reset);
    HttpResponse response;
    const QByteArray url = request.url.toUtf8();
    const std::chrono::milliseconds timeout = std::max(request.timeout, std::chrono::milliseconds(1));
    HeaderState headers;
    BodySink sink{&response.body, std::max<qsizetype>(0, request.max_body_bytes)};
    char error_buffer[CURL_ERROR_SIZE] = {};
    const QByteArray agent = user_agent();

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup runs on a thread of libcurl's own, which cannot be
    // interrupted; without this, ending the transfer would wait for the
    // lookup (seconds on a dead resolver). The lookup thread is left to end
    // by itself and frees what it holds then.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
    const std::chrono::milliseconds total =
        request.total_timeout.count() > 0 ? request.total_timeout : 6 * timeout;
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(total.count()));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https stays on it: a redirect must not
    // downgrade it to plain http, which anyone on the path could answer.
    const bool secure = request.url.startsWith(QLatin1StringView("https:"), Qt::CaseInsensitive);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca_file = request.ca_file.toLocal8Bit();
    if (!ca_file.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca_file.constData());
    // The bundle file alone, not the certificate folder some builds of
    // libcurl (Debian's) also search: only then does libcurl keep the parsed
    // bundle at the multi handle, so a connection made again (the server
    // dropped the last) does not parse some 150 certificates again, about
    // 30 ms of CPU.
    if (!ca_file.isEmpty() || default_ca_bundle_exists(h))
        curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char *>(nullptr));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // Refuses at once an answer whose announced length is past the cap.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.cap));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, read_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &headers);

    struct curl_slist *extra = nullptr;
    if (!request.if_none_match.isEmpty())
        extra = curl_slist_append(extra, QByteArray("If-None-Match: " + request.if_none_match).constData());
    if (!request.if_modified_since.isEmpty())
        extra = curl_slist_append(extra, QByteArray("If-Modified-Since: " + request.if_modified_since).constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> extra_guard(extra, curl_slist_free_all);
    if (extra)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, extra);

    CURLcode code = CURLE_FAILED_INIT;
    {
        const HttpWaitRegistration waiting(cancel, multi);
        code = perform(multi, h, cancel, timeout);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.etag = headers.etag;
    response.last_modified = headers.last_modified;
    if (headers.max_age && !headers.no_cache)
        response.lifetime =
            CacheLifetime{std::chrono::seconds(*headers.max_age), std::chrono::seconds(headers.age.value_or(0))};
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = QStringLiteral("cancelled");
        response.body.clear();
        return response;
    }
    if (sink.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = QStringLiteral("the answer is larger than %1 bytes").arg(sink.cap);
        response.over_cap = true;
        response.body.clear();
        return response;
    }
    if (code != CURLE_OK) {
        response.error = QString::fromUtf8(error_buffer[0] ? error_buffer : curl_easy_strerror(code));
        response.body.clear();
        return response;
    }
    if (response.status >= 400 && response.status <= 599) {
        response.error = QStringLiteral("HTTP status %1").arg(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

} // namespace

// The kept handles of a session: the easy handle holds the TLS session and
// DNS caches, the multi handle the open connections and the parsed CA bundle.
struct HttpSession::Handles
{
    std::unique_ptr<CURL, CurlDeleter> easy;
    std::unique_ptr<CURLM, MultiDeleter> multi;
};

HttpSession::HttpSession() = default;
HttpSession::~HttpSession() = default;

HttpResponse HttpSession::get(const HttpRequest &request, HttpCancel *cancel)
{
    std::unique_lock busy(m_busy, std::try_to_lock);
    // An abandoned request may still be ending on its thread: this one goes
    // on handles of its own rather than wait for it.
    if (!busy.owns_lock()) {
        HttpSession one_off;
        return one_off.get(request, cancel);
    }
    init_curl_once();
    if (!m_handles)
        m_handles = std::make_unique<Handles>();
    if (!m_handles->easy)
        m_handles->easy.reset(curl_easy_init());
    if (!m_handles->multi)
        m_handles->multi.reset(curl_multi_init());
    if (!m_handles->easy || !m_handles->multi) {
        HttpResponse response;
        response.error = QStringLiteral("could not start an HTTP request");
        return response;
    }
    return run_request(m_handles->easy.get(), m_handles->multi.get(), request, cancel);
}

HttpResponse http_get(const HttpRequest &request, HttpCancel *cancel)
{
    HttpSession session;
    return session.get(request, cancel);
}

std::optional<FeedFailure> feed_failure_of(const HttpResponse &response)
{
    if (response.ok)
        return std::nullopt;
    if (response.status >= 400 && response.status <= 599)
        return FeedFailure{FeedFailure::Kind::status, response.status};
    if (response.over_cap)
        return FeedFailure{FeedFailure::Kind::oversized, response.status};
    if (response.status == 0)
        return FeedFailure{FeedFailure::Kind::no_answer, 0};
    // A status came, then the transfer broke off.
    return FeedFailure{FeedFailure::Kind::broken_body, response.status};
}

} // namespace vantrel
