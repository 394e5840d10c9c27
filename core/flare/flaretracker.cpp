#include "core/flare/flaretracker.h"

#include "core/flare/flareclass.h"
#include "core/flare/flarerowwriter.h"
#include "core/display/palette.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using palette::bold_style;
using palette::colour_style;

bool is_a_or_b(const FlareClass &flare_class)
{
    return flare_class.letter() == 'A' || flare_class.letter() == 'B';
}

} // namespace

QString rise_label_text(std::optional<double> rate)
{
    return u"Rise Rate: "_s + format_rise_rate(rate);
}

QString rise_color_style(std::optional<double> rate)
{
    if (!rate)
        return colour_style("gray");
    if (*rate >= RISE_STRONG_THRESHOLD)
        return bold_style(palette::X_CLASS);
    if (*rate >= RISE_ALERT_THRESHOLD)
        return bold_style(palette::M_CLASS);
    if (*rate > 0)
        return colour_style(palette::LOW_FLUX);
    return colour_style(palette::MUTED);
}

QString phase_label_text(FlarePhase phase)
{
    return u"Phase: "_s + phase_shown_text(phase);
}

QString phase_color_style(FlarePhase phase)
{
    switch (phase) {
    case FlarePhase::quiet: break;
    case FlarePhase::rising: return bold_style(palette::M_CLASS);
    case FlarePhase::peak: return bold_style(palette::X_CLASS);
    case FlarePhase::decay: return bold_style(palette::LOW_FLUX);
    }
    return colour_style(palette::MUTED);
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
    outcome.rise = {rise_label_text(outcome.rise_rate), rise_color_style(outcome.rise_rate)};

    const bool in_flare = m_state._phase != FlarePhase::quiet;
    if (in_flare)
        measure_flare(series);
    const PhaseStep step = update_flare_phase(m_state._phase, outcome.rise_rate, reading.flare_class,
                                              m_state._peak_hold, in_flare ? flare_scale(reading) : std::nullopt);
    if (step.phase == FlarePhase::rising && m_state._phase != FlarePhase::rising)
        start_rise(reading, series);
    m_state._phase = step.phase;
    m_state._peak_hold = step.peak_hold;
    outcome.event = step.event;
    outcome.phase = {phase_label_text(step.phase), phase_color_style(step.phase)};

    // The peak row describes the rise's highest sample; every other row the reading.
    const FluxReading described = step.event == PhaseEvent::peak ? rise_top_reading(reading) : reading;
    outcome.status = status_for(step, described, outcome.rise_rate, outcome.row_note);
    if (outcome.row_note)
        write_row(described, *outcome.row_note);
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
        for (auto it = std::partition_point(series.begin(), first, before(start - PRE_FLARE_SPAN)); it != first; ++it) {
            if (is_usable_flux(it->flux) && (!lowest || it->flux < *lowest))
                lowest = it->flux;
        }
        if (lowest)
            m_state.m_pre_flare = lowest;
    }
    // Polls that missed a minute still see the samples they missed. The first
    // sample to reach the maximum is the peak.
    for (auto it = first; it != series.end(); ++it) {
        if (!m_state.m_rise_top || it->flux > m_state.m_rise_top->flux)
            m_state.m_rise_top = *it;
    }
}

std::optional<FlareScale> FlareTracker::flare_scale(const FluxReading &reading) const
{
    if (!m_state.m_rise_top)
        return std::nullopt;
    return FlareScale{std::max(m_state.m_rise_top->flux, reading.flux), m_state.m_pre_flare, reading.flux};
}

void FlareTracker::start_rise(const FluxReading &reading, std::span<const FluxSample> series)
{
    // A reading without a time starts the rise at the newest sample.
    m_state.m_rise_start = reading.dt ? reading.dt : series.empty() ? std::nullopt
                                                                    : std::optional(series.back().time);
    m_state.m_rise_top.reset();
    m_state.m_pre_flare.reset();
    measure_flare(series);
}

FluxReading FlareTracker::rise_top_reading(const FluxReading &reading) const
{
    if (!m_state.m_rise_top || m_state.m_rise_top->flux < reading.flux)
        return reading;
    return FluxReading::from_sample(*m_state.m_rise_top);
}

LabelLook FlareTracker::status_for(const PhaseStep &step, const FluxReading &reading, std::optional<double> rate,
                                   std::optional<QString> &row_note)
{
    const QString &flare_class = reading.flare_class.text();

    if (step.event == PhaseEvent::peak) {
        const QString flux = format_flux(reading.flux);
        m_state._peak_flux = reading.flux;
        m_state._peak_class = reading.flare_class;
        m_state.m_peak_time = reading.dt;
        row_note = u"peak:%1:%2"_s.arg(flare_class, flux);
        return {u"Status: PEAK - %1 @ %2"_s.arg(flare_class, flux), bold_style(palette::X_CLASS)};
    }
    if (step.event == PhaseEvent::decay) {
        QString suffix;
        if (m_state._peak_class && !m_state._peak_class->text().isEmpty() && m_state._peak_flux)
            suffix =
                u" (from %1 peak %2)"_s.arg(m_state._peak_class->text(), format_flux(m_state._peak_flux));
        row_note = u"decay:"_s + flare_class;
        return {u"Status: DECAYING"_s + suffix, bold_style(palette::LOW_FLUX)};
    }
    if (step.phase == FlarePhase::rising) {
        const bool strong = rate.value_or(0.0) >= RISE_STRONG_THRESHOLD;
        // Only a poll that rises: the hold's falling polls are part of the
        // rising phase too.
        const bool rises = rate.value_or(0.0) >= RISE_ALERT_THRESHOLD;
        if (!m_state._rise_alerted && rises && is_a_or_b(reading.flare_class)) {
            row_note = u"rise_onset:"_s + format_rise_rate(rate);
            m_state._rise_alerted = true;
        }
        return {u"Status: %1 - possible flare onset"_s.arg(strong ? u"STRONG RISE"_s : u"RISING"_s),
                bold_style(palette::M_CLASS)};
    }
    if (step.phase == FlarePhase::peak) {
        const QString &peak_class = m_state._peak_class ? m_state._peak_class->text() : flare_class;
        return {u"Status: AT PEAK - "_s + peak_class, bold_style(palette::X_CLASS)};
    }
    if (step.phase == FlarePhase::decay)
        return {u"Status: DECAY in progress"_s, bold_style(palette::LOW_FLUX)};

    if (rate && *rate < RISE_REARM_THRESHOLD)
        m_state._rise_alerted = false;
    return {u"Status: OK"_s, bold_style("limegreen")};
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
