// Which polls notify the desktop of a flare, with what, and which earlier
// notification each one replaces: decided without a bus, on made-up polls
// and on a recorded day replayed through the poll cycle.

#include "core/flarenotifier.h"
#include "core/pollcycle.h"
#include "feeds/fluxfeed.h"

#include "tests/support/loopbackserver.h"

#include <QtTest/QTest>

#include <chrono>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A clock the test moves by hand.
struct ManualClock
{
    // Starts at the clock's zero point and changes only when a test assigns or adds to it, so a
    // minute or ten minutes of waiting costs the test no real time.
    Clock::time_point now{};
    FlareNotifier::Clock function()
    {
        // The lambda holds a pointer to this object, not a copy of the time, so later changes to
        // now are seen by whoever was given the function. The ManualClock therefore has to outlive
        // the notifier, cycle or pacer built on it and must not be moved; the tests declare it
        // first for that reason.
        return [this] { return now; };
    }
};

// Builds a one-sample reading. The time text has to parse, because the result is dereferenced
// unchecked. Made-up polls all keep the default time, so their bodies show 08:55 however far the
// ManualClock has moved.
FluxReading reading(double flux, const char *time = "2026-08-12T08:55:00Z")
{
    FluxSample sample;
    sample.time = *parse_time_tag(std::string_view(time));
    sample.time_tag = QString::fromLatin1(time);
    sample.flux = flux;
    sample.satellite.number = 16;
    return FluxReading::from_sample(sample);
}

// The parts of a notification most tests compare. Action and body are left out, so a notify that
// reuses a key and an update of that key look the same here; tests that care about the difference
// use said() instead.
struct Told
{
    int key;
    QString summary;
    bool critical;

    friend bool operator==(const Told &, const Told &) = default;
};

// QtTest finds this overload through the argument's namespace and prints the value with it when a
// QCOMPARE fails. The returned buffer is allocated for QtTest, which frees it.
char *toString(const Told &told)
{
    return QTest::toString(u"{%1, %2, %3}"_s.arg(told.key).arg(told.summary).arg(told.critical ? u"critical"_s : u"normal"_s));
}

// Runs made-up polls: flux, phase, rate, seconds since the previous poll.
struct Poll
{
    double flux;
    const char *phase;
    std::optional<double> rate;
    int after_sec = 10;
};

QList<Told> run(FlareNotifier &notifier, ManualClock &clock, std::initializer_list<Poll> polls)
{
    QList<Told> told;
    for (const Poll &poll : polls) {
        clock.now += std::chrono::seconds(poll.after_sec);
        const auto note = notifier.on_poll(reading(poll.flux), QString::fromLatin1(poll.phase), poll.rate);
        if (note)
            told.append(Told{note->key, note->summary, note->critical});
    }
    return told;
}

// The recorded day, each flux scaled, as a 10 s poll sees it: six polls a
// minute, each with the feed up to that minute, the clock 10 s on per poll.
QList<FlareNotification> replay(const FluxSeries &recorded, double scale, NotifyFrom from)
{
    // A copy, because the samples are scaled in place and the caller's series must stay as
    // recorded.
    FluxSeries day = recorded;
    for (FluxSample &sample : day)
        sample.flux *= scale;
    ManualClock clock;
    // The cycle and its notifier run on the hand-moved clock, and one cycle serves the whole day,
    // so flare state and keys carry on from minute to minute.
    PollCycle cycle(nullptr, {}, clock.function());
    cycle.notifier().set_threshold(from);
    QList<FlareNotification> told;
    for (std::size_t minute = 0; minute < day.size(); ++minute) {
        // Only the samples up to and including this minute: one sample at minute 0, two at minute
        // 1. A flare must be recognised from what was known then, without the samples that follow.
        const FluxSeries seen(day.begin(), day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}});
        // The six polls share one fetch, as repeated polls of an unchanged feed would. Six steps
        // of 10 s add up to the minute between samples, which keeps the clock in step with the
        // recording; repeats must not produce repeated notifications.
        for (int poll = 0; poll < 6; ++poll) {
            clock.now += 10s;
            const PollOutcome outcome = cycle.run(fetch);
            if (outcome.notification)
                told.append(*outcome.notification);
        }
    }
    return told;
}

} // namespace

class TestFlareNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void one_flare_is_one_notification_updated_as_it_climbs();
    void threshold_data();
    void threshold();
    void a_faded_flare_lets_the_next_one_notify_anew();
    void a_second_flare_within_the_minute_replaces_the_first();
    void a_flux_wavering_at_the_band_edge_stays_one_flare();
    void a_strong_new_rise_notifies_and_a_gentle_one_does_not();
    void body_has_flux_phase_time_and_the_absorbed_band();
    void a_flux_that_is_no_number_notifies_nothing();
    void threshold_texts();
    void recorded_day_scaled_to_an_m_flare();
    void recorded_day_scaled_to_an_x_flare();
};

// With the default threshold of M, 9.9e-06 is still C9.9 and says nothing. After M1.0 a word comes
// only when the R level rises: 1.5e-05 and 2.0e-05 stay in R1, 5.0e-05 enters R2, 1.2e-04 enters
// R3 and turns critical. The fall back to 9.0e-05 is not told, and the key stays 1 throughout.
void TestFlareNotifier::one_flare_is_one_notification_updated_as_it_climbs()
{
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    const QList<Told> told = run(notifier, clock,
                                 {{9.9e-06, "quiet", 1e-08},
                                  {1.0e-05, "quiet", 1e-08},
                                  {1.5e-05, "rising", 6e-08},
                                  {2.0e-05, "rising", 6e-08},
                                  {5.0e-05, "rising", 1e-07},
                                  {9.0e-05, "rising", 1e-07},
                                  {1.2e-04, "rising", 1e-07},
                                  {1.1e-04, "peak", -1e-09},
                                  {9.0e-05, "decay", -4e-08}});
    const QList<Told> expected = {
        {1, u"M1.0 flare - R1 Minor radio blackout"_s, false},
        {1, u"M5.0 flare - R2 Moderate radio blackout"_s, false},
        {1, u"X1.2 flare - R3 Strong radio blackout"_s, true},
    };
    QCOMPARE(told, expected);
}

void TestFlareNotifier::threshold_data()
{
    QTest::addColumn<NotifyFrom>("from");
    QTest::addColumn<QStringList>("summaries");

    // One summary for each step up in the polls below, lowest first, so a threshold's expected
    // list is the tail of this one: mid(1) drops the C2.0, mid(3) leaves only the X1.0.
    const QStringList all = {u"C2.0 flare"_s, u"M1.0 flare - R1 Minor radio blackout"_s,
                             u"M5.0 flare - R2 Moderate radio blackout"_s, u"X1.0 flare - R3 Strong radio blackout"_s};
    QTest::newRow("off") << NotifyFrom::off << QStringList();
    QTest::newRow("C") << NotifyFrom::c << all;
    QTest::newRow("M") << NotifyFrom::m << all.mid(1);
    QTest::newRow("X") << NotifyFrom::x << all.mid(3);
}

void TestFlareNotifier::threshold()
{
    QFETCH(NotifyFrom, from);
    QFETCH(QStringList, summaries);

    ManualClock clock;
    FlareNotifier notifier(clock.function());
    notifier.set_threshold(from);
    QCOMPARE(notifier.threshold(), from);
    QStringList told;
    // The phase is quiet in every poll, so the flux alone has to trigger these. The first poll,
    // 5e-07, lies below every threshold, and the last repeats 1e-04 to show that an unchanged
    // height is not told twice.
    for (const Told &note : run(notifier, clock,
                                {{5e-07, "quiet", 0.0},
                                 {2e-06, "quiet", 1e-08},
                                 {1e-05, "quiet", 1e-08},
                                 {5e-05, "quiet", 1e-08},
                                 {1e-04, "quiet", 1e-08},
                                 {1e-04, "quiet", 0.0}}))
        told << note.summary;
    QCOMPARE(told, summaries);
}

