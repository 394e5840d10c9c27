#include "feeds/satellitefeeds.h"

#include <utility>

namespace vantrel {

SatelliteFeeds::SatelliteFeeds(FluxFeedUrls primary, FluxFeedUrls secondary, std::chrono::milliseconds timeout)
    : m_primary(std::move(primary), timeout)
    , m_secondary(std::move(secondary), timeout)
{
}

SatelliteFetches SatelliteFeeds::fetch(const SatelliteFailover &failover, SatelliteFailover::Instant now,
                                       HttpCancel *cancel)
{
    SatelliteFetches fetches;
    fetches.primary = m_primary.fetch(cancel);
    if (cancel && cancel->is_cancelled())
        return fetches;
    if (failover.needs_secondary(fetches.primary, now))
        fetches.secondary = m_secondary.fetch(cancel);
    return fetches;
}

} // namespace vantrel
