/*
 * Turns one fetch into a PollOutcome by passing its reading through the tracker, the X-class alert
 * decision and the notifier, which all carry state from poll to poll. Phase tracking runs first
 * because the alert and the notification use the phase it leaves in state(). The class is
 * remembered only after the change check.
 */
#include "core/pollcycle.h"

using namespace Qt::StringLiterals;

namespace vantrel {

XAlertDecision decide_x_alert(const QString &flare_class, const std::optional<QString> &shown_for)
{
    if (!flare_class.startsWith(u'X'))
        return {XAlertCall::UpdateLive, std::nullopt};
    if (shown_for != flare_class)
        return {XAlertCall::ShowAlert, flare_class};
    return {XAlertCall::UpdateLive, shown_for};
}

PollOutcome PollOutcome::outage_display()
{
    PollOutcome outcome;
    outcome.status = {QString::fromUtf16(OUTAGE_STATUS_TEXT), QLatin1StringView(OUTAGE_STATUS_STYLE)};
    outcome.class_style = QLatin1StringView(OUTAGE_CLASS_STYLE);
    outcome.rise = {rise_label_text(std::nullopt), rise_color_style(std::nullopt)};
    return outcome;
}

PollCycle::PollCycle(const FlareRowWriter *log, TrackingState initial, FlareNotifier::Clock clock)
    : m_tracker(log, std::move(initial))
    , m_notifier(std::move(clock))
{
}

PollOutcome PollCycle::run(const std::shared_ptr<const FluxFetch> &fetch)
{
    // Leaves before the alert memory is touched: an outage between two polls at X1.2 does not pop
    // the window up a second time.
    if (!fetch || fetch->reading.outage)
        return PollOutcome::outage_display();
    const FluxReading &reading = fetch->reading;

    PollOutcome outcome;
    outcome.outage = false;
    outcome.reading = reading_texts(reading);
    outcome.radio = radio_look(reading.flux);
    outcome.tray_tooltip = tray_tooltip_text(reading);

    const PhaseStageOutcome tracked = m_tracker.track_phase(reading, fetch->series);
    outcome.rise = tracked.rise;
    outcome.phase = tracked.phase;
    outcome.status = tracked.status;
    if (tracked.row_note)
        outcome.rows.append(*tracked.row_note);

    outcome.class_style = class_color_style(reading.flare_class);

    const ClassChangeOutcome change = m_tracker.check_class_change(reading);
    if (change.changed)
        outcome.rows.append(u"class_change"_s);
    outcome.sound = change.sound;

    const XAlertDecision alert = decide_x_alert(reading.flare_class, m_x_alert_shown_for);
    outcome.x_alert =
        XAlertRequest{alert.call, reading.flare_class, reading.flux, state()._phase, reading.time};
    m_x_alert_shown_for = alert.shown_for;

    // A peak row tells the flare's notification what it describes.
    std::optional<FlarePeak> peak;
    // The peak needs both its class and its flux, as both optionals are dereferenced.
    if (tracked.event == PhaseEvent::peak && state()._peak_class && state()._peak_flux)
        peak = FlarePeak{*state()._peak_class, *state()._peak_flux};
    outcome.notification = m_notifier.on_poll(reading, state()._phase, tracked.rise_rate, peak);

    m_tracker.remember_class(reading);

    // Shares ownership of the fetch, so its series stays alive for the graph without a copy.
    outcome.graph = GraphFeed{fetch, tracked.rise_rate, reading.flare_class};
    return outcome;
}

} // namespace vantrel
