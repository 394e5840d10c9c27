#pragma once

#include "core/display/palette.h"
#include "core/flare/alertsound.h"
#include "core/flare/flarephase.h"
#include "core/flare/flarestart.h"
#include "core/flare/fluxreading.h"
#include "core/tuning.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// The flare-tracking decisions of the poll cycle, made without widgets: the
// phase tracking stage, the class-change stage and the last-class memory
// stage. The poll cycle feeds it every successful reading; rows go to the
// flare log through a row writer.

namespace vantrel {

class FlareRowWriter;

// What the poll cycle remembers between polls; outage polls leave it alone.
struct TrackingState
{
    FlarePhase _phase = FlarePhase::quiet;
    int _peak_hold = 0;
    std::optional<double> _peak_flux;      // flux of the last peak row of the run
    std::optional<FlareClass> _peak_class; // class of the last peak row
    std::optional<UtcTime> m_peak_time;    // the time of the sample that peak row describes
    bool _rise_alerted = false;            // a rise_onset row was written for this rise
    std::optional<FlareClass> last_class;  // class of the last successful poll
    // The current flare: its begin (the first sample of its start's climb, or
    // the newest sample when the rise rate started it); the highest sample
    // since, which the peak row describes; its pre-flare level (the climb's
    // first sample, or the lowest usable sample of the PRE_FLARE_SPAN before
    // a begin by the rate). Top and level come from the satellite being
    // read: a switch measures them anew. A sample above the one the last
    // peak row described (m_peak_time) is a peak of its own.
    std::optional<UtcTime> m_rise_start;
    std::optional<FluxSample> m_rise_top;
    std::optional<double> m_pre_flare;
    bool m_dated = false; // NOAA's start rule has found the flare
};

struct LabelLook
{
    QString text;
    TextLook look;

    friend bool operator==(const LabelLook &, const LabelLook &) = default;
};

struct PhaseStageOutcome
{
    std::optional<double> rise_rate; // handed to the graph at the end of the poll
    LabelLook rise;
    LabelLook phase;
    LabelLook status;
    PhaseEvent event = PhaseEvent::none;
    QStringList row_notes;           // notes of the rows this stage wrote, in order
    std::optional<FluxReading> peak; // what this poll's peak row describes
};

struct ClassChangeOutcome
{
    bool changed = false;            // a "class_change" row was written
    std::optional<AlertSound> sound; // the sound to play, if any
};

// "Rise Rate: +4.00e-07/s"; "Rise Rate: -" with no rate.
QString rise_label_text(std::optional<double> rate);
// The rise label's look for a rate (gray when there is none).
TextLook rise_look(std::optional<double> rate);
// "Phase: RISING".
QString phase_label_text(FlarePhase phase);
// The phase label's look for a phase.
TextLook phase_look(FlarePhase phase);

class FlareTracker final
{
public:
    // Rows are written through `log`; with none, they are only reported.
    // A run starts from the default state; tests may start from another.
    explicit FlareTracker(FlareRowWriter *log = nullptr, TrackingState initial = {});

    // Rise rate, phase step, label looks, status line, peak memory, the
    // rise-onset flag and the phase rows: a peak row once the flare's peak
    // is confirmed, then at most one decay or rise_onset row. The peak row,
    // the peak status and the peak memory describe the flare's highest
    // sample, not the reading of the poll in which the hold completed.
    PhaseStageOutcome track_phase(const FluxReading &reading, std::span<const FluxSample> series);
    // The class_change row and the sound when the class text differs from the
    // last successful poll's; clears the rise-onset flag then. On a poll that
    // reads another satellite than the last, a class of the same level (the
    // sound levels) is no change: two instruments never agree exactly.
    ClassChangeOutcome check_class_change(const FluxReading &reading, bool new_satellite = false);
    // Remembers the class text for the next poll's comparison.
    void remember_class(const FluxReading &reading);

    const TrackingState &state() const { return m_state; }

private:
    // The flare's highest sample and pre-flare level, from this series.
    void measure_flare(std::span<const FluxSample> series);
    std::optional<FlareScale> flare_scale(const FluxReading &reading) const;
    // The step by NOAA's flare times, after the rates': a start's climb
    // begins a flare from quiet, and from decay well after the top; a rise
    // ends once its top is old, in quiet below the peak class, else at its
    // confirmed peak.
    struct FlareTimes
    {
        std::optional<FlareStart> start;     // the climb the series ends in, if a start
        std::optional<FluxSample> prior_top; // the flare's top before that climb
        std::optional<UtcTime> newest;       // the newest usable sample's time
    };
    PhaseStep follow_flare_times(FlarePhase before, PhaseStep step, const FlareTimes &times,
                                 const FluxReading &reading) const;
    // The flare's highest sample from its begin to before `time`.
    std::optional<FluxSample> top_before(std::span<const FluxSample> series, UtcTime time) const;
    // The class the peak hold compares in the rising phase.
    FlareClass rising_class(FlarePhase before, const FluxReading &reading) const;
    // A turn to rising starts a new flare: at its start's climb when the
    // series ends in one, else at the newest sample.
    void start_rise(const FluxReading &reading, std::span<const FluxSample> series,
                    const std::optional<FlareStart> &start);
    // The flare's peak row is due: written once per top.
    bool peak_due(FlarePhase before, const PhaseStep &step, std::optional<UtcTime> newest) const;
    void write_peak(PhaseStageOutcome &outcome);
    LabelLook status_for(const PhaseStep &step, const FluxReading &reading, std::optional<double> rate,
                         PhaseStageOutcome &outcome);
    void write_row(const FluxReading &reading, const QString &note) const;

    TrackingState m_state;
    FlareRowWriter *m_log;
};

} // namespace vantrel
