// The user's command on events, decided without processes: which events run
// it, what it is handed, and what a command still running does to the next.

#include "core/automation/eventcommand.h"

#include <QtTest/QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

// Checks the decisions of EventCommand with no process and no clock: the tests call on_event,
// ended and start_failed themselves and pass the time in, so nothing has to wait. Each call
// answers with a Step, whose run is the event to start now and whose note is the text to tell the
// user. Once a run is handed out, its kind counts as running until ended or start_failed is called
// for it, and each kind is tracked apart. The last tests cover the helpers that build the
// environment, split the arguments and find the program.
AutomationEvent event_of(AutomationEventKind kind, const QString &flare_class, double flux)
{
    AutomationEvent event;
    event.kind = kind;
    event.flare_class = flare_class;
    event.flux = flux;
    event.level_flux = flux;
    event.phase = u"rising"_s;
    event.time_utc = u"2026-01-01T01:14:00Z"_s;
    event.satellite = u"GOES-16"_s;
    return event;
}

CommandChoice relay_on_everything()
{
    CommandChoice choice;
    choice.program = u"relay"_s;
    choice.on.fill(true);
    return choice;
}

// Gives the value of the first matching entry. A missing variable gives nullopt and an empty one
// gives "", a difference the tests below rely on.
std::optional<std::string> value_of(const std::vector<std::string> &environment, const std::string &name)
{
    for (const std::string &entry : environment)
        if (entry.starts_with(name + '='))
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

} // namespace

class TestEventCommand final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void which_events_run_it_data();
    void which_events_run_it();
    void the_newest_event_waits_for_the_running_command();
    void a_command_past_its_time_drops_the_events_of_its_kind();
    void a_start_that_fails_is_told_once();
    void the_environment_carries_the_reading();
    void arguments_are_words_without_a_shell();
};

void TestEventCommand::which_events_run_it_data()
{
    // Enums travel as int and are cast back in which_events_run_it. A negative flux marks an event
    // without a reading.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("flux");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("runs");

    const int m1 = int(AutomationLevel::m1);
    QTest::newRow("class change at the level")
        << int(AutomationEventKind::class_change) << 1.0e-05 << true << m1 << true;
    // 9.96e-06 shows "M1.0": the level follows the text.
    QTest::newRow("a flux shown as the level")
        << int(AutomationEventKind::class_change) << 9.96e-06 << true << m1 << true;
    // 9.4e-06 shows as C9.4 and stays below M1, whereas 9.96e-06 rounds up to it. Every row
    // carries the class text M1.0, so it is the flux that decides.
    QTest::newRow("below the level") << int(AutomationEventKind::peak) << 9.4e-06 << true << m1 << false;
    QTest::newRow("not ticked") << int(AutomationEventKind::peak) << 2.3e-04 << false << m1 << false;
    // 8.5e-05 is M8.5, short of the 1.0e-04 where X1 begins.
    QTest::newRow("an end below X1") << int(AutomationEventKind::flare_end) << 8.5e-05 << true
                                     << int(AutomationLevel::x1) << false;
    QTest::newRow("an outage reaches every level")
        << int(AutomationEventKind::outage_begun) << -1.0 << true << int(AutomationLevel::x1) << true;
}

void TestEventCommand::which_events_run_it()
{
    QFETCH(int, kind);
    QFETCH(double, flux);
    QFETCH(bool, ticked);
    QFETCH(int, level);
    QFETCH(bool, runs);

    CommandChoice choice = relay_on_everything();
    // The ticks are indexed by the number of the event kind.
    choice.on[std::size_t(kind)] = ticked;
    choice.level = AutomationLevel(level);
    EventCommand command;
    command.set_choice(choice);
    // The -1.0 marker is turned into 0 here and must not reach the event as a flux; the missing
    // reading is shown by the empty level_flux instead.
    AutomationEvent event = event_of(AutomationEventKind(kind), u"M1.0"_s, std::max(flux, 0.0));
    if (flux < 0)
        event.level_flux.reset();
    QCOMPARE(command.on_event(event, {}).run.has_value(), runs);
    // Handing out a run marks the kind as running at once, with no separate call to report the
    // start.
    QCOMPARE(command.running(AutomationEventKind(kind)), runs);

    // Without a program nothing runs at all.
    EventCommand none;
    none.set_choice(CommandChoice{});
    QVERIFY(!none.on_event(event, {}).run);
}

