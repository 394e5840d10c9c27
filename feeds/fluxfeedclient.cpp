#include "feeds/fluxfeedclient.h"

#include "feeds/httpclient.h"

#include <utility>

namespace vantrel {

namespace {

constexpr long HTTP_NOT_MODIFIED = 304;

std::shared_ptr<const FluxFetch> outage()
{
    static const auto reading = std::make_shared<const FluxFetch>();
    return reading;
}

} // namespace

FluxFeedClient::FluxFeedClient(QString url)
    : m_url(std::move(url))
{
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch(HttpCancel *cancel)
{
    try {
        return fetch_or_throw(cancel);
    } catch (...) {
        return outage();
    }
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch_or_throw(HttpCancel *cancel)
{
    HttpRequest request{m_url, FLUX_FEED_TIMEOUT, {}, {}};
    request.max_body_bytes = FLUX_FEED_MAX_BODY_BYTES;
    std::shared_ptr<const FluxFetch> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept = m_kept;
        // Validators only make sense with the body they describe at hand.
        if (kept) {
            request.if_none_match = m_etag;
            request.if_modified_since = m_last_modified;
        }
    }
    const HttpResponse response = http_get(request, cancel);
    if (!response.ok)
        return outage();
    // The 304 is about the body whose validators went out with the request.
    if (response.status == HTTP_NOT_MODIFIED)
        return kept ? kept : outage();

    auto parsed = std::make_shared<const FluxFetch>(parse_flux_feed(response.body));
    // A body that gives no reading says nothing about the kept one.
    if (parsed->reading.outage)
        return outage();
    const std::lock_guard lock(m_mutex);
    m_kept = parsed;
    m_etag = response.etag;
    m_last_modified = response.last_modified;
    return parsed;
}

QByteArray FluxFeedClient::etag() const
{
    const std::lock_guard lock(m_mutex);
    return m_etag;
}

QByteArray FluxFeedClient::last_modified() const
{
    const std::lock_guard lock(m_mutex);
    return m_last_modified;
}

bool FluxFeedClient::has_kept_body() const
{
    const std::lock_guard lock(m_mutex);
    return m_kept != nullptr;
}

} // namespace vantrel