void TestFlareNotifier::a_faded_flare_lets_the_next_one_notify_anew()
{
    // Ten minutes below M forget the M flare: the next M is a new one.
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // The ten minutes have to be complete at a poll that is still below M. In the first round the
    // second low poll comes 599 s after the first, one second short, so the M1.1 that follows is
    // still the old flare. In the second round it comes after 600 s, and the next M1.1 gets key 2.
    const QList<Told> told = run(notifier, clock,
                                 {{1.2e-05, "quiet", 1e-08},
                                  {4.0e-06, "decay", -4e-08, 60},
                                  {4.0e-06, "decay", -1e-08, 599},
                                  {1.1e-05, "quiet", 1e-08, 60},
                                  {4.0e-06, "decay", -4e-08, 60},
                                  {4.0e-06, "decay", -1e-08, 600},
                                  {1.1e-05, "quiet", 1e-08, 60}});
    const QList<Told> expected = {
        {1, u"M1.2 flare - R1 Minor radio blackout"_s, false},
        {2, u"M1.1 flare - R1 Minor radio blackout"_s, false},
    };
    QCOMPARE(told, expected);
}

void TestFlareNotifier::a_second_flare_within_the_minute_replaces_the_first()
{
    // A strong new rise is a flare of its own; less than a minute after the
    // last new notification it takes that one's place.
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // The polls fall at 0, 20, 59, 60, 61, 62 and 63 s. The minute runs from the last new
    // notification, not from a replacement: the one at 59 s keeps key 1, yet 61 s counts from 0
    // and gets key 2. The decay poll before each rise is what makes that rise an onset again.
    const QList<Told> told = run(notifier, clock,
                                 {{1.2e-05, "quiet", 1e-08, 0},
                                  {1.1e-05, "decay", -4e-08, 20},
                                  {3.0e-05, "rising", 3e-07, 39}, // 59 s after the first: replaces it
                                  {2.9e-05, "decay", -4e-08, 1},
                                  {4.0e-05, "rising", 3e-07, 1},  // 61 s: new
                                  {3.9e-05, "decay", -4e-08, 1},
                                  {4.5e-05, "rising", 3e-07, 1}}); // 2 s after the last new one
    QList<int> keys;
    for (const Told &note : told)
        keys << note.key;
    QCOMPARE(keys, QList<int>({1, 1, 2, 2}));
    // All four heights are R1, so it is the new onset, not a higher level, that brings the
    // replacement, and the replacement carries the new flare's height.
    QCOMPARE(told.last().summary, u"M4.5 flare - R1 Minor radio blackout"_s);
}

void TestFlareNotifier::a_flux_wavering_at_the_band_edge_stays_one_flare()
{
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // 9.8e-06 is C9.8, just under M. Each dip is first seen 300 s before the flux is back, half
    // the time needed to forget a flare, so both returns to M1.0 stay silent, even the one in
    // decay.
    const QList<Told> told = run(notifier, clock,
                                 {{1.0e-05, "quiet", 1e-08, 300},
                                  {9.8e-06, "quiet", -1e-08, 300},
                                  {1.0e-05, "quiet", 1e-08, 300},
                                  {9.8e-06, "decay", -4e-08, 300},
                                  {1.0e-05, "decay", 1e-08, 300}});
    QCOMPARE(told.size(), 1);
}

void TestFlareNotifier::a_strong_new_rise_notifies_and_a_gentle_one_does_not()
{
    // Within one long M-class stretch: a new rise from decay is a new flare;
    // it is told of only when it is strong.
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // A rate of 1e-07 counts as gentle and 3e-07 as strong. The silent gentle rise does not use up
    // the next onset, because a decay poll lies in between. The last poll goes from rising to
    // rising and stays in R1, so neither rule gives it a word.
    const QList<Told> told = run(notifier, clock,
                                 {{2.0e-05, "quiet", 1e-08},
                                  {1.9e-05, "decay", -4e-08, 300},
                                  {2.1e-05, "rising", 1e-07, 300},  // gentle
                                  {2.0e-05, "decay", -4e-08, 300},
                                  {3.9e-05, "rising", 3e-07, 300},  // strong
                                  {4.5e-05, "rising", 3e-07}});     // no longer an onset
    const QList<Told> expected = {
        {1, u"M2.0 flare - R1 Minor radio blackout"_s, false},
        {2, u"M3.9 flare - R1 Minor radio blackout"_s, false},
    };
    QCOMPARE(told, expected);
}

