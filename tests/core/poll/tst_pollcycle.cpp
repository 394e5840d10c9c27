// The poll cycle after its fetch, without widgets: what one fetch result
// becomes, in stage order, and what an outage leaves alone.

#include "core/flare/flareclass.h"
#include "core/flare/flarerowwriter.h"
#include "core/poll/pollcycle.h"
#include "core/radio/radioblackout.h"
#include "tests/support/textlook.h"

#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Keeps the notes of the rows the poll cycle writes, in order.
class RecordingWriter final : public FlareRowWriter
{
public:
    void log_flare_event(const FluxReading &entry, const QString &note) override
    {
        notes.push_back(entry.flare_class.text() + u' ' + note);
    }
    std::vector<QString> notes;
};

// A fetch whose series holds one sample every `step`, the last one the reading.
std::shared_ptr<const FluxFetch> fetch_of(std::initializer_list<double> fluxes,
                                          std::chrono::seconds step = std::chrono::minutes(1), double satellite = 16.0)
{
    FluxFetch fetch;
    UtcTime time = std::chrono::sys_days{std::chrono::year{2026} / 8 / 12} + std::chrono::hours(8);
    for (const double flux : fluxes) {
        fetch.series.push_back({time, flux, {satellite, {}}});
        time += step;
    }
    fetch.reading = FluxReading::from_sample(fetch.series.back());
    return std::make_shared<const FluxFetch>(std::move(fetch));
}

std::shared_ptr<const FluxFetch> outage_fetch()
{
    return std::make_shared<const FluxFetch>();
}

} // namespace

class TestPollCycle final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_rise_writes_its_row_before_the_class_change();
    void an_x_class_poll_alerts_and_feeds_the_graph();
    void an_outage_shows_the_outage_display_and_changes_nothing();
    void no_fetch_is_an_outage();
    void a_time_tag_stepping_back_is_no_new_reading();
    void x_alert_decision_data();
    void x_alert_decision();
    void x_alert_memory_follows_the_polls();
    void a_switch_of_satellite_data();
    void a_switch_of_satellite();
    void the_station_line_data();
    void the_station_line();
    void an_outage_is_one_event_when_it_begins_and_one_when_it_ends();
    void a_drill_ends_when_its_replay_stops_answering_data();
    void a_drill_ends_when_its_replay_stops_answering();
};

void TestPollCycle::a_rise_writes_its_row_before_the_class_change()
{
    RecordingWriter writer;
    PollCycle cycle(&writer);
    cycle.run(fetch_of({1.0e-07}));
    // 8e-07 W/m² in 10 s: 8e-08/s starts a rise while the class is still B.
    const PollOutcome outcome = cycle.run(fetch_of({1.0e-07, 9.0e-07}, std::chrono::seconds(10)));

    QCOMPARE(outcome.phase->text, u"Phase: RISING"_s);
    QCOMPARE(outcome.status.text, u"Status: RISING - possible flare onset"_s);
    QCOMPARE(outcome.rows, (QStringList{u"rise_onset:+8.00e-08/s"_s, u"class_change"_s}));
    QCOMPARE(writer.notes, (std::vector<QString>{u"B1.0 class_change"_s, u"B9.0 rise_onset:+8.00e-08/s"_s,
                                                 u"B9.0 class_change"_s}));
    QVERIFY(!outcome.sound); // class B has none
    // The class change clears the rise-onset flag the phase row set.
    QVERIFY(!cycle.state()._rise_alerted);
    QCOMPARE(cycle.state().last_class, std::optional(FlareClass::parse(u"B9.0")));
}

