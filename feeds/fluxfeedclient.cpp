#include "feeds/fluxfeedclient.h"

#include <utility>

namespace vantrel {

namespace {

std::shared_ptr<const FluxFetch> outage(const std::optional<FeedFailure> &failure)
{
    auto fetch = std::make_shared<FluxFetch>();
    fetch->failure = failure;
    return fetch;
}

std::shared_ptr<const FluxFetch> parse_reading(const QByteArray &body)
{
    return std::make_shared<const FluxFetch>(parse_flux_feed(body));
}

// A body that gives no reading is no body to keep; it still says why.
bool has_reading(const FluxFetch &fetch)
{
    return !fetch.reading.outage;
}

} // namespace

FluxFeedClient::FluxFeedClient(QString url, std::chrono::milliseconds timeout)
    : m_client({std::move(url), timeout, FLUX_FEED_MAX_BODY_BYTES}, parse_reading, has_reading)
{
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch(HttpCancel *cancel)
{
    const auto answer = m_client.fetch(cancel);
    return answer.value ? answer.value : outage(answer.failure);
}

} // namespace vantrel
