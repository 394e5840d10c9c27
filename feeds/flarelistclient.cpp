#include "feeds/flarelistclient.h"

#include "feeds/flarelistfeed.h"

#include <chrono>
#include <utility>

namespace vantrel {

namespace {

constexpr long HTTP_NOT_MODIFIED = 304;

UtcTime system_now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

FlareListClient::FlareListClient(QString url, Clock clock)
    : m_url(std::move(url))
    , m_clock(clock ? std::move(clock) : Clock(system_now))
{
}

FlareListAnswer FlareListClient::fetch_answer(HttpCancel *cancel)
{
    try {
        const std::lock_guard lock(m_mutex);
        return fetch_or_throw(cancel);
    } catch (...) {
        return {nullptr, FeedFailure{FeedFailure::Kind::broken_body, 0}};
    }
}

FlareListAnswer FlareListClient::fetch_or_throw(HttpCancel *cancel)
{
    HttpRequest request{m_url, FLARE_LIST_TIMEOUT, {}, {}};
    request.max_body_bytes = FLARE_LIST_MAX_BODY_BYTES;
    // Validators only make sense with the list they describe at hand.
    if (m_kept) {
        request.if_none_match = m_etag;
        request.if_modified_since = m_last_modified;
    }
    const HttpResponse response = http_get(request, cancel);
    if (const std::optional<FeedFailure> failure = feed_failure_of(response))
        return {nullptr, failure};
    if (response.status == HTTP_NOT_MODIFIED) {
        if (!m_kept)
            return {nullptr, FeedFailure{FeedFailure::Kind::status, response.status}};
        auto again = std::make_shared<FlareList>(*m_kept);
        again->fetched_at = m_clock();
        m_kept = again;
        return {m_kept, std::nullopt};
    }
    std::optional<FlareList> parsed = parse_flare_list(response.body);
    if (!parsed)
        return {nullptr, FeedFailure{FeedFailure::Kind::broken_body, response.status}};
    parsed->fetched_at = m_clock();
    m_kept = std::make_shared<const FlareList>(std::move(*parsed));
    m_etag = response.etag;
    m_last_modified = response.last_modified;
    return {m_kept, std::nullopt};
}

} // namespace vantrel
