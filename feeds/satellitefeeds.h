#pragma once

#include "core/poll/satellitefailover.h"
#include "feeds/fluxfeedclient.h"

#include <memory>

// The primary and the secondary satellite's X-ray feeds as one poll fetches
// them: always the primary; the secondary only when the fail-over asks for
// it, so a normal day costs no extra byte. Both with conditional requests.

namespace vantrel {

struct SatelliteFetches
{
    std::shared_ptr<const FluxFetch> primary;
    std::shared_ptr<const FluxFetch> secondary; // null when not fetched
    // When the CDN's copy of a file fetched expires and one request should
    // go out (the earlier of the two); none while every poll asks.
    std::optional<CdnSchedule::Instant> next_request;
};

class SatelliteFeeds final
{
    Q_DISABLE_COPY_MOVE(SatelliteFeeds)

public:
    // `timeout`: how long either fetch waits for a byte of the answer.
    SatelliteFeeds(FluxFeedUrls primary, FluxFeedUrls secondary, std::chrono::milliseconds timeout = FLUX_FEED_TIMEOUT);

    // One poll's fetches, given a copy of the fail-over's state and the
    // poll's monotonic time. Blocking: run it off the GUI thread. Never fails
    // towards the caller; a cancel abandons both.
    SatelliteFetches fetch(const SatelliteFailover &failover, SatelliteFailover::Instant now,
                           HttpCancel *cancel = nullptr);

    FluxFeedClient &primary() { return m_primary; }
    FluxFeedClient &secondary() { return m_secondary; }

private:
    FluxFeedClient m_primary;
    FluxFeedClient m_secondary;
};

} // namespace vantrel