void TestPollCycle::an_x_class_poll_alerts_and_feeds_the_graph()
{
    PollCycle cycle;
    const auto fetch = fetch_of({2.0e-05, 2.6e-04});
    const PollOutcome outcome = cycle.run(fetch);

    QVERIFY(!outcome.outage);
    // The reading itself, for everything that shows it after the labels.
    QVERIFY(outcome.newest);
    QCOMPARE(outcome.newest->flux, 2.6e-04);
    QCOMPARE(outcome.newest->flare_class.text(), u"X2.6"_s);
    QCOMPARE(outcome.newest->time, fetch->reading.time);
    QCOMPARE(outcome.newest->dt, fetch->reading.dt);
    QCOMPARE(outcome.reading->flare_class, u"Class: X2.6"_s);
    QCOMPARE(outcome.class_look, bold_look("red"));
    QCOMPARE(outcome.sound, std::optional<AlertSound>(AlertSound::x));
    QCOMPARE(outcome.rows, QStringList{u"class_change"_s});

    QVERIFY(outcome.x_alert);
    QCOMPARE(outcome.x_alert->call, XAlertCall::ShowAlert);
    QCOMPARE(outcome.x_alert->flare_class.text(), u"X2.6"_s);
    QCOMPARE(outcome.x_alert->flux, 2.6e-04);
    QCOMPARE(outcome.x_alert->phase, std::optional(FlarePhase::rising));
    QCOMPARE(outcome.x_alert->time_tag, fetch->reading.time);

    // The graph gets this very series, the rise rate of this poll and the class.
    QVERIFY(outcome.graph);
    QCOMPARE(outcome.graph->fetch.get(), fetch.get());
    QCOMPARE(outcome.graph->flare_class, outcome.newest->flare_class);
    QCOMPARE(outcome.graph->flare_class.text(), u"X2.6"_s);
    QVERIFY(outcome.graph->rise_rate);
    QCOMPARE(*outcome.graph->rise_rate, (2.6e-04 - 2.0e-05) / 60.0);
    QCOMPARE(outcome.rise.text, u"Rise Rate: +4.00e-06/s"_s);

    // The radio line, the tray's tooltip and the desktop's notification of this poll.
    QVERIFY(outcome.radio);
    QCOMPARE(outcome.radio->text, u"Radio: R3 Strong \u00b7 HF up to 29 MHz absorbed on the sunlit side"_s);
    QCOMPARE(outcome.radio->look, bold_look("red"));
    QCOMPARE(outcome.radio->look, outcome.class_look);
    QCOMPARE(outcome.tray_tooltip, u"Vantrel\nX2.6 - R3 Strong radio blackout"_s);
    QVERIFY(outcome.notification);
    QCOMPARE(outcome.notification->summary, u"X2.6 flare - R3 Strong radio blackout"_s);
    QVERIFY(outcome.notification->critical);
    // The same reading again tells the desktop nothing new, and only
    // refreshes the alert it popped up for X2.6.
    const PollOutcome again = cycle.run(fetch);
    QVERIFY(!again.notification);
    QCOMPARE(again.x_alert->call, XAlertCall::UpdateLive);
}

void TestPollCycle::an_outage_shows_the_outage_display_and_changes_nothing()
{
    RecordingWriter writer;
    PollCycle cycle(&writer);
    cycle.run(fetch_of({2.0e-05, 2.6e-04}));
    const TrackingState before = cycle.state();
    const std::size_t rows_before = writer.notes.size();

    const PollOutcome outcome = cycle.run(outage_fetch());
    QVERIFY(outcome.outage);
    QCOMPARE(outcome.status.text, u"Status: DATA OUTAGE - auto-retrying\u2026"_s);
    QCOMPARE(outcome.status.look, bold_look("red"));
    QCOMPARE(outcome.class_look, bold_look("gray"));
    QCOMPARE(outcome.rise.text, u"Rise Rate: -"_s);
    QCOMPARE(outcome.rise.look, plain_look("gray"));
    QVERIFY(!outcome.newest && !outcome.reading && !outcome.phase && !outcome.sound && !outcome.x_alert &&
            !outcome.graph);
    QVERIFY(!outcome.radio && !outcome.notification && outcome.tray_tooltip.isEmpty());
    QVERIFY(outcome.rows.isEmpty());

    QCOMPARE(writer.notes.size(), rows_before);
    QCOMPARE(cycle.state()._phase, before._phase);
    QCOMPARE(cycle.state()._peak_hold, before._peak_hold);
    QCOMPARE(cycle.state()._rise_alerted, before._rise_alerted);
    QCOMPARE(cycle.state().last_class, before.last_class);

    // The same class after the outage is no change: no row, no sound, and
    // the alert popped up for it before is only refreshed.
    const PollOutcome again = cycle.run(fetch_of({2.0e-05, 2.6e-04}));
    QVERIFY(again.rows.isEmpty());
    QVERIFY(!again.sound);
    QCOMPARE(again.x_alert->call, XAlertCall::UpdateLive);
}

