#pragma once

#include "core/poll/feedfailure.h"
#include "feeds/httpclient.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// One SWPC file fetched again and again, the rules every feed client shares:
// the last good answer's validators (ETag, Last-Modified) go with each
// request, so an unchanged file costs a `304 Not Modified` instead of the
// body and its parse; gzip is accepted; the body is capped at the feed's own
// size; the connection stays open from one fetch to the next. What it keeps
// lives in memory only and ends with the run.
//
// The lock: the kept value and its validators are one pair under one lock,
// held only to read or replace the pair, never across the request. A fetch
// that was abandoned may still be ending while the next one runs; neither
// waits for the other, and either leaves a body with its own validators.

namespace vantrel {

// Where a feed lives and how long and large its answers may be.
struct ConditionalFeed
{
    QString url;
    std::chrono::milliseconds timeout;
    qsizetype max_body_bytes;
};

template <typename Value> class ConditionalClient final
{
    Q_DISABLE_COPY_MOVE(ConditionalClient)

public:
    // Turns a good body into the value; null when the body holds nothing
    // worth keeping (which is then a failure).
    using Parse = std::function<std::shared_ptr<const Value>(const QByteArray &body)>;

    struct Answer
    {
        std::shared_ptr<const Value> value; // null: a failure
        bool not_modified = false;          // the kept value, given back on a 304
        std::optional<FeedFailure> failure; // why: set exactly when `value` is null
        std::optional<CacheLifetime> lifetime{}; // of the copy answered, as the HTTP layer read it
        QByteArray content_type{};               // of a fresh answer (HttpResponse::content_type)
    };

    // Whether a parsed value replaces the kept one; one that does not is
    // still given to the caller, once.
    using Keep = std::function<bool(const Value &)>;

    // `session` carries the requests; one of its own when none is given (two
    // files of one host share theirs).
    ConditionalClient(ConditionalFeed feed, Parse parse, Keep keep = {}, std::shared_ptr<HttpSession> session = {})
        : m_feed(std::move(feed))
        , m_parse(std::move(parse))
        , m_keep(std::move(keep))
        , m_session(session ? std::move(session) : std::make_shared<HttpSession>())
    {
    }

    // One fetch. A fresh good body replaces the kept value; a 304 gives the
    // kept value back. Every failure (a 304 with nothing kept included) is a
    // null value and leaves the kept value and its validators alone. Never
    // fails towards the caller. Blocking: run it off the GUI thread; `cancel`
    // abandons it.
    Answer fetch(HttpCancel *cancel = nullptr)
    {
        try {
            return fetch_or_throw(cancel);
        } catch (...) {
            return broken(0);
        }
    }

    const QString &url() const { return m_feed.url; }
    // Validators of the kept body, empty when it came without them.
    QByteArray etag() const
    {
        const std::lock_guard lock(m_mutex);
        return m_etag;
    }
    QByteArray last_modified() const
    {
        const std::lock_guard lock(m_mutex);
        return m_last_modified;
    }
    bool has_kept_value() const
    {
        const std::lock_guard lock(m_mutex);
        return m_kept != nullptr;
    }

private:
    static constexpr long HTTP_NOT_MODIFIED = 304;

    static Answer broken(long status) { return {nullptr, false, FeedFailure{FeedFailure::Kind::broken_body, status}}; }

    Answer fetch_or_throw(HttpCancel *cancel)
    {
        HttpRequest request{m_feed.url, m_feed.timeout, {}, {}};
        request.max_body_bytes = m_feed.max_body_bytes;
        std::shared_ptr<const Value> kept;
        {
            const std::lock_guard lock(m_mutex);
            kept = m_kept;
            // Validators only make sense with the body they describe at hand.
            if (kept) {
                request.if_none_match = m_etag;
                request.if_modified_since = m_last_modified;
            }
        }
        const HttpResponse response = m_session->get(request, cancel);
        if (const std::optional<FeedFailure> failure = feed_failure_of(response))
            return {nullptr, false, failure};
        // The 304 is about the body whose validators went out with the request.
        if (response.status == HTTP_NOT_MODIFIED) {
            if (!kept)
                return {nullptr, false, FeedFailure{FeedFailure::Kind::status, response.status}};
            return {kept, true, std::nullopt, response.lifetime};
        }

        std::shared_ptr<const Value> parsed = m_parse(response.body);
        // A body that gives nothing says nothing about the kept one.
        if (!parsed)
            return broken(response.status);
        if (m_keep && !m_keep(*parsed))
            return {parsed, false, std::nullopt, response.lifetime, response.content_type};
        const std::lock_guard lock(m_mutex);
        m_kept = parsed;
        m_etag = response.etag;
        m_last_modified = response.last_modified;
        return {parsed, false, std::nullopt, response.lifetime, response.content_type};
    }

    const ConditionalFeed m_feed;
    const Parse m_parse;
    const Keep m_keep;
    const std::shared_ptr<HttpSession> m_session; // the connection kept from poll to poll
    mutable std::mutex m_mutex; // guards the kept value and its validators
    QByteArray m_etag;
    QByteArray m_last_modified;
    std::shared_ptr<const Value> m_kept;
};

} // namespace vantrel
