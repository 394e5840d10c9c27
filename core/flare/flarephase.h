#pragma once

#include "core/flare/flareclass.h"
#include "core/flare/fluxreading.h"
#include "core/tuning.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The rise rate and the flare phase machine: pure functions that the poll
// cycle steps once per successful poll, carrying phase and counter itself.

namespace vantrel {

// Where a flare stands: the poll cycle's phase machine steps through these.
enum class FlarePhase {
    quiet,
    rising,
    peak,
    decay,
};

// "quiet", "rising", "peak", "decay": the phase's name.
QString phase_text(FlarePhase phase);
// "QUIET", "RISING", "PEAK", "DECAY": the name as the windows show it.
QString phase_shown_text(FlarePhase phase);

enum class PhaseEvent {
    none,
    peak,
    decay,
};

struct PhaseStep
{
    FlarePhase phase = FlarePhase::quiet;
    int peak_hold = 0;
    PhaseEvent event = PhaseEvent::none;

    friend bool operator==(const PhaseStep &, const PhaseStep &) = default;
};

// Where the flux stands within its flare, for the transitions by the flare's
// own scale: its highest sample since the phase turned rising, the lowest
// usable sample of the data minutes before (none when the series has none),
// and the newest flux.
struct FlareScale
{
    double top = 0.0;
    std::optional<double> pre_flare;
    double newest = 0.0;
};

// Slope between the first and the last sample of the newest `window_sec`
// seconds of the series (a sample exactly that old is inside), in W/m² per s.
// No value for fewer than two samples in the window or a span of zero.
std::optional<double> compute_rise_rate(std::span<const FluxSample> series,
                                        double window_sec = RISE_RATE_WINDOW_SEC);

// One step of the phase machine. A rate with no value changes nothing.
// The rate rules decide first; with a scale, a peak also decays at or below
// PEAK_DECAY_FRACTION of the top, and a decay ends at or below the midpoint
// between the top and the pre-flare level, unless the rate is a rise alert.
PhaseStep update_flare_phase(FlarePhase prev_phase, std::optional<double> rise_rate,
                             const FlareClass &flare_class, int peak_hold_count,
                             std::optional<FlareScale> scale = std::nullopt);

// "peak", "decay" or an empty text.
QString phase_event_text(PhaseEvent event);

} // namespace vantrel
