#include "feeds/httpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <curl/curl.h>
#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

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

// libcurl, opened at the first request rather than linked: its tree (TLS,
// Kerberos, LDAP, SSH, IDN, HTTP/2) would otherwise load before main and
// slow every start before the window shows.
struct Curl
{
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

#ifdef Q_OS_WIN
// Linked as usual here.
const Curl *open_curl()
{
    static const Curl linked{&curl_global_init,         &curl_easy_init,       &curl_easy_setopt,
                             &curl_easy_getinfo,        &curl_easy_reset,      &curl_easy_cleanup,
                             &curl_easy_strerror,       &curl_multi_init,      &curl_multi_add_handle,
                             &curl_multi_remove_handle, &curl_multi_perform,   &curl_multi_poll,
                             &curl_multi_wakeup,        &curl_multi_info_read, &curl_multi_cleanup,
                             &curl_slist_append,        &curl_slist_free_all};
    return linked.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &linked : nullptr;
}
#else
constexpr char LIBCURL_SONAME[] = "libcurl.so.4";

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing. Never closed:
// abandoned requests may still be ending on their threads at exit.
const Curl *open_curl()
{
    void *library = dlopen(LIBCURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static Curl loaded;
    const bool complete = resolve(library, "curl_global_init", loaded.global_init) &&
                          resolve(library, "curl_easy_init", loaded.easy_init) &&
                          resolve(library, "curl_easy_setopt", loaded.easy_setopt) &&
                          resolve(library, "curl_easy_getinfo", loaded.easy_getinfo) &&
                          resolve(library, "curl_easy_reset", loaded.easy_reset) &&
                          resolve(library, "curl_easy_cleanup", loaded.easy_cleanup) &&
                          resolve(library, "curl_easy_strerror", loaded.easy_strerror) &&
                          resolve(library, "curl_multi_init", loaded.multi_init) &&
                          resolve(library, "curl_multi_add_handle", loaded.multi_add_handle) &&
                          resolve(library, "curl_multi_remove_handle", loaded.multi_remove_handle) &&
                          resolve(library, "curl_multi_perform", loaded.multi_perform) &&
                          resolve(library, "curl_multi_poll", loaded.multi_poll) &&
                          resolve(library, "curl_multi_wakeup", loaded.multi_wakeup) &&
                          resolve(library, "curl_multi_info_read", loaded.multi_info_read) &&
                          resolve(library, "curl_multi_cleanup", loaded.multi_cleanup) &&
                          resolve(library, "curl_slist_append", loaded.slist_append) &&
                          resolve(library, "curl_slist_free_all", loaded.slist_free_all);
    if (!complete || loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &loaded;
}
#endif

// Opened and initialised once, by the first request, on its thread.
const Curl *curl_library()
{
    static const Curl *const curl = open_curl();
    return curl;
}

// Only called once a request has found the library.
const Curl &curl()
{
    return *curl_library();
}

// Whether the CA bundle libcurl reads when no CA file is given is there.
bool default_ca_bundle_exists(CURL *h)
{
    static const bool exists = [h] {
        char *path = nullptr;
        return curl().easy_getinfo(h, CURLINFO_CAINFO, &path) == CURLE_OK && path &&
               QFileInfo(QFile::decodeName(path)).isFile();
    }();
    return exists;
}

struct CurlDeleter
{
    void operator()(CURL *handle) const { curl().easy_cleanup(handle); }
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
    QByteArray content_type;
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

// The media type of a Content-Type value, when it is a plain token fit to
// show (HttpResponse::content_type); empty otherwise.
QByteArray media_type(QByteArrayView value)
{
    constexpr qsizetype longest = 64;
    const qsizetype semicolon = value.indexOf(';');
    const QByteArrayView type = (semicolon < 0 ? value : value.first(semicolon)).trimmed();
    if (type.isEmpty() || type.size() > longest)
        return {};
    for (const char c : type) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
                          || c == '+' || c == '.' || c == '-';
        if (!fits)
            return {};
    }
    return type.toByteArray().toLower();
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
        else if (name == "content-type")
            state.content_type = media_type(QByteArrayView(raw).sliced(colon + 1));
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
    void operator()(CURLM *handle) const { curl().multi_cleanup(handle); }
};

// The bytes of the answer received so far, headers and body as they came
// over the wire.
curl_off_t bytes_received(CURL *easy)
{
    curl_off_t body = 0;
    long headers = 0;
    curl().easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl().easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headers);
    return body + headers;
}

// Runs the transfer of `easy` inside `multi` to its end; a cancelled token
// ends it at the next wake-up, and so does `silence` without a byte of the
// answer (libcurl's own low-speed limit counts in whole seconds only).
CURLcode perform(CURLM *multi, CURL *easy, const HttpCancel *cancel, std::chrono::milliseconds silence)
{
    using Clock = std::chrono::steady_clock;
    if (curl().multi_add_handle(multi, easy) != CURLM_OK)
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
        if (curl().multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int queued = 0;
            while (CURLMsg *message = curl().multi_info_read(multi, &queued)) {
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
        if (curl().multi_poll(multi, nullptr, 0, std::max(int(wait.count()), 1), nullptr) != CURLM_OK)
            break;
    }
    curl().multi_remove_handle(multi, easy);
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
        curl().multi_wakeup(m_waiting);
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
    const std::unique_ptr<CURL, decltype(&curl_easy_reset)> forget(h, curl().easy_reset);
    HttpResponse response;
    const QByteArray url = request.url.toUtf8();
    const std::chrono::milliseconds timeout = std::max(request.timeout, std::chrono::milliseconds(1));
    HeaderState headers;
    BodySink sink{&response.body, std::max<qsizetype>(0, request.max_body_bytes)};
    char error_buffer[CURL_ERROR_SIZE] = {};
    const QByteArray agent = user_agent();

    curl().easy_setopt(h, CURLOPT_URL, url.constData());
    curl().easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup runs on a thread of libcurl's own, which cannot be
    // interrupted; without this, ending the transfer would wait for the
    // lookup (seconds on a dead resolver). The lookup thread is left to end
    // by itself and frees what it holds then.
    curl().easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    curl().easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
    const std::chrono::milliseconds total =
        request.total_timeout.count() > 0 ? request.total_timeout : 6 * timeout;
    curl().easy_setopt(h, CURLOPT_TIMEOUT_MS, long(total.count()));
    curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easy_setopt(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https stays on it: a redirect must not
    // downgrade it to plain http, which anyone on the path could answer.
    const bool secure = request.url.startsWith(QLatin1StringView("https:"), Qt::CaseInsensitive);
    curl().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca_file = request.ca_file.toLocal8Bit();
    if (!ca_file.isEmpty())
        curl().easy_setopt(h, CURLOPT_CAINFO, ca_file.constData());
    // The bundle file alone, not the certificate folder some builds of
    // libcurl (Debian's) also search: only then does libcurl keep the parsed
    // bundle at the multi handle, so a connection made again (the server
    // dropped the last) does not parse some 150 certificates again, about
    // 30 ms of CPU.
    if (!ca_file.isEmpty() || default_ca_bundle_exists(h))
        curl().easy_setopt(h, CURLOPT_CAPATH, static_cast<char *>(nullptr));
    curl().easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
    curl().easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // Refuses at once an answer whose announced length is past the cap.
    curl().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.cap));
    curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, read_header);
    curl().easy_setopt(h, CURLOPT_HEADERDATA, &headers);

    struct curl_slist *extra = nullptr;
    if (!request.if_none_match.isEmpty())
        extra = curl().slist_append(extra, QByteArray("If-None-Match: " + request.if_none_match).constData());
    if (!request.if_modified_since.isEmpty())
        extra = curl().slist_append(
            extra, QByteArray("If-Modified-Since: " + request.if_modified_since).constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> extra_guard(extra, curl().slist_free_all);
    if (extra)
        curl().easy_setopt(h, CURLOPT_HTTPHEADER, extra);

    CURLcode code = CURLE_FAILED_INIT;
    {
        const HttpWaitRegistration waiting(cancel, multi);
        code = perform(multi, h, cancel, timeout);
    }
    curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.etag = headers.etag;
    response.last_modified = headers.last_modified;
    response.content_type = headers.content_type;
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
        response.error = QString::fromUtf8(error_buffer[0] ? error_buffer : curl().easy_strerror(code));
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
    if (!curl_library()) {
        HttpResponse response;
        response.error = QStringLiteral("could not load libcurl");
        return response;
    }
    if (!m_handles)
        m_handles = std::make_unique<Handles>();
    if (!m_handles->easy)
        m_handles->easy.reset(curl().easy_init());
    if (!m_handles->multi)
        m_handles->multi.reset(curl().multi_init());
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