void TestPollCycle::no_fetch_is_an_outage()
{
    PollCycle cycle;
    QVERIFY(cycle.run(nullptr).outage);
    QCOMPARE(cycle.state()._phase, FlarePhase::quiet);
    QVERIFY(!cycle.state().last_class);
}

void TestPollCycle::a_time_tag_stepping_back_is_no_new_reading()
{
    RecordingWriter writer;
    PollCycle cycle(&writer);
    const PollOutcome first = cycle.run(fetch_of({5e-07, 5e-07, 5e-07, 5e-07, 5e-07, 5e-07}));
    QCOMPARE(writer.notes, std::vector<QString>{u"B5.0 class_change"_s});
    // Four minutes back, and another class: nothing is logged for it, and
    // the reading stays the last one read, as with a feed that froze.
    const PollOutcome back = cycle.run(fetch_of({3e-05, 3e-05}));
    QCOMPARE(writer.notes, std::vector<QString>{u"B5.0 class_change"_s});
    QVERIFY(back.reading && first.reading);
    QCOMPARE(back.reading->time, first.reading->time);
    QCOMPARE(back.reading->flare_class, first.reading->flare_class);
    QVERIFY(!back.sound);
    QCOMPARE(cycle.state().last_class, std::optional(FlareClass::parse(u"B5.0")));
    // The feed moving on past it is read again.
    cycle.run(fetch_of({3e-05, 3e-05, 3e-05, 3e-05, 3e-05, 3e-05, 3e-05}));
    QCOMPARE(writer.notes.back(), u"M3.0 class_change"_s);
}

void TestPollCycle::x_alert_decision_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QString>("shown_for"); // empty: no value
    QTest::addColumn<bool>("show_alert");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("first X") << u"X1.0"_s << QString() << true << u"X1.0"_s;
    QTest::newRow("same X") << u"X1.0"_s << u"X1.0"_s << false << u"X1.0"_s;
    QTest::newRow("other X") << u"X1.3"_s << u"X1.2"_s << true << u"X1.3"_s;
    QTest::newRow("below X clears") << u"M9.9"_s << u"X1.0"_s << false << QString();
    QTest::newRow("quiet") << u"B1.0"_s << QString() << false << QString();
}

void TestPollCycle::x_alert_decision()
{
    QFETCH(QString, flare_class);
    QFETCH(QString, shown_for);
    QFETCH(bool, show_alert);
    QFETCH(QString, remembered);
    const auto decision =
        decide_x_alert(FlareClass::parse(flare_class), shown_for.isEmpty() ? std::nullopt : std::optional<QString>(shown_for));
    QCOMPARE(decision.call == XAlertCall::ShowAlert, show_alert);
    QCOMPARE(decision.shown_for.value_or(QString()), remembered);
    QCOMPARE(decision.shown_for.has_value(), !remembered.isEmpty());
}

void TestPollCycle::x_alert_memory_follows_the_polls()
{
    // M9.9, X1.0, X1.0, M9.9, X1.0: the window pops up twice.
    PollCycle cycle;
    std::vector<XAlertCall> calls;
    for (const double flux : {9.9e-05, 1e-04, 1e-04, 9.9e-05, 1e-04})
        calls.push_back(cycle.run(fetch_of({flux, flux})).x_alert->call);
    QCOMPARE(calls,
             (std::vector<XAlertCall>{XAlertCall::UpdateLive, XAlertCall::ShowAlert, XAlertCall::UpdateLive,
                                      XAlertCall::UpdateLive, XAlertCall::ShowAlert}));
}

Q_DECLARE_METATYPE(std::optional<AlertSound>)
Q_DECLARE_METATYPE(FeedFailure)

void TestPollCycle::a_switch_of_satellite_data()
{
    QTest::addColumn<double>("primary");   // the flux of the poll before the switch
    QTest::addColumn<double>("secondary"); // the flux the secondary reads
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<std::optional<AlertSound>>("sound");
    QTest::addColumn<bool>("pops_up");

    using Sound = std::optional<AlertSound>;
    // Two instruments never agree exactly: within a level the Sun did nothing.
    QTest::newRow("within B") << 3.0e-07 << 3.2e-07 << QStringList{} << Sound() << false;
    QTest::newRow("within M") << 6.6e-05 << 6.8e-05 << QStringList{} << Sound() << false;
    QTest::newRow("within X") << 1.2e-04 << 1.1e-04 << QStringList{} << Sound() << false;
    QTest::newRow("within X10") << 1.2e-03 << 1.4e-03 << QStringList{} << Sound() << false;
    // Across a level it is a class change as ever, its row the secondary's.
    QTest::newRow("B to C") << 9.0e-07 << 1.1e-06 << QStringList{u"C1.1 class_change"_s} << Sound(AlertSound::c)
                            << false;
    QTest::newRow("C to M") << 9.8e-06 << 1.02e-05 << QStringList{u"M1.0 class_change"_s} << Sound(AlertSound::m)
                            << false;
    QTest::newRow("X to X5") << 4.9e-04 << 5.1e-04 << QStringList{u"X5.1 class_change"_s}
                             << Sound(AlertSound::x5) << true;
}

