#include "core/flare/flaretracker.h"

#include "core/flare/flareclass.h"
#include "core/flare/flarerowwriter.h"
#include "core/display/palette.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool is_a_or_b(const FlareClass &flare_class)
{
    return flare_class.letter() == 'A' || flare_class.letter() == 'B';
}

bool at_least_peak_class(const FlareClass &flare_class)
{
    return flare_class.level() >= PEAK_MIN_LEVEL;
}

// Data time: the newest sample the instrument measured.
std::optional<UtcTime> newest_usable_time(std::span<const FluxSample> series)
{
    const auto newest = std::find_if(series.rbegin(), series.rend(),
                                     [](const FluxSample &sample) { return is_usable_flux(sample.flux); });
    return newest == series.rend() ? std::nullopt : std::optional(newest->time);
}

} // namespace

QString rise_label_text(std::optional<double> rate)
{
    return u"Rise Rate: "_s + format_rise_rate(rate);
}

TextLook rise_look(std::optional<double> rate)
{
    if (!rate)
        return plain_look("gray");
    if (*rate >= RISE_STRONG_THRESHOLD)
        return bold_look(palette::X_CLASS);
    if (*rate >= RISE_ALERT_THRESHOLD)
        return bold_look(palette::M_CLASS);
    if (*rate > 0)
        return plain_look(palette::LOW_FLUX);
    return plain_look(palette::MUTED);
}

QString phase_label_text(FlarePhase phase)
{
    return u"Phase: "_s + phase_shown_text(phase);
}

TextLook phase_look(FlarePhase phase)
{
    switch (phase) {
    case FlarePhase::quiet: break;
    case FlarePhase::rising:
        return bold_look(palette::M_CLASS);
    case FlarePhase::peak:
        return bold_look(palette::X_CLASS);
    case FlarePhase::decay:
        return bold_look(palette::LOW_FLUX);
    }
    return plain_look(palette::MUTED);
}

FlareTracker::FlareTracker(FlareRowWriter *log, TrackingState initial)
    : m_state(std::move(initial))
    , m_log(log)
{
}

PhaseStageOutcome FlareTracker::track_phase(const FluxReading &reading, std::span<const FluxSample> series)
{
    PhaseStageOutcome outcome;
    outcome.rise_rate = compute_rise_rate(series, RISE_RATE_WINDOW_SEC);
    outcome.rise = {rise_label_text(outcome.rise_rate), rise_look(outcome.rise_rate)};

    const FlarePhase before = m_state._phase;
    const bool in_flare = before != FlarePhase::quiet;
    if (in_flare)
        measure_flare(series);
    const std::optional<FlareStart> start = find_flare_start(series);
    const std::optional<UtcTime> newest = newest_usable_time(series);
    // The flare's top before the climb the series ends in: the climb may be another flare.
    const std::optional<FluxSample> top_before_climb =
        in_flare && start ? top_before(series, start->first.time) : std::nullopt;
    const PhaseStep step = follow_flare_times(
        before,
        update_flare_phase(before, outcome.rise_rate, rising_class(before, reading), m_state._peak_hold,
                           in_flare ? flare_scale(reading) : std::nullopt),
        {start, top_before_climb, newest}, reading);

    const bool new_rise = step.phase == FlarePhase::rising && before != FlarePhase::rising;
    if (new_rise && in_flare && (start || newest)) {
        // The samples from the new flare's begin on are its own, not the last one's top.
        if (std::optional<FluxSample> top = top_before(series, start ? start->first.time : *newest))
            m_state.m_rise_top = top;
    }
    // The flare's peak row comes first: its decay or a new rise confirms it.
    if (peak_due(before, step, newest))
        write_peak(outcome);
    if (new_rise) {
        start_rise(reading, series, start);
    } else if (step.phase == FlarePhase::rising && start && m_state.m_rise_start &&
               start->first.time < *m_state.m_rise_start) {
        // A rise the rate found begins where its climb began.
        m_state.m_rise_start = start->first.time;
        m_state.m_pre_flare = start->first.flux;
        m_state.m_dated = true;
    } else if (step.phase == FlarePhase::rising && start) {
        m_state.m_dated = true;
    }
    m_state._phase = step.phase;
    m_state._peak_hold = step.peak_hold;
    outcome.event = step.event;
    outcome.phase = {phase_label_text(step.phase), phase_look(step.phase)};
    outcome.status = status_for(step, reading, outcome.rise_rate, outcome);
    return outcome;
}

