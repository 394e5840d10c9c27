#include "core/poll/satellitefailover.h"

#include "core/tuning.h"

namespace vantrel {

namespace {

bool answered(const std::shared_ptr<const FluxFetch> &fetch)
{
    return fetch && !fetch->reading.outage && !fetch->series.empty();
}

bool usable(const std::shared_ptr<const FluxFetch> &fetch)
{
    return answered(fetch) && is_usable_flux(fetch->reading.flux);
}

} // namespace

std::optional<double> usable_run_seconds(std::span<const FluxSample> series)
{
    if (series.empty() || !is_usable_flux(series.back().flux))
        return std::nullopt;
    const double max_gap = double(USABLE_RUN_MAX_GAP.count());
    std::size_t first = series.size() - 1;
    while (first > 0 && is_usable_flux(series[first - 1].flux) &&
           seconds_between(series[first - 1].time, series[first].time) <= max_gap)
        --first;
    return seconds_between(series[first].time, series.back().time);
}

FailoverCause SatelliteFailover::primary_fault(const std::shared_ptr<const FluxFetch> &primary, Instant now) const
{
    if (!answered(primary))
        return FailoverCause::primary_failed;
    if (!usable(primary))
        return FailoverCause::primary_blind;
    // Judged by the monotonic clock between polls, never against the data's
    // own time: a replay of an old day is not a frozen feed.
    if (m_primary_newest == primary->series.back().time && now - m_primary_newest_since >= PRIMARY_FROZEN_AFTER)
        return FailoverCause::primary_frozen;
    return FailoverCause::none;
}

bool SatelliteFailover::primary_ready_to_return(const FluxFetch &primary) const
{
    // A complete series alone proves nothing: after a failed request the
    // primary's three days are still there. It must have delivered new
    // minutes since, and five usable data minutes span four minutes.
    const auto run = usable_run_seconds(primary.series);
    return m_clean_minutes >= PRIMARY_RETURN_MINUTES && run && *run >= double((PRIMARY_RETURN_MINUTES - 1) * 60);
}

void SatelliteFailover::follow_primary(FailoverCause fault, bool new_minute)
{
    if (fault != FailoverCause::none)
        m_clean_minutes = 0;
    else if (new_minute && m_clean_minutes < PRIMARY_RETURN_MINUTES)
        ++m_clean_minutes;
}

bool SatelliteFailover::needs_secondary(const std::shared_ptr<const FluxFetch> &primary, Instant now) const
{
    return m_on_secondary || primary_fault(primary, now) != FailoverCause::none;
}

SatelliteChoice SatelliteFailover::choose(const std::shared_ptr<const FluxFetch> &primary,
                                          const std::shared_ptr<const FluxFetch> &secondary, Instant now)
{
    const bool new_minute = answered(primary) && m_primary_newest != primary->series.back().time;
    if (new_minute) {
        m_primary_newest = primary->series.back().time;
        m_primary_newest_since = now;
    }
    FailoverCause cause = primary_fault(primary, now);
    follow_primary(cause, new_minute);
    if (cause == FailoverCause::none && m_on_secondary && !primary_ready_to_return(*primary))
        cause = FailoverCause::primary_settling;

    if (cause == FailoverCause::none) {
        m_on_secondary = false;
        return {primary, FeedRole::primary, cause, std::nullopt};
    }
    if (usable(secondary)) {
        m_on_secondary = true;
        return {secondary, FeedRole::secondary, cause, std::nullopt};
    }
    // A primary that is usable but still settling beats reading nothing.
    if (cause == FailoverCause::primary_settling) {
        m_on_secondary = false;
        return {primary, FeedRole::primary, FailoverCause::none, std::nullopt};
    }
    return {nullptr, FeedRole::primary, cause, primary ? primary->failure : std::nullopt};
}

} // namespace vantrel
