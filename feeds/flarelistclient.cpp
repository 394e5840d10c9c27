/*
 * Gets the flare list through a ConditionalClient and returns it stamped with its fetch time, or
 * the reason there is none. A new body is parsed and stamped in the constructor's callback; for an
 * unchanged one, fetch_answer() stamps a copy.
 */
#include "feeds/flarelistclient.h"

#include "feeds/flarelistfeed.h"

#include <chrono>
#include <utility>

namespace vantrel {

namespace {

UtcTime system_now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

// m_clock is declared before m_client, so it is already set when the callback copies it.
FlareListClient::FlareListClient(QString url, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(system_now))
    , m_client({std::move(url), FLARE_LIST_TIMEOUT, FLARE_LIST_MAX_BODY_BYTES},
               [clock = m_clock](const QByteArray &body) -> std::shared_ptr<const FlareList> {
                   std::optional<FlareList> parsed = parse_flare_list(body);
                   if (!parsed)
                       return nullptr;
                   parsed->fetched_at = clock();
                   return std::make_shared<const FlareList>(std::move(*parsed));
               })
{
}

FlareListAnswer FlareListClient::fetch_answer(HttpCancel *cancel)
{
    try {
        const ConditionalClient<FlareList>::Answer answer = m_client.fetch(cancel);
        if (!answer.value)
            return {nullptr, answer.failure};
        if (!answer.not_modified)
            return {answer.value, std::nullopt};
        // The kept list again, fetched now.
        auto again = std::make_shared<FlareList>(*answer.value);
        // Earlier callers may still hold the kept list, which is const, so the new time goes on a
        // copy.
        again->fetched_at = m_clock();
        return {std::move(again), std::nullopt};
    } catch (...) {
        return {nullptr, FeedFailure{FeedFailure::Kind::broken_body, 0}};
    }
}

} // namespace vantrel