void TestFlareNotifier::body_has_flux_phase_time_and_the_absorbed_band()
{
    FlareNotifier notifier;
    // The peak argument is left out, as for a poll without a peak row, and the rate of 4e-07 is
    // what adds "(strong rise)" to the phase line.
    const auto strong = notifier.on_poll(reading(5.2e-05), u"rising", 4e-07);
    QVERIFY(strong);
    QCOMPARE(strong->summary, u"M5.2 flare - R2 Moderate radio blackout"_s);
    // The frequencies expected in these tests fit 65 + 10 log10(flux), rounded: 5.2e-05 gives 22.2
    // and so 22, and the 4.2e-06 below gives 11.2 and so 11.
    QCOMPARE(strong->body, u"Flux: 5.200e-05 W/m\u00b2\nPhase: RISING (strong rise)\nTime: 2026-08-12 08:55:00 UTC\n"
                           u"HF up to 22 MHz absorbed on the sunlit side"_s);
    QVERIFY(!strong->critical);

    FlareNotifier from_c;
    from_c.set_threshold(NotifyFrom::c);
    const auto c_flare = from_c.on_poll(reading(4.2e-06), u"peak", 0.0);
    QVERIFY(c_flare);
    // A C flare has no R level, so the summary ends after the class.
    QCOMPARE(c_flare->summary, u"C4.2 flare"_s);
    QCOMPARE(c_flare->body, u"Flux: 4.200e-06 W/m\u00b2\nPhase: PEAK\nTime: 2026-08-12 08:55:00 UTC\n"
                            u"HF up to 11 MHz absorbed on the sunlit side"_s);
}

void TestFlareNotifier::a_flux_that_is_no_number_notifies_nothing()
{
    FlareNotifier notifier;
    QCOMPARE(notifier.on_poll(reading(std::numeric_limits<double>::quiet_NaN()), u"quiet", std::nullopt),
             std::nullopt);
    // Infinity lies above every class limit, so comparing it with the threshold would not keep it
    // out; it has to be rejected as a value.
    QCOMPARE(notifier.on_poll(reading(std::numeric_limits<double>::infinity()), u"quiet", std::nullopt),
             std::nullopt);
    // The same notifier still tells of the next good reading, so the two rejected ones left no
    // state behind. A missing rate does not hold a notification back either.
    QVERIFY(notifier.on_poll(reading(1e-05), u"quiet", std::nullopt));
}

void TestFlareNotifier::threshold_texts()
{
    QCOMPARE(notify_from_text(NotifyFrom::off), u"Off"_s);
    QCOMPARE(notify_from_text(NotifyFrom::c), u"C"_s);
    QCOMPARE(notify_from_text(NotifyFrom::m), u"M"_s);
    QCOMPARE(notify_from_text(NotifyFrom::x), u"X"_s);
    // The tests that never call set_threshold() depend on this default.
    QCOMPARE(FlareNotifier().threshold(), NotifyFrom::m);
}

FluxSeries recorded_day()
{
    return parse_flux_feed(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s))).series;
}

// What a notification told, in short: key, summary, urgency, the reading's time.
struct Heard
{
    int key;
    QString summary;
    bool critical;
    // To the minute, and empty for a close.
    QString time;

    friend bool operator==(const Heard &, const Heard &) = default;
};

char *toString(const Heard &heard)
{
    return QTest::toString(u"{%1, %2, %3, %4}"_s.arg(heard.key)
                               .arg(heard.summary, heard.critical ? u"critical"_s : u"normal"_s, heard.time));
}

QList<Heard> heard(const QList<FlareNotification> &told)
{
    QList<Heard> result;
    // The third body line reads "Time: 2012-06-01 05:27:00 UTC"; skipping 6 characters and taking
    // 16 leaves "2012-06-01 05:27". value(2) yields an empty string when there is no such line, so
    // a close without a body needs no case of its own.
    for (const FlareNotification &note : told)
        result.append({note.key, note.summary, note.critical, note.body.split(u'\n').value(2).mid(6, 16)});
    return result;
}

