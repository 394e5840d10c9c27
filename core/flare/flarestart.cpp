/*
 * Walks back from the newest usable sample while each earlier one is lower, then accepts that
 * climb as a flare's start only if it is long and steep enough.
 */
#include "core/flare/flarestart.h"

#include "core/tuning.h"

#include <algorithm>

namespace vantrel {

namespace {

bool climbs_from(const FluxSample &before, const FluxSample &after)
{
    // An unusable sample fails here, so the climb stops at it instead of bridging it.
    return is_usable_flux(before.flux) && before.flux >= FLARE_START_MIN_FLUX && before.flux < after.flux &&
           before.time < after.time && after.time - before.time <= USABLE_RUN_MAX_GAP;
}

} // namespace

std::optional<FlareStart> find_flare_start(std::span<const FluxSample> series)
{
    const auto usable = [](const FluxSample &sample) { return is_usable_flux(sample.flux); };
    const auto newest = std::find_if(series.rbegin(), series.rend(), usable);
    if (newest == series.rend() || newest->flux < FLARE_START_MIN_FLUX)
        return std::nullopt;
    auto first = newest;
    while (std::next(first) != series.rend() && climbs_from(*std::next(first), *first))
        ++first;
    // Both ends count: three steps back make four samples.
    const int samples = int(std::distance(newest, first)) + 1;
    if (samples < FLARE_START_MINUTES || !(newest->flux > FLARE_START_RATIO * first->flux))
        return std::nullopt;
    return FlareStart{*first, *newest, samples};
}

} // namespace vantrel
