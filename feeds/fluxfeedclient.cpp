#include "feeds/fluxfeedclient.h"

#include <utility>

namespace vantrel {

namespace {

std::shared_ptr<const FluxFetch> outage()
{
    static const auto reading = std::make_shared<const FluxFetch>();
    return reading;
}

// A body that gives no reading is no body to keep.
std::shared_ptr<const FluxFetch> parse_reading(const QByteArray &body)
{
    auto parsed = std::make_shared<const FluxFetch>(parse_flux_feed(body));
    return parsed->reading.outage ? nullptr : parsed;
}

} // namespace

FluxFeedClient::FluxFeedClient(QString url, std::chrono::milliseconds timeout)
    : m_client({std::move(url), timeout, FLUX_FEED_MAX_BODY_BYTES}, parse_reading)
{
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch(HttpCancel *cancel)
{
    std::shared_ptr<const FluxFetch> fetch = m_client.fetch(cancel).value;
    return fetch ? fetch : outage();
}

} // namespace vantrel
