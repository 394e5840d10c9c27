#pragma once

#include "core/alertsound.h"
#include "core/flaretracker.h"
#include "core/fluxreading.h"
#include "core/monitortext.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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
XAlertDecision decide_x_alert(const QString &flare_class, const std::optional<QString> &shown_for);

// The call with the values of the poll that the alert window shows.
struct XAlertRequest
{
    XAlertCall call = XAlertCall::UpdateLive;
    QString flare_class;
    double flux = 0.0;
    std::optional<QString> phase;
    QString time_tag;
};

// What the graph window receives at the end of a successful poll.
struct GraphFeed
{
    std::shared_ptr<const FluxFetch> fetch; // its series is drawn
    std::optional<double> rise_rate;
    QString flare_class;
};

// One poll's outcome. An outage fills only the outage display: the status
// line, the grey class label and the rise label without a rate.
struct PollOutcome
{
    bool outage = true;
    std::optional<ReadingTexts> reading; // the four reading labels
    LabelLook rise;
    std::optional<LabelLook> phase;
    LabelLook status;
    QString class_style;
    QStringList rows; // notes of the rows written, in order
    std::optional<AlertSound> sound;
    std::optional<XAlertRequest> x_alert;
    std::optional<GraphFeed> graph;
    QString satellite_tip; // why the satellite read is not the primary; empty when it is

    static PollOutcome outage_display();
};

class PollCycle final
{
    Q_DISABLE_COPY_MOVE(PollCycle)

public:
    // Rows are written through `log`; with none, they are only reported.
    explicit PollCycle(const FlareRowWriter *log = nullptr, TrackingState initial = {});

    // The stages on one fetch result, in order: outage display or reading
    // texts; phase tracking (rise, phase, status, a phase row); class colour;
    // class change (its row and sound); X-class alert; last-class memory;
    // graph feed. An outage (or no fetch) changes no tracking state.
    PollOutcome run(const std::shared_ptr<const FluxFetch> &fetch);

    const TrackingState &state() const { return m_tracker.state(); }
    // The class text the alert window was last popped up for; none below X.
    const std::optional<QString> &_x_alert_shown_for() const { return m_x_alert_shown_for; }

private:
    FlareTracker m_tracker;
    std::optional<QString> m_x_alert_shown_for;
};

} // namespace vantrel