void FlareTracker::measure_flare(std::span<const FluxSample> series)
{
    if (!m_state.m_rise_start || series.empty())
        return;
    const UtcTime start = *m_state.m_rise_start;
    const auto before = [](UtcTime time) {
        return [time](const FluxSample &sample) { return sample.time < time; };
    };
    const auto first = std::partition_point(series.begin(), series.end(), before(start));
    // A flare is measured on one satellite: after a switch its series, which
    // holds the whole rise, replaces what the other one saw.
    const bool same_satellite =
        m_state.m_rise_top && m_state.m_rise_top->satellite.to_text() == series.back().satellite.to_text();
    if (!same_satellite) {
        m_state.m_rise_top.reset();
        std::optional<double> lowest;
        for (auto it = std::partition_point(series.begin(), first, before(start - PRE_FLARE_SPAN));
             it != first; ++it) {
            if (is_usable_flux(it->flux) && (!lowest || it->flux < *lowest))
                lowest = it->flux;
        }
        if (lowest)
            m_state.m_pre_flare = lowest;
    }
    // Polls that missed a minute still see the samples they missed. The first
    // sample to reach the maximum is the peak; one above a written peak is
    // a new peak of the same flare.
    for (auto it = first; it != series.end(); ++it) {
        if (is_usable_flux(it->flux) && (!m_state.m_rise_top || it->flux > m_state.m_rise_top->flux))
            m_state.m_rise_top = *it;
    }
}

std::optional<FluxSample> FlareTracker::top_before(std::span<const FluxSample> series, UtcTime time) const
{
    if (!m_state.m_rise_start)
        return std::nullopt;
    std::optional<FluxSample> top;
    for (const FluxSample &sample : series) {
        if (sample.time >= time)
            break;
        if (sample.time >= *m_state.m_rise_start && is_usable_flux(sample.flux) &&
            (!top || sample.flux > top->flux))
            top = sample;
    }
    return top;
}

std::optional<FlareScale> FlareTracker::flare_scale(const FluxReading &reading) const
{
    if (!m_state.m_rise_top)
        return std::nullopt;
    return FlareScale{std::max(m_state.m_rise_top->flux, reading.flux), m_state.m_pre_flare, reading.flux};
}

FlareClass FlareTracker::rising_class(FlarePhase before, const FluxReading &reading) const
{
    // A flare by NOAA's rule has reached its class at its top, wherever its
    // flux stands now; a rise only the rate found must still be there.
    if (before == FlarePhase::rising && m_state.m_dated && m_state.m_rise_top)
        return FlareClass::from_flux(std::max(m_state.m_rise_top->flux, reading.flux));
    return reading.flare_class;
}

PhaseStep FlareTracker::follow_flare_times(FlarePhase before, PhaseStep step, const FlareTimes &times,
                                           const FluxReading &reading) const
{
    const PhaseStep rising{FlarePhase::rising, 0, PhaseEvent::none};
    if (before == FlarePhase::quiet && step.phase == FlarePhase::quiet && times.start)
        return rising;
    // NOAA's algorithm splits two flares where a climb begins this long after the top.
    if (before == FlarePhase::decay && step.phase != FlarePhase::rising && times.start &&
        times.prior_top && times.start->first.time - times.prior_top->time >= NEW_FLARE_AFTER_TOP)
        return rising;
    const std::optional<FluxSample> &top = m_state.m_rise_top;
    if (before == FlarePhase::rising && step.phase == FlarePhase::rising && top && times.newest) {
        const auto age = *times.newest - top->time;
        if (!at_least_peak_class(rising_class(before, reading)) && age >= RISE_GIVE_UP_SPAN)
            return {FlarePhase::quiet, 0, PhaseEvent::none};
        if (at_least_peak_class(FlareClass::from_flux(top->flux)) && age >= PEAK_CONFIRM_SPAN)
            return {FlarePhase::peak, 0, PhaseEvent::peak};
    }
    return step;
}

void FlareTracker::start_rise(const FluxReading &reading, std::span<const FluxSample> series,
                              const std::optional<FlareStart> &start)
{
    m_state.m_rise_top.reset();
    m_state.m_pre_flare.reset();
    m_state.m_peak_time.reset();
    m_state.m_dated = start.has_value();
    if (start) {
        // The climb's first sample is the begin and the level the flare rose from.
        m_state.m_rise_start = start->first.time;
        m_state.m_pre_flare = start->first.flux;
        m_state.m_rise_top = start->first;
    } else {
        // A reading without a time starts the rise at the newest sample.
        m_state.m_rise_start = reading.dt       ? reading.dt
                               : series.empty() ? std::nullopt
                                                : std::optional(series.back().time);
    }
    measure_flare(series);
}

