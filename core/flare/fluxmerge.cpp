/*
 * Joins two fetches by time alone. Refusals come first, then both bands are cut at the same two
 * bounds, and the reading is taken from the merged long band, so series and reading cannot
 * disagree.
 */
#include "core/flare/fluxmerge.h"

#include "core/tuning.h"

#include <algorithm>

namespace vantrel {

namespace {

bool same_satellite(const SatelliteValue &a, const SatelliteValue &b)
{
    return a.number == b.number && a.text == b.text;
}

// The samples of `kept` before `first`, then those of `recent` after `oldest`.
template <typename Series> Series spliced(const Series &kept, const Series &recent, UtcTime first, UtcTime oldest)
{
    const auto before = [](const auto &sample, UtcTime time) { return sample.time < time; };
    // Finds the first kept sample later than `oldest`; like the search below, it relies on `kept`
    // being sorted by time.
    const auto from = std::lower_bound(kept.begin(), kept.end(), oldest, [](const auto &sample, UtcTime time) {
        return sample.time <= time;
    });
    // Starting at `from` keeps the range valid when `first` is not after `oldest`: it is then
    // empty.
    const auto to = std::lower_bound(from, kept.end(), first, before);
    Series merged;
    merged.reserve(std::size_t(to - from) + recent.size());
    merged.insert(merged.end(), from, to);
    for (const auto &sample : recent)
        if (sample.time > oldest)
            merged.push_back(sample);
    return merged;
}

} // namespace

std::optional<FluxFetch> merge_recent(const FluxFetch &kept, const FluxFetch &recent)
{
    if (!recent.span_first || !recent.span_last || !kept.span_last)
        return std::nullopt;
    // A start exactly one cadence after the kept end still joins, as no tag lies between.
    if (*recent.span_first > *kept.span_last + FLUX_FEED_CADENCE)
        return std::nullopt;
    // An outage reading carries no satellite, so comparing it would look like a switch.
    if (!kept.reading.outage && !recent.reading.outage && !same_satellite(kept.reading.sat, recent.reading.sat))
        return std::nullopt;

    // The three-day file holds the samples after this, up to its newest.
    const UtcTime oldest = *recent.span_last - FLUX_FEED_SPAN;
    FluxFetch merged;
    merged.series = spliced(kept.series, recent.series, *recent.span_first, oldest);
    merged.short_series = spliced(kept.short_series, recent.short_series, *recent.span_first, oldest);
    // `oldest` itself is cut off, so the earliest tag the merge can speak for is one cadence
    // later.
    merged.span_first = std::max(kept.span_first.value_or(oldest), oldest + FLUX_FEED_CADENCE);
    merged.span_last = recent.span_last;
    // The default reading is an outage, which must come with both series empty.
    if (!merged.series.empty())
        merged.reading = FluxReading::from_sample(merged.series.back());
    else
        merged.short_series.clear();
    return merged;
}

} // namespace vantrel