void TestEventCommand::the_newest_event_waits_for_the_running_command()
{
    // All the times below stay within these 30 s, so the waiting event is not dropped for
    // lateness.
    EventCommand command(30s);
    command.set_choice(relay_on_everything());
    const EventCommand::Instant start{};
    QVERIFY(command.on_event(event_of(AutomationEventKind::class_change, u"M2.1"_s, 2.1e-05), start).run);
    QVERIFY(
        !command.on_event(event_of(AutomationEventKind::class_change, u"M4.7"_s, 4.7e-05), start + 1s).run);
    QVERIFY(
        !command.on_event(event_of(AutomationEventKind::class_change, u"X1.0"_s, 1.0e-04), start + 2s).run);
    // Another kind has its own command.
    QVERIFY(command.on_event(event_of(AutomationEventKind::peak, u"X2.3"_s, 2.3e-04), start + 2s).run);

    // The end of M2.1 hands out the waiting event in the same step, so the kind goes from one run
    // straight to the next.
    const EventCommand::Step next = command.ended(AutomationEventKind::class_change, start + 5s);
    QVERIFY(next.run);
    QCOMPARE(next.run->flare_class, u"X1.0"_s); // M4.7 was dropped for the newer one
    QVERIFY(command.running(AutomationEventKind::class_change));
    // This is the end of X1.0. Nothing waits any more, so the kind becomes free.
    QVERIFY(!command.ended(AutomationEventKind::class_change, start + 6s).run);
    QVERIFY(!command.running(AutomationEventKind::class_change));
}

void TestEventCommand::a_command_past_its_time_drops_the_events_of_its_kind()
{
    EventCommand command(30s);
    command.set_choice(relay_on_everything());
    const EventCommand::Instant start{};
    QVERIFY(command.on_event(event_of(AutomationEventKind::peak, u"X2.3"_s, 2.3e-04), start).run);
    // X1.6 comes within the limit and is kept waiting, with 20 s left.
    QVERIFY(!command.on_event(event_of(AutomationEventKind::peak, u"X1.6"_s, 1.6e-04), start + 10s).run);

    // Exactly 30 s already counts as past the limit.
    const EventCommand::Step dropped =
        command.on_event(event_of(AutomationEventKind::peak, u"X3.0"_s, 3.0e-04), start + 30s);
    QVERIFY(!dropped.run);
    QCOMPARE(
        dropped.note,
        u"The command for peak still runs after 30 s: left running, peak events dropped until it ends"_s);
    // Said once; the waiting event went too, so the end starts nothing.
    QVERIFY(command.on_event(event_of(AutomationEventKind::peak, u"X3.1"_s, 3.1e-04), start + 40s)
                .note.isEmpty());
    // X1.6 had been waiting since 10 s, but was dropped together with X3.0.
    QVERIFY(!command.ended(AutomationEventKind::peak, start + 50s).run);
    // After the end the kind is free again, and the earlier overrun does not hold back new events.
    QVERIFY(command.on_event(event_of(AutomationEventKind::peak, u"X3.2"_s, 3.2e-04), start + 51s).run);

    // An event left waiting while the command ran on past its time is dropped at its end.
    QVERIFY(!command.on_event(event_of(AutomationEventKind::peak, u"X3.3"_s, 3.3e-04), start + 52s).run);
    // X3.2 ran from 51 s to 90 s, which is 39 s against a limit of 30 s, so X3.3 is not started.
    QVERIFY(!command.ended(AutomationEventKind::peak, start + 90s).run);
}

void TestEventCommand::a_start_that_fails_is_told_once()
{
    EventCommand command;
    command.set_choice(relay_on_everything());
    QVERIFY(command.on_event(event_of(AutomationEventKind::peak, u"X2.3"_s, 2.3e-04), {}).run);
    const EventCommand::Step told =
        command.start_failed(AutomationEventKind::peak, u"relay"_s, u"not found on the PATH"_s);
    QCOMPARE(told.note, u"Cannot start the command \"relay\": not found on the PATH"_s);
    // A failed start must free the kind. No end will ever come for it, so later events would
    // otherwise wait for nothing.
    QVERIFY(!command.running(AutomationEventKind::peak));

    QVERIFY(command.on_event(event_of(AutomationEventKind::class_change, u"X2.3"_s, 2.3e-04), {}).run);
    // The failure was already told for peak, and the silence covers every kind under the same
    // choice.
    QVERIFY(command.start_failed(AutomationEventKind::class_change, u"relay"_s, u"not found on the PATH"_s)
                .note.isEmpty());
    // A new choice is told anew.
    command.set_choice(relay_on_everything());
    // Setting a choice clears the memory of the failure, even when the new choice equals the old
    // one.
    QVERIFY(!command.start_failed(AutomationEventKind::peak, u"relay"_s, u"not found on the PATH"_s)
                 .note.isEmpty());
}