void TestPollCycle::a_switch_of_satellite()
{
    QFETCH(double, primary);
    QFETCH(double, secondary);
    QFETCH(QStringList, rows);
    QFETCH(std::optional<AlertSound>, sound);
    QFETCH(bool, pops_up);

    RecordingWriter writer;
    PollCycle cycle(&writer);
    cycle.run(SatelliteChoice{fetch_of({primary, primary}), FeedRole::primary, FailoverCause::none});
    writer.notes.clear();
    const PollOutcome outcome = cycle.run(SatelliteChoice{fetch_of({secondary, secondary}, std::chrono::minutes(1), 18.0),
                                                          FeedRole::secondary, FailoverCause::primary_blind});
    QCOMPARE(QStringList(writer.notes.begin(), writer.notes.end()), rows);
    QCOMPARE(outcome.sound, sound);
    QCOMPARE(outcome.x_alert->call == XAlertCall::ShowAlert, pops_up);
    // The new class is the last class from now on: the same flux again on
    // the secondary writes nothing.
    QCOMPARE(cycle.state().last_class, FlareClass::from_flux(secondary));
    writer.notes.clear();
    cycle.run(SatelliteChoice{fetch_of({secondary, secondary}, std::chrono::minutes(1), 18.0), FeedRole::secondary,
                              FailoverCause::primary_blind});
    QVERIFY(writer.notes.empty());

    // The same two fluxes on one satellite are a class change.
    RecordingWriter same_writer;
    PollCycle same(&same_writer);
    same.run(fetch_of({primary, primary}));
    same_writer.notes.clear();
    same.run(fetch_of({secondary, secondary}));
    QCOMPARE(same_writer.notes.size(), std::size_t(1));
}

// The station's own band joins what the Sun did, for the reading's minute as
// the map draws it, whatever the clock says (half a day later here).
void TestPollCycle::the_station_line_data()
{
    QTest::addColumn<QString>("reading_time");
    QTest::addColumn<QString>("station"); // empty: none set
    QTest::addColumn<QString>("line");    // empty: no station line anywhere

    // The Sun stands over 14.91 N 47.52 E at 08:55: JO62 is on the day
    // side (see tst_station); at 22:00 it is night there.
    QTest::newRow("day side") << u"2026-08-12T08:55:40Z"_s << u"JO62"_s << u"At JO62: HF up to 22 MHz absorbed"_s;
    QTest::newRow("night side") << u"2026-08-12T22:00Z"_s << u"JO62"_s << u"At JO62: night side, no absorption"_s;
    QTest::newRow("no station") << u"2026-08-12T08:55Z"_s << QString() << QString();
}

void TestPollCycle::the_station_line()
{
    QFETCH(QString, reading_time);
    QFETCH(QString, station);
    QFETCH(QString, line);

    PollCycle cycle;
    const UtcTime read = *parse_time_tag(reading_time);
    const UtcTime clock = read + std::chrono::hours(12);
    cycle.set_station(station.isEmpty() ? std::nullopt : parse_station(station).station, [clock] { return clock; });
    FluxFetch fetch = *fetch_of({1.0e-06, 2.3e-04});
    fetch.series.front().time = read - std::chrono::minutes(1);
    fetch.series.back().time = read;
    fetch.reading = FluxReading::from_sample(fetch.series.back());
    const PollOutcome outcome = cycle.run(std::make_shared<const FluxFetch>(fetch));

    const QString radio = radio_line_text(2.3e-04);
    QVERIFY(outcome.notification && !outcome.notification->body.isEmpty());
    if (line.isEmpty()) {
        QCOMPARE(outcome.radio->text, radio);
        QVERIFY(!outcome.tray_tooltip.contains(u"At "_s));
        QVERIFY(!outcome.notification->body.contains(u"At "_s));
        QCOMPARE(outcome.x_alert->station_line, QString());
        return;
    }
    QCOMPARE(outcome.radio->text, radio + u'\n' + line);
    QCOMPARE(outcome.x_alert->station_line, line);
    QVERIFY2(outcome.tray_tooltip.endsWith(u'\n' + line), qPrintable(outcome.tray_tooltip));
    QVERIFY2(outcome.notification->body.endsWith(u'\n' + line), qPrintable(outcome.notification->body));
}

