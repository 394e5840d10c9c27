#pragma once

#include "core/flare/fluxreading.h"
#include "core/text/timetag.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

// Which GOES satellite a poll reads. The primary is read while its newest
// sample is usable and its time tag moves; when it fails, goes blind
// (eclipse, calibration) or freezes, the poll reads the secondary; the
// primary is read again once it has delivered a few new data minutes since
// its last fault, each usable, and its newest minutes are usable in a row. A
// poll reads one satellite's series from end to end.

namespace vantrel {

enum class FeedRole { primary, secondary };

// Why the primary is not read in this poll.
enum class FailoverCause {
    none,
    primary_failed,   // no answer, an error status or a broken body
    primary_blind,    // its newest sample is zero, negative or at the floor
    primary_frozen,   // its newest time tag has not moved for a while
    primary_settling, // usable again, but not yet for long enough since its last fault
};

struct SatelliteChoice
{
    // The fetch this poll runs on; null when neither satellite can be read.
    std::shared_ptr<const FluxFetch> fetch;
    FeedRole role = FeedRole::primary;
    FailoverCause cause = FailoverCause::none;
    // Why the primary's fetch failed, when no satellite can be read.
    std::optional<FeedFailure> failure = std::nullopt;
};

// The span of consecutive usable samples that ends at the newest sample, in
// seconds from its first to its last sample; none when the newest is not
// usable. A gap longer than USABLE_RUN_MAX_GAP ends the run.
std::optional<double> usable_run_seconds(std::span<const FluxSample> series);

// A plain value: the poll's fetch job takes a copy to decide on its own thread
// whether the secondary is needed, and the GUI thread then calls choose().
class SatelliteFailover final
{
public:
    using Instant = std::chrono::steady_clock::time_point;

    // Whether this poll must fetch the secondary as well: the primary cannot
    // be read now, or the poll reads the secondary still.
    bool needs_secondary(const std::shared_ptr<const FluxFetch> &primary, Instant now) const;

    // The satellite of this poll, given both fetches (the secondary null when
    // it was not fetched) and the monotonic time of the poll. Remembers what
    // the frozen test and the return to the primary need.
    SatelliteChoice choose(const std::shared_ptr<const FluxFetch> &primary,
                           const std::shared_ptr<const FluxFetch> &secondary, Instant now);

    bool on_secondary() const { return m_on_secondary; }

private:
    // Why the primary cannot be read now, or `none` when it can.
    FailoverCause primary_fault(const std::shared_ptr<const FluxFetch> &primary, Instant now) const;
    bool primary_ready_to_return(const FluxFetch &primary) const;
    // Counts the primary's new newest time tags since its last fault.
    void follow_primary(FailoverCause fault, bool new_minute);

    bool m_on_secondary = false;
    // New data minutes the primary delivered, each usable on a poll that
    // answered, since its last fault (a failed fetch, blind, frozen).
    int m_clean_minutes = 0;
    // The primary's newest time tag and when (monotonic) it was first seen.
    std::optional<UtcTime> m_primary_newest;
    Instant m_primary_newest_since{};
};

} // namespace vantrel