void TestEventCommand::the_environment_carries_the_reading()
{
    AutomationEvent event = event_of(AutomationEventKind::peak, u"X2.3"_s, 2.3e-04);
    event.phase = u"peak"_s;
    event.radio_level = 3;
    // The satellite's text comes from the feed: it stays one value, without
    // the line break a crafted one carries.
    event.satellite = u"GOES-$(touch pwned)\nVANTREL_CLASS=A0.0"_s;
    // The user's environment already holds a VANTREL_CLASS, which must be replaced and not joined
    // by a second one.
    const std::vector<std::string> user = {"HOME=/home/user", "VANTREL_CLASS=stale", "PATH=/usr/bin"};

    const std::vector<std::string> without_station = command_environment(event, user);
    QCOMPARE(value_of(without_station, "HOME"), std::string("/home/user"));
    QCOMPARE(value_of(without_station, "PATH"), std::string("/usr/bin"));
    QCOMPARE(value_of(without_station, "VANTREL_EVENT"), std::string("peak"));
    QCOMPARE(value_of(without_station, "VANTREL_CLASS"), std::string("X2.3"));
    // value_of stops at the first match, so a stale second entry would show up only in this count.
    QCOMPARE(std::ranges::count_if(without_station,
                                   [](const std::string &e) { return e.starts_with("VANTREL_CLASS="); }),
             1);
    QCOMPARE(value_of(without_station, "VANTREL_FLUX"), std::string("2.300e-04"));
    QCOMPARE(value_of(without_station, "VANTREL_PHASE"), std::string("peak"));
    QCOMPARE(value_of(without_station, "VANTREL_TIME_UTC"), std::string("2026-01-01T01:14:00Z"));
    // Only the line break goes. The rest is joined into one value, and the VANTREL_CLASS= inside
    // it does not start an entry of its own.
    QCOMPARE(value_of(without_station, "VANTREL_SATELLITE"),
             std::string("GOES-$(touch pwned)VANTREL_CLASS=A0.0"));
    QCOMPARE(value_of(without_station, "VANTREL_RADIO_LEVEL"), std::string("R3"));
    // Without a station the variable is left out altogether, not set to an empty text.
    QCOMPARE(value_of(without_station, "VANTREL_STATION_BAND"), std::nullopt);

    event.station_band = u"HF up to 28 MHz absorbed"_s;
    QCOMPARE(value_of(command_environment(event, user), "VANTREL_STATION_BAND"),
             std::string("HF up to 28 MHz absorbed"));

    AutomationEvent outage;
    outage.kind = AutomationEventKind::outage_begun;
    outage.flare_class = u"OUTAGE"_s;
    const std::vector<std::string> quiet = command_environment(outage, {});
    // Without a reading the flux variable is still there but empty, unlike the station band above.
    QCOMPARE(value_of(quiet, "VANTREL_FLUX"), std::string());
    QCOMPARE(value_of(quiet, "VANTREL_RADIO_LEVEL"), std::string("none"));
}

void TestEventCommand::arguments_are_words_without_a_shell()
{
    // Quotes group words and are removed; $HOME and the semicolon have no meaning here and stay as
    // typed.
    QCOMPARE(command_arguments(u"--relay 2 \"antenna one\" $HOME;rm"_s),
             (QStringList{u"--relay"_s, u"2"_s, u"antenna one"_s, u"$HOME;rm"_s}));
    QVERIFY(command_arguments(QString()).isEmpty());
    // A full path comes back as given, even with no PATH to search.
    QCOMPARE(resolve_program(u"/opt/relay"_s, {}), u"/opt/relay"_s);
    // An empty result means the program was not found.
    QVERIFY(resolve_program(u"surely-no-such-program"_s, {"PATH=/usr/bin:/bin"}).isEmpty());
    // The PATH searched is the one passed in, not that of the test process, and a folder without
    // the program is passed over for the next.
    QCOMPARE(resolve_program(u"sh"_s, {"PATH=/nowhere:/bin"}), u"/bin/sh"_s);
}

QTEST_GUILESS_MAIN(TestEventCommand)
#include "tst_eventcommand.moc"