bool FlareTracker::peak_due(FlarePhase before, const PhaseStep &step, std::optional<UtcTime> newest) const
{
    const std::optional<FluxSample> &top = m_state.m_rise_top;
    if (before == FlarePhase::quiet || !top || m_state.m_peak_time == top->time ||
        !at_least_peak_class(FlareClass::from_flux(top->flux)))
        return false;
    // Confirmed once no higher sample has come for PEAK_CONFIRM_SPAN, or at
    // once by the decay, a new rise or the flare's end.
    const bool decays = step.event == PhaseEvent::decay;
    const bool at_peak = step.phase == FlarePhase::peak || step.phase == FlarePhase::decay;
    const bool was_at_peak = before == FlarePhase::peak || before == FlarePhase::decay;
    const bool aged = at_peak && newest && *newest - top->time >= PEAK_CONFIRM_SPAN;
    return decays || (was_at_peak && !at_peak) || aged;
}

void FlareTracker::write_peak(PhaseStageOutcome &outcome)
{
    const FluxReading top = FluxReading::from_sample(*m_state.m_rise_top);
    m_state._peak_flux = top.flux;
    m_state._peak_class = top.flare_class;
    m_state.m_peak_time = top.dt;
    const QString note = u"peak:%1:%2"_s.arg(top.flare_class.text(), format_flux(top.flux));
    write_row(top, note);
    outcome.row_notes.append(note);
    outcome.peak = top;
}

LabelLook FlareTracker::status_for(const PhaseStep &step, const FluxReading &reading,
                                   std::optional<double> rate, PhaseStageOutcome &outcome)
{
    const QString &flare_class = reading.flare_class.text();
    const auto write = [&](const QString &note) {
        write_row(reading, note);
        outcome.row_notes.append(note);
    };

    if (step.event == PhaseEvent::decay) {
        // The flare's top, whether or not its peak is confirmed yet.
        QString suffix;
        if (m_state.m_rise_top)
            suffix = u" (from %1 peak %2)"_s.arg(flux_to_class(m_state.m_rise_top->flux),
                                                 format_flux(m_state.m_rise_top->flux));
        else if (m_state._peak_class && !m_state._peak_class->text().isEmpty() && m_state._peak_flux)
            suffix = u" (from %1 peak %2)"_s.arg(m_state._peak_class->text(), format_flux(m_state._peak_flux));
        write(u"decay:"_s + flare_class);
        return {u"Status: DECAYING"_s + suffix, bold_look(palette::LOW_FLUX)};
    }
    if (step.phase == FlarePhase::rising) {
        const bool strong = rate.value_or(0.0) >= RISE_STRONG_THRESHOLD;
        // Only a poll that rises: the hold's falling polls are part of the
        // rising phase too.
        if (!m_state._rise_alerted && rate && *rate > 0 && is_a_or_b(reading.flare_class)) {
            write(u"rise_onset:"_s + format_rise_rate(rate));
            m_state._rise_alerted = true;
        }
        return {u"Status: %1 - possible flare onset"_s.arg(strong ? u"STRONG RISE"_s : u"RISING"_s),
                bold_look(palette::M_CLASS)};
    }
    if (step.phase == FlarePhase::peak && outcome.peak) {
        return {u"Status: PEAK - %1 @ %2"_s.arg(outcome.peak->flare_class.text(),
                                                format_flux(outcome.peak->flux)),
                bold_look(palette::X_CLASS)};
    }
    if (step.phase == FlarePhase::peak) {
        // The highest sample so far, before its peak is confirmed.
        const double highest =
            m_state.m_rise_top ? std::max(m_state.m_rise_top->flux, reading.flux) : reading.flux;
        return {u"Status: AT PEAK - "_s + flux_to_class(highest), bold_look(palette::X_CLASS)};
    }
    if (step.phase == FlarePhase::decay)
        return {u"Status: DECAY in progress"_s, bold_look(palette::LOW_FLUX)};

    if (rate && *rate < RISE_REARM_THRESHOLD)
        m_state._rise_alerted = false;
    return {u"Status: OK"_s, bold_look("limegreen")};
}

ClassChangeOutcome FlareTracker::check_class_change(const FluxReading &reading, bool new_satellite)
{
    if (m_state.last_class && *m_state.last_class == reading.flare_class)
        return {};
    if (new_satellite && m_state.last_class
        && alert_sound_for_class(*m_state.last_class) == alert_sound_for_class(reading.flare_class))
        return {};
    write_row(reading, u"class_change"_s);
    m_state._rise_alerted = false;
    return {true, alert_sound_for_class(reading.flare_class)};
}

void FlareTracker::remember_class(const FluxReading &reading)
{
    m_state.last_class = reading.flare_class;
}

void FlareTracker::write_row(const FluxReading &reading, const QString &note) const
{
    if (m_log)
        m_log->log_flare_event(reading, note);
}

} // namespace vantrel
