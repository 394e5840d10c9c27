/*
 * Runs one poll's requests in sequence on the calling thread, so the fail-over judges the primary
 * result just fetched.
 */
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
    // Leaves before the fail-over can judge a cut-off answer; next_request stays unset.
    if (cancel && cancel->is_cancelled())
        return fetches;
    fetches.next_request = m_primary.next_request();
    if (failover.needs_secondary(fetches.primary, now)) {
        fetches.secondary = m_secondary.fetch(cancel);
        const std::optional<CdnSchedule::Instant> secondary_due = m_secondary.next_request();
        // A primary due in 60 s and a secondary in 20 s give 20 s; a missing primary time yields
        // to the secondary's.
        if (secondary_due && (!fetches.next_request || *secondary_due < *fetches.next_request))
            fetches.next_request = secondary_due;
    }
    return fetches;
}

} // namespace vantrel
