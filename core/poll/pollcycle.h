#pragma once

#include "core/automation/automationevent.h"
#include "core/display/monitortext.h"
#include "core/flare/alertsound.h"
#include "core/flare/flaretracker.h"
#include "core/flare/flarerowwriter.h"
#include "core/flare/fluxreading.h"
#include "core/notify/flarenotifier.h"
#include "core/poll/graphseries.h"
#include "core/poll/satellitefailover.h"
#include "core/radio/station.h"
#include "core/text/timetag.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The poll cycle after its fetch, without widgets: the stages in their order,
// from one fetch result to everything the monitor window shows, writes, plays
// and hands on. The window fetches, runs this, and applies the outcome.

namespace vantrel {

// What the X-class alert window is asked to do in a poll.
enum class XAlertCall {
    ShowAlert,  // pop the window up
    UpdateLive, // refresh a visible window (it hides itself below X)
};

struct XAlertDecision
{
    XAlertCall call = XAlertCall::UpdateLive;
    // What the poll cycle remembers as the class text the window last popped up for.
    std::optional<QString> shown_for;
};

// The alert window's call for this poll's class text, given the remembered one.
XAlertDecision decide_x_alert(const FlareClass &flare_class, const std::optional<QString> &shown_for);

// The call with the values of the poll that the alert window shows.
struct XAlertRequest
{
    XAlertCall call = XAlertCall::UpdateLive;
    FlareClass flare_class;
    double flux = 0.0;
    std::optional<FlarePhase> phase;
    QString time_tag;
    // What the flux means at the user's station, as the radio line says it
    // ("At JO62: HF up to 22 MHz absorbed"); empty without a station.
    QString station_line;
};

// What the graph window receives at the end of a successful poll.
struct GraphFeed
{
    std::shared_ptr<const FluxFetch> fetch;
    // What is drawn: the fetch's series with the minutes other satellites
    // read where it has no usable flux (GraphSeries).
    std::shared_ptr<const FluxSeries> series;
    std::optional<double> rise_rate;
    FlareClass flare_class;
};

// One poll's outcome. An outage fills the outage display (the status line,
// the grey class label and the rise label without a rate) and, when it
// begins, its automation event; nothing else.
struct PollOutcome
{
    bool outage = true;
    // The reading this poll shows (time, flux, class, satellite); none on an
    // outage. Its age is told from its time.
    std::optional<FluxReading> newest;
    std::optional<ReadingTexts> reading; // the four reading labels
    std::optional<LabelLook> radio;      // the radio-blackout line
    LabelLook rise;
    std::optional<LabelLook> phase;
    LabelLook status;
    TextLook class_look;
    QStringList rows; // notes of the rows written, in order
    // What the log's file gained in this poll (rows held back before
    // included), for a reader of the file to take without reading it again.
    std::optional<LogAppend> written;
    std::optional<AlertSound> sound;
    std::optional<XAlertRequest> x_alert;
    std::optional<GraphFeed> graph;
    QString satellite_tip; // why the satellite read is not the primary; empty when it is
    std::optional<FlareNotification> notification; // for the desktop
    QString tray_tooltip;                          // empty on an outage: the last one stays
    // For the automation, in order: an outage ended, a class change, a peak,
    // a flare's end; or an outage begun.
    std::vector<AutomationEvent> events;
    std::optional<AutomationReading> automation; // none in an outage
    // The first poll to find a drill's replay ended.
    bool drill_ended = false;

    static PollOutcome outage_display();
};

class PollCycle final
{
    Q_DISABLE_COPY_MOVE(PollCycle)

public:
    // Rows are written through `log`; with none, they are only reported.
    // `clock` paces the desktop notifications (the steady clock by default).
    explicit PollCycle(FlareRowWriter *log = nullptr, TrackingState initial = {},
                       FlareNotifier::Clock clock = {});

    // The rows the log held back are tried again first. Then the stages on
    // the satellite the fail-over chose, in order: outage
    // display or reading texts; phase tracking (rise, phase, status, a phase
    // row); class colour; class change (its row and sound); X-class alert;
    // desktop notification; last-class memory; graph feed; the satellite
    // read (" (secondary)" and why, or why neither could be read). An
    // outage (or no fetch) changes no tracking state. While rows wait for the
    // log, the status line and the tray say so in the outage style.
    PollOutcome run(const SatelliteChoice &choice);
    // The same on a fetch of the primary.
    PollOutcome run(const std::shared_ptr<const FluxFetch> &fetch) { return run(SatelliteChoice{fetch}); }

    const TrackingState &state() const { return m_tracker.state(); }
    // Decides the desktop notifications; its threshold is the user's.
    FlareNotifier &notifier() { return m_notifier; }
    const FlareNotifier &notifier() const { return m_notifier; }

    // The user's station, or none: its line ("At JO62: HF up to 17 MHz
    // absorbed") joins the radio line, the tray tooltip and the flare's
    // notification, for the Sun at the reading's time tag, as the Radio Map
    // draws it; a reading without one takes `now` (the system clock when
    // empty).
    void set_station(std::optional<Station> station, std::function<UtcTime()> now = {});
    const std::optional<Station> &station() const { return m_station; }
    // The protons and Kp of the polar caps: the station's line names their
    // absorption while the station lies in one.
    void set_polar_caps(std::optional<PolarCapInputs> caps) { m_caps = caps; }
    // In a drill the replay server stops at the end of its recording: a feed
    // that no longer answers then reads "Status: Drill over - the replay has
    // ended" instead of an outage.
    void set_drill(bool drill) { m_drill = drill; }

private:
    PollOutcome run_choice(const SatelliteChoice &given);
    // The choice, with the last fetch of that satellite feed in place of one
    // whose newest time tag is earlier than the newest read before.
    SatelliteChoice without_going_back(SatelliteChoice choice);
    // The drill's end in place of the outage line.
    void tell_drill_over(PollOutcome &outcome);
    // Rows the log holds back take the status line and join the tray's tip.
    void show_backlog(PollOutcome &outcome) const;
    PollOutcome run_stages(const std::shared_ptr<const FluxFetch> &fetch, bool new_satellite);
    // Whether this poll reads another satellite than the last successful one.
    bool switches_satellite(const SatelliteChoice &choice);
    // This poll's automation events, the outage's included.
    void add_events(PollOutcome &outcome, const FluxReading *reading, FlarePhase phase_before,
                    const PhaseStageOutcome *tracked, bool class_changed);

    FlareRowWriter *m_log;
    // The fetch with the newest reading read so far, of each feed (FeedRole).
    std::array<std::shared_ptr<const FluxFetch>, 2> m_newest_read;
    FlareTracker m_tracker;
    FlareNotifier m_notifier;
    GraphSeries m_graph_series;
    std::optional<QString> m_x_alert_shown_for;
    std::optional<std::pair<FeedRole, QString>> m_satellite_read;
    std::optional<Station> m_station;
    std::optional<PolarCapInputs> m_caps;
    std::function<UtcTime()> m_now;
    bool m_in_outage = false;
    bool m_drill = false;
    bool m_drill_ended = false;
    std::optional<double> m_flare_top; // the highest flux since the phase left quiet
};

} // namespace vantrel
