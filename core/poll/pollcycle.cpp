/*
 * Turns one fetch result into all that a poll shows, logs and hands on. run() retries held-back
 * rows, lets run_choice() pick the fetch and word the fail-over, then adds the log's backlog;
 * run_stages() does the work on the reading in between. The tracker, the notifier, the class last
 * alerted, the outage flag and the flare's top flux carry over from poll to poll, so the stages
 * depend on their order and on running once per poll.
 */
#include "core/poll/pollcycle.h"

#include "core/display/palette.h"
#include "core/flare/flareclass.h"
#include "core/poll/feedretry.h"
#include "core/poll/satellitetext.h"
#include "core/radio/radioblackout.h"
#include "core/radio/solarposition.h"

using namespace Qt::StringLiterals;

namespace vantrel {

XAlertDecision decide_x_alert(const FlareClass &flare_class, const std::optional<QString> &shown_for)
{
    // Below X the remembered text is dropped, so the next X-class reading pops the window up even
    // at the same class as before.
    if (!flare_class.is_x())
        return {XAlertCall::UpdateLive, std::nullopt};
    // Tests for a different text, not a higher class: a fall from one X class to another shows the
    // alert again. An empty `shown_for` differs from every text.
    if (shown_for != flare_class.text())
        return {XAlertCall::ShowAlert, flare_class.text()};
    return {XAlertCall::UpdateLive, shown_for};
}

PollOutcome PollOutcome::outage_display()
{
    // A new PollOutcome already has `outage` set, so only the texts and looks need filling.
    PollOutcome outcome;
    outcome.status = {QString::fromUtf16(OUTAGE_STATUS_TEXT), OUTAGE_STATUS_LOOK};
    outcome.class_look = OUTAGE_CLASS_LOOK;
    outcome.rise = {rise_label_text(std::nullopt), rise_look(std::nullopt)};
    return outcome;
}

PollCycle::PollCycle(FlareRowWriter *log, TrackingState initial, FlareNotifier::Clock clock)
    : m_log(log)
    , m_tracker(log, std::move(initial))
    , m_notifier(std::move(clock))
{
}

PollOutcome PollCycle::run(const SatelliteChoice &choice)
{
    // Rows a fault held back go first, before this poll's own.
    if (m_log)
        m_log->retry_waiting();
    PollOutcome outcome = run_choice(choice);
    // Has to follow the stages, since it edits the status line and tooltip they wrote.
    show_backlog(outcome);
    if (m_log)
        outcome.written = m_log->take_appended();
    return outcome;
}

void PollCycle::show_backlog(PollOutcome &outcome) const
{
    const RowBacklog backlog = m_log ? m_log->backlog() : RowBacklog{};
    if (backlog.waiting == 0)
        return;
    const QString text = flare_log_backlog_text(backlog);
    // An outage keeps its own line above.
    if (outcome.outage)
        outcome.status.text += u'\n' + text;
    else
        outcome.status = {text, OUTAGE_STATUS_LOOK};
    // An empty tooltip stays empty, because that tells the window to keep the last one.
    if (!outcome.tray_tooltip.isEmpty())
        outcome.tray_tooltip += u'\n' + text;
}

SatelliteChoice PollCycle::without_going_back(SatelliteChoice choice)
{
    // Only readings with a time get past this point, so the fetch kept for each feed can be
    // dereferenced for its time below.
    if (!choice.fetch || choice.fetch->reading.outage || !choice.fetch->reading.dt)
        return choice;
    // Each feed has its own slot, so a secondary that lags the primary does not count as stepping
    // back. After a reading of 12:05, one of 12:03 is replaced by the kept fetch, while another of
    // 12:05 takes its place.
    std::shared_ptr<const FluxFetch> &last = m_newest_read[std::size_t(choice.role)];
    // A feed whose newest time tag steps back has no new reading: the last
    // one stands, as with a feed that froze.
    if (last && *choice.fetch->reading.dt < *last->reading.dt)
        choice.fetch = last;
    else
        last = choice.fetch;
    return choice;
}

PollOutcome PollCycle::run_choice(const SatelliteChoice &given)
{
    // Comes before the satellite comparison, which must see the fetch that is really used.
    const SatelliteChoice choice = without_going_back(given);
    const bool new_satellite = switches_satellite(choice);
    PollOutcome outcome = run_stages(choice.fetch, new_satellite);
    if (!choice.fetch) {
        // A primary that answered but cannot be read is no network outage: say so.
        if (choice.cause != FailoverCause::primary_failed && choice.cause != FailoverCause::none)
            outcome.status.text =
                u"Status: NO USABLE DATA - %1, the secondary too - auto-retrying\u2026"_s.arg(
                    failover_cause_text(choice.cause));
        else if (m_drill && choice.failure && choice.failure->kind == FeedFailure::Kind::no_answer)
            tell_drill_over(outcome);
        else if (choice.failure)
            outcome.status.text = flux_outage_text(*choice.failure);
        outcome.satellite_tip = failover_cause_text(choice.cause);
        return outcome;
    }
    if (choice.role == FeedRole::secondary) {
        // The suffix is added only after the stages, so the satellite names compared between polls
        // stay bare.
        if (outcome.reading)
            outcome.reading->satellite += u" (secondary)"_s;
        for (AutomationEvent &event : outcome.events)
            if (!event.satellite.isEmpty())
                event.satellite += u" (secondary)"_s;
        if (outcome.automation)
            outcome.automation->satellite += u" (secondary)"_s;
        outcome.satellite_tip = u"Reading the secondary satellite: "_s + failover_cause_text(choice.cause);
    }
    return outcome;
}

void PollCycle::tell_drill_over(PollOutcome &outcome)
{
    outcome.status = {QString::fromUtf16(DRILL_OVER_STATUS_TEXT), bold_look(palette::LOW_FLUX)};
    // The line shows at each such poll, but the flag is set only at the first.
    outcome.drill_ended = !std::exchange(m_drill_ended, true);
}

bool PollCycle::switches_satellite(const SatelliteChoice &choice)
{
    // An outage leaves the remembered satellite alone: the same one before and after it is no
    // switch, another one is.
    if (!choice.fetch || choice.fetch->reading.outage)
        return false;
    // The role counts as well, so one satellite moving from the secondary feed to the primary is a
    // switch. The first reading of all is not.
    std::pair read{choice.role, choice.fetch->reading.sat.to_text()};
    const bool switched = m_satellite_read && *m_satellite_read != read;
    m_satellite_read = std::move(read);
    return switched;
}

void PollCycle::set_station(std::optional<Station> station, std::function<UtcTime()> now)
{
    m_station = std::move(station);
    // An empty `now` is replaced here, and the clock is called only with a station set, so it is
    // never called empty.
    m_now = now ? std::move(now) : FeedClock::system().utc;
}

PollOutcome PollCycle::run_stages(const std::shared_ptr<const FluxFetch> &fetch, bool new_satellite)
{
    if (!fetch || fetch->reading.outage) {
        PollOutcome outcome = PollOutcome::outage_display();
        add_events(outcome, nullptr, {}, nullptr, false);
        return outcome;
    }
    const FluxReading &reading = fetch->reading;
    // Taken before track_phase() can change it; add_events() needs both phases to see a flare end.
    const FlarePhase phase_before = state()._phase;

    PollOutcome outcome;
    outcome.outage = false;
    outcome.newest = reading;
    outcome.reading = reading_texts(reading);
    outcome.radio = radio_look(reading.flux);
    outcome.tray_tooltip = tray_tooltip_text(reading);

    const PhaseStageOutcome tracked = m_tracker.track_phase(reading, fetch->series);
    outcome.rise = tracked.rise;
    outcome.phase = tracked.phase;
    outcome.status = tracked.status;
    outcome.rows.append(tracked.row_notes);

    outcome.class_look = class_look(reading.flare_class);

    const ClassChangeOutcome change = m_tracker.check_class_change(reading, new_satellite);
    if (change.changed)
        outcome.rows.append(u"class_change"_s);
    outcome.sound = change.sound;
    // A switch within an X level takes over the shown alert: no new pop-up.
    if (new_satellite && !change.changed && m_x_alert_shown_for && reading.flare_class.is_x())
        m_x_alert_shown_for = reading.flare_class.text();

    const XAlertDecision alert = decide_x_alert(reading.flare_class, m_x_alert_shown_for);
    // The phase is the one track_phase() has just settled, not the one before this poll.
    outcome.x_alert =
        XAlertRequest{alert.call, reading.flare_class, reading.flux, state()._phase, reading.time, {}};
    m_x_alert_shown_for = alert.shown_for;

    // A peak row tells the flare's notification what it describes.
    std::optional<FlarePeak> peak;
    if (tracked.peak)
        peak = FlarePeak{tracked.peak->flare_class, tracked.peak->flux, tracked.peak->dt};
    outcome.notification = m_notifier.on_poll(reading, state()._phase, tracked.rise_rate, peak);

    m_tracker.remember_class(reading);
    add_events(outcome, &reading, phase_before, &tracked, change.changed);

    if (m_station) {
        // The Sun at the reading's minute, as the map draws it.
        const GeoPoint sun = subsolar_point(std::chrono::floor<std::chrono::minutes>(reading.dt.value_or(m_now())));
        // Joined on after the notification is built, so the notifier itself never sees the
        // station's line.
        const QString line = station_line_text(*m_station, reading.flux, sun, m_caps);
        outcome.radio->text += u'\n' + line;
        outcome.tray_tooltip += u'\n' + line;
        outcome.x_alert->station_line = line;
        if (outcome.notification && outcome.notification->action != NotificationAction::ended)
            outcome.notification->body += u'\n' + line;
    }

    outcome.graph = GraphFeed{fetch, m_graph_series.take(fetch), tracked.rise_rate, reading.flare_class};
    return outcome;
}

void PollCycle::add_events(PollOutcome &outcome, const FluxReading *reading, FlarePhase phase_before,
                           const PhaseStageOutcome *tracked, bool class_changed)
{
    if (!reading) {
        // The exchange returns the old flag, so a run of failed polls yields one event, at its
        // first.
        if (!std::exchange(m_in_outage, true)) {
            AutomationEvent begun;
            begun.kind = AutomationEventKind::outage_begun;
            begun.flare_class = u"OUTAGE"_s;
            outcome.events.push_back(std::move(begun));
        }
        return;
    }
    const auto quiet = [](FlarePhase phase) { return phase == FlarePhase::quiet; };
    // `level_flux` starts as the event's own flux; an outage's end clears it and a flare's end
    // puts the flare's top there.
    const auto event = [&](AutomationEventKind kind, const FlareClass &flare_class, double flux) {
        AutomationEvent made;
        made.kind = kind;
        made.flare_class = flare_class.text();
        made.flux = flux;
        made.phase = phase_text(state()._phase);
        made.time_utc = (reading->dt ? format_time_tag(*reading->dt) : QString());
        made.satellite = u"GOES-"_s + reading->sat.to_text();
        made.radio_level = radio_level(flux);
        if (m_station) {
            const GeoPoint sun = subsolar_point(std::chrono::floor<std::chrono::minutes>(m_now()));
            made.station_band = hf_band_text(flux, sun, m_station->point);
            made.station_name = m_station->name;
        }
        made.level_flux = flux;
        return made;
    };
    // Built for its values only and not queued, so its kind does not matter.
    const AutomationEvent now = event(AutomationEventKind::class_change, reading->flare_class, reading->flux);
    outcome.automation = AutomationReading{now.flare_class, now.flux, now.phase, now.time_utc,
                                           now.satellite, now.radio_level, now.station_band};
    if (std::exchange(m_in_outage, false)) {
        AutomationEvent ended = event(AutomationEventKind::outage_ended, reading->flare_class, reading->flux);
        ended.level_flux.reset();
        outcome.events.push_back(std::move(ended));
    }
    if (class_changed)
        outcome.events.push_back(
            event(AutomationEventKind::class_change, reading->flare_class, reading->flux));
    if (tracked->peak) {
        // Class, flux and time come from the peak, but phase and satellite from the current
        // reading.
        AutomationEvent peak = event(AutomationEventKind::peak, tracked->peak->flare_class, tracked->peak->flux);
        // The peak row describes the flare's highest sample: so does its time.
        peak.time_utc = tracked->peak->dt ? format_time_tag(*tracked->peak->dt) : QString();
        outcome.events.push_back(std::move(peak));
    }
    // Fluxes of 2e-5, 5e-5 and 3e-5 outside quiet leave 5e-5 here. If the cycle starts from a
    // saved phase that is not quiet and the first reading is already quiet, there is no top and no
    // end event.
    if (!quiet(state()._phase))
        m_flare_top = std::max(m_flare_top.value_or(reading->flux), reading->flux);
    else if (!quiet(phase_before) && m_flare_top) {
        AutomationEvent end = event(AutomationEventKind::flare_end, reading->flare_class, reading->flux);
        // Reports the top as the level while `flux` stays the current reading's, and clears it so
        // that the next flare starts from its own samples.
        end.level_flux = std::exchange(m_flare_top, std::nullopt);
        outcome.events.push_back(std::move(end));
    }
}

} // namespace vantrel