void TestPollCycle::an_outage_is_one_event_when_it_begins_and_one_when_it_ends()
{
    PollCycle cycle;
    cycle.set_station(parse_station(u"JO62"_s).station, [] { return *parse_time_tag(u"2026-08-12T08:55Z"_s); });
    QVERIFY(cycle.run(fetch_of({2.0e-05, 2.0e-05})).events.size() <= 1);
    const auto kinds = [](const PollOutcome &outcome) {
        QStringList names;
        for (const AutomationEvent &event : outcome.events)
            names.append(automation_event_name(event.kind));
        return names;
    };
    const PollOutcome begun = cycle.run(outage_fetch());
    QCOMPARE(kinds(begun), QStringList{u"outage_begun"_s});
    QCOMPARE(begun.events.front().flare_class, u"OUTAGE"_s);
    QVERIFY(cycle.run(outage_fetch()).events.empty());
    QVERIFY(cycle.run(SatelliteChoice{}).events.empty());

    const PollOutcome ended = cycle.run(fetch_of({2.0e-05, 2.3e-05}));
    QCOMPARE(kinds(ended), (QStringList{u"outage_ended"_s, u"class_change"_s}));
    const AutomationEvent &back = ended.events.front();
    QCOMPARE(back.flare_class, u"M2.3"_s);
    QCOMPARE(back.satellite, u"GOES-16"_s);
    QCOMPARE(back.time_utc, u"2026-08-12T08:01:00Z"_s);
    QCOMPARE(back.radio_level, 1);
    QCOMPARE(back.station_band, u"HF up to 14 MHz absorbed"_s);
    // Every level hears of an outage; the class change is judged by its flux.
    QVERIFY(reaches_level(back, AutomationLevel::x1));
    QVERIFY(!reaches_level(ended.events.back(), AutomationLevel::m5));
    QVERIFY(reaches_level(ended.events.back(), AutomationLevel::m1));
}

void TestPollCycle::a_drill_ends_when_its_replay_stops_answering_data()
{
    QTest::addColumn<bool>("drill");
    QTest::addColumn<FeedFailure>("failure");
    QTest::addColumn<QString>("status");
    const QString over = u"Status: Drill over - the replay has ended"_s;
    const FeedFailure gone{FeedFailure::Kind::no_answer, 0};
    QTest::newRow("drill, no answer") << true << gone << over;
    // The replay's own outage answers 503: an outage, drill or not.
    QTest::newRow("drill, 503")
        << true << FeedFailure{FeedFailure::Kind::status, 503}
        << u"Status: DATA OUTAGE - the feed answered HTTP 503 - auto-retrying\u2026"_s;
    QTest::newRow("live, no answer")
        << false << gone << u"Status: DATA OUTAGE - no answer from the feed - auto-retrying\u2026"_s;
}

void TestPollCycle::a_drill_ends_when_its_replay_stops_answering()
{
    QFETCH(bool, drill);
    QFETCH(FeedFailure, failure);
    QFETCH(QString, status);
    PollCycle cycle;
    cycle.set_drill(drill);
    cycle.run(fetch_of({1.0e-06, 2.0e-06}));
    const SatelliteChoice failed{nullptr, FeedRole::primary, FailoverCause::primary_failed, failure};
    const PollOutcome first = cycle.run(failed);
    QCOMPARE(first.status.text, status);
    QVERIFY(first.outage);
    const bool ended = status.contains(u"Drill over"_s);
    QCOMPARE(first.drill_ended, ended);
    // Said at the first such poll; the line stays.
    const PollOutcome next = cycle.run(failed);
    QCOMPARE(next.status.text, status);
    QVERIFY(!next.drill_ended);
}

QTEST_GUILESS_MAIN(TestPollCycle)
#include "tst_pollcycle.moc"
