#pragma once

#include "core/flare/fluxreading.h"

#include <optional>
#include <span>

// A flare's start as NOAA dates it on one-minute data: the first minute of a
// steep monotonic climb of the 0.1-0.8 nm flux.

namespace vantrel {

struct FlareStart
{
    FluxSample first;  // the flare's begin and its pre-flare level
    FluxSample newest; // the minute that completes the climb
    int samples = 0;   // of the climb, first to newest
};

// The climb the newest usable sample of the series ends, when it is a
// flare's start: at least FLARE_START_MINUTES strictly increasing samples,
// each usable and at least FLARE_START_MIN_FLUX, none more than
// USABLE_RUN_MAX_GAP after the one before, the newest more than
// FLARE_START_RATIO times the first. The climb reaches back as far as it
// goes, so a slow one is dated from where it began. None otherwise.
std::optional<FlareStart> find_flare_start(std::span<const FluxSample> series);

} // namespace vantrel