void TestFlareNotifier::recorded_day_scaled_to_an_m_flare()
{
    // The day's C1-C3 flares become M1-M3.4 at ten times the flux, on a C8
    // background. Each climbs into M after more than ten minutes below it:
    // nine flares, nine notifications, each new; none grows past R1.
    const QString r1 = u" flare - R1 Minor radio blackout"_s;
    const QList<Heard> expected = {
        {1, u"M1.1"_s + r1, false, u"2012-06-01 05:28"_s}, {2, u"M1.1"_s + r1, false, u"2012-06-01 07:40"_s},
        {3, u"M1.0"_s + r1, false, u"2012-06-01 10:42"_s}, {4, u"M1.1"_s + r1, false, u"2012-06-01 12:55"_s},
        {5, u"M1.0"_s + r1, false, u"2012-06-01 13:20"_s}, {6, u"M1.2"_s + r1, false, u"2012-06-01 17:05"_s},
        {7, u"M1.0"_s + r1, false, u"2012-06-01 18:50"_s}, {8, u"M1.0"_s + r1, false, u"2012-06-01 21:09"_s},
        {9, u"M1.0"_s + r1, false, u"2012-06-01 22:25"_s},
    };
    const QList<FlareNotification> told = replay(recorded_day(), 10, NotifyFrom::m);
    QCOMPARE(heard(told), expected);
    QCOMPARE(told.first().body, u"Flux: 1.135e-05 W/m\u00b2\nPhase: QUIET\nTime: 2012-06-01 05:28:00 UTC\n"
                                u"HF up to 16 MHz absorbed on the sunlit side"_s);

    // From C, the C8 background of the whole day is one flare that reaches
    // M: its notification is replaced, not joined by a new one.
    const QList<Heard> from_c = heard(replay(recorded_day(), 10, NotifyFrom::c)).mid(0, 3);
    QCOMPARE(from_c, QList<Heard>({{1, u"C8.1 flare"_s, false, u"2012-06-01 00:00"_s},
                                   {1, u"M1.1"_s + r1, false, u"2012-06-01 05:28"_s},
                                   {2, u"M1.1"_s + r1, false, u"2012-06-01 07:40"_s}}));
    QVERIFY(replay(recorded_day(), 10, NotifyFrom::x).isEmpty());
    QVERIFY(replay(recorded_day(), 10, NotifyFrom::off).isEmpty());
}

void TestFlareNotifier::recorded_day_scaled_to_an_x_flare()
{
    // At a hundred times the flux the background is M5-M8 (R2) and the
    // flares are X1-X3.4 (R3, critical). The 04:21 M5.1 is still climbing
    // back into R2 when it reaches X1.1 at 05:28: one notification, replaced.
    const QString r2 = u" flare - R2 Moderate radio blackout"_s;
    const QString r3 = u" flare - R3 Strong radio blackout"_s;
    const QList<Heard> expected = {
        {1, u"M8.1"_s + r2, false, u"2012-06-01 00:00"_s}, {2, u"M5.0"_s + r2, false, u"2012-06-01 03:59"_s},
        {3, u"M5.1"_s + r2, false, u"2012-06-01 04:21"_s}, {3, u"X1.1"_s + r3, true, u"2012-06-01 05:28"_s},
        {4, u"X1.1"_s + r3, true, u"2012-06-01 07:40"_s},  {5, u"X1.0"_s + r3, true, u"2012-06-01 10:42"_s},
        {6, u"X1.1"_s + r3, true, u"2012-06-01 12:55"_s},  {7, u"X1.0"_s + r3, true, u"2012-06-01 13:20"_s},
        {8, u"X1.2"_s + r3, true, u"2012-06-01 17:05"_s},  {9, u"X1.0"_s + r3, true, u"2012-06-01 18:50"_s},
        {10, u"X1.0"_s + r3, true, u"2012-06-01 21:09"_s}, {11, u"X1.0"_s + r3, true, u"2012-06-01 22:25"_s},
    };
    const QList<FlareNotification> told = replay(recorded_day(), 100, NotifyFrom::m);
    QCOMPARE(heard(told), expected);
    // The 07:40 and 17:05 flares start with a strong rise, and say so.
    QVERIFY(told[4].body.contains(u"Phase: RISING (strong rise)"_s));
    QVERIFY(told[8].body.contains(u"Phase: RISING (strong rise)"_s));
    QVERIFY(!told[3].body.contains(u"strong"_s));
}

// Runs the tests on a core application without a display. The .moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFlareNotifier)
#include "tst_flarenotifier.moc"
