/*
 * Derives a rise rate from the flux series and steps the flare phase with it, in functions that
 * hold no state. The usual path runs from quiet through rising, peak and decay back to quiet; a
 * rise can also be given up to quiet, and a strong rate turns peak or decay back to rising. Each
 * entry into rising zeroes the hold counter, which only that phase advances.
 */
#include "core/flare/flarephase.h"

#include "core/flare/flareclass.h"
#include "core/flare/fluxreading.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantrel {

namespace {

bool at_least_peak_class(const FlareClass &flare_class)
{
    // Relies on ClassLevel being declared from weakest to strongest.
    return flare_class.level() >= PEAK_MIN_LEVEL;
}

PhaseStep step_rising(double rate, bool peak_class, int counter)
{
    // Any positive rate restarts the hold, even one too weak to have begun the rise.
    if (rate > 0)
        return {FlarePhase::rising, 0, PhaseEvent::none};
    // Counted first, then compared: the hold counts non-positive steps.
    const int held = counter + 1;
    // Tested before the give-up limit, so a step that meets both limits with a peak class goes to
    // peak, not quiet.
    if (held >= PEAK_HOLD_SAMPLES && peak_class)
        return {FlarePhase::peak, 0, PhaseEvent::peak};
    if (held >= RISE_GIVE_UP_SAMPLES)
        return {FlarePhase::quiet, 0, PhaseEvent::none};
    return {FlarePhase::rising, held, PhaseEvent::none};
}

// Halfway back from the flare's top to the level before it.
bool past_flare_end(const FlareScale &scale)
{
    // A top of 3e-05 over a pre-flare level of 1e-06 gives a midpoint of 1.55e-05; with no
    // pre-flare level this rule cannot end the flare.
    return scale.pre_flare && scale.newest <= 0.5 * (scale.top + *scale.pre_flare);
}

} // namespace

std::optional<double> compute_rise_rate(std::span<const FluxSample> series, double window_sec)
{
    // Samples the instrument did not see (eclipse zeros, the floor) are no
    // flux: the window ends at the newest usable sample and counts only those.
    const auto usable = [](const FluxSample &sample) { return is_usable_flux(sample.flux); };
    const auto newest = std::find_if(series.rbegin(), series.rend(), usable);
    if (newest == series.rend())
        return std::nullopt;
    const FluxSample &last = *newest;
    const auto window = std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(window_sec));
    const UtcTime cutoff = last.time - window;
    // The window is every usable sample at or after the cutoff up to the
    // newest usable one, in series order; its first member is the first such sample.
    const auto end = newest.base();
    // The base of the reverse iterator lies one past the newest usable sample, which keeps that
    // sample inside the range.
    const auto first = std::find_if(series.begin(), end, [cutoff, &usable](const FluxSample &sample) {
        return sample.time >= cutoff && usable(sample);
    });
    if (std::count_if(first, end, usable) < 2)
        return std::nullopt;
    const double span = seconds_between(first->time, last.time);
    // Samples out of time order can make the span negative, which is refused along with zero.
    if (!(span > 0))
        return std::nullopt;
    return (last.flux - first->flux) / span;
}

PhaseStep update_flare_phase(FlarePhase phase, std::optional<double> rise_rate, const FlareClass &flare_class,
                             int peak_hold_count, std::optional<FlareScale> scale)
{
    // The counter goes back unchanged too, so a gap in the data neither advances nor resets the
    // hold.
    if (!rise_rate)
        return {phase, peak_hold_count, PhaseEvent::none};

    const double rate = *rise_rate;
    const bool strong_up = rate >= RISE_ALERT_THRESHOLD;
    const bool decaying = rate <= DECAY_THRESHOLD;
    const bool flat = std::fabs(rate) < FLAT_RATE_BOUND;
    const bool peak_class = at_least_peak_class(flare_class);

    if (phase == FlarePhase::quiet) {
        if (strong_up)
            return {FlarePhase::rising, 0, PhaseEvent::none};
        return {phase, peak_hold_count, PhaseEvent::none};
    }
    if (phase == FlarePhase::rising)
        return step_rising(rate, peak_class, peak_hold_count);
    if (phase == FlarePhase::peak) {
        if (decaying)
            return {FlarePhase::decay, peak_hold_count, PhaseEvent::decay};
        if (strong_up)
            return {FlarePhase::rising, 0, PhaseEvent::none};
        // Catches a decline too slow for DECAY_THRESHOLD; it comes after the strong rise, which
        // wins even when the flux is far below the top.
        if (scale && scale->newest <= PEAK_DECAY_FRACTION * scale->top)
            return {FlarePhase::decay, peak_hold_count, PhaseEvent::decay};
        return {phase, peak_hold_count, PhaseEvent::none};
    }
    if (phase == FlarePhase::decay) {
        if (strong_up)
            return {FlarePhase::rising, 0, PhaseEvent::none};
        // A flat rate ends the decay only below the peak class: a strong flare that levels off
        // stays in decay until its flux falls to the midpoint.
        if ((flat && !peak_class) || (scale && past_flare_end(*scale)))
            return {FlarePhase::quiet, peak_hold_count, PhaseEvent::none};
        return {phase, peak_hold_count, PhaseEvent::none};
    }
    return {phase, peak_hold_count, PhaseEvent::none};
}

QString phase_text(FlarePhase phase)
{
    switch (phase) {
    case FlarePhase::quiet: break;
    case FlarePhase::rising: return QStringLiteral("rising");
    case FlarePhase::peak: return QStringLiteral("peak");
    case FlarePhase::decay: return QStringLiteral("decay");
    }
    return QStringLiteral("quiet");
}

QString phase_shown_text(FlarePhase phase)
{
    return phase_text(phase).toUpper();
}

QString phase_event_text(PhaseEvent event)
{
    switch (event) {
    case PhaseEvent::peak: return phase_text(FlarePhase::peak);
    case PhaseEvent::decay: return phase_text(FlarePhase::decay);
    case PhaseEvent::none: break;
    }
    return {};
}

} // namespace vantrel
