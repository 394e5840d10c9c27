// Which polls notify the desktop of a flare, with what, and which earlier
// notification each one replaces: decided without a bus, on made-up polls
// and on a recorded day replayed through the poll cycle.

#include "core/notify/balloonpacer.h"
#include "core/notify/flarenotifier.h"
#include "core/poll/pollcycle.h"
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
    // Starts at the clock's zero point. Nothing here moves on its own: a test that forgets to
    // advance it sees no time pass between polls, so the one-minute and ten-minute rules would not
    // be reached.
    Clock::time_point now{};
    // The returned callable holds a pointer to this object, not a copy of the time, so later
    // changes to now reach the notifier or pacer that was given it. The ManualClock must therefore
    // stay where it is and outlive them; the tests declare it first, so it is destroyed last.
    FlareNotifier::Clock function()
    {
        return [this] { return now; };
    }
};

// The default time is shared by the made-up polls, whatever their place on the manual clock. That
// is why the expected endings below say 08:55 unless a peak row brings a time of its own.
FluxReading reading(double flux, const char *time = "2026-08-12T08:55:00Z")
{
    FluxSample sample;
    // Dereferenced without a check, so the text passed in has to be a time tag that parses.
    sample.time = *parse_time_tag(std::string_view(time));
    sample.flux = flux;
    sample.satellite.number = 16;
    return FluxReading::from_sample(sample);
}

// The parts of a notification the climb and repeat tests compare. The body is left out, since it
// has a test of its own, and the action too, so a replacement shows only as a repeated key.
struct Told
{
    int key;
    QString summary;
    bool critical;

    friend bool operator==(const Told &, const Told &) = default;
};

// QtTest finds this by argument-dependent lookup and prints the differing elements with it when a
// list comparison fails. QTest::toString hands back a heap copy, which QtTest frees.
char *toString(const Told &told)
{
    return QTest::toString(u"{%1, %2, %3}"_s.arg(told.key).arg(told.summary).arg(told.critical ? u"critical"_s : u"normal"_s));
}

// Made-up polls: flux, phase, rate, seconds since the previous poll, and
// what the poll's peak row describes, if it wrote one.
struct Poll
{
    double flux;
    FlarePhase phase;
    std::optional<double> rate;
    // Relative to the poll before, and applied before the poll is made. With the default the first
    // poll happens at 10 s, not at 0.
    int after_sec = 10;
    // Null means that the poll wrote no peak row; peak_flux and peak_time are then ignored.
    const char *peak_class = nullptr;
    double peak_flux = 0.0;
    const char *peak_time = nullptr; // the peak sample's, when not the reading's
};

// Feeds the polls in order and keeps whatever the notifier answers, endings included. The clock
// must be the one the notifier was built with, or after_sec has no effect on its decisions.
QList<FlareNotification> asked(FlareNotifier &notifier, ManualClock &clock, const QList<Poll> &polls)
{
    QList<FlareNotification> asked;
    for (const Poll &poll : polls) {
        // The clock moves first, so the notifier sees the poll at its own time: a poll with 599 is
        // judged 599 s after the one before it.
        clock.now += std::chrono::seconds(poll.after_sec);
        std::optional<FlarePeak> peak;
        // Stays empty for a poll without a peak row. With a row but no peak_time, the peak's own
        // time is empty, and the expected texts then give the reading's time.
        if (poll.peak_class)
            peak = FlarePeak{FlareClass::parse(QString::fromLatin1(poll.peak_class)), poll.peak_flux,
                             poll.peak_time ? parse_time_tag(std::string_view(poll.peak_time)) : std::nullopt};
        if (const auto note =
                notifier.on_poll(reading(poll.flux), poll.phase, poll.rate, peak))
            asked.append(*note);
    }
    return asked;
}

// The notifications shown or changed; the endings are followed on their own.
QList<Told> run(FlareNotifier &notifier, ManualClock &clock, std::initializer_list<Poll> polls)
{
    QList<Told> told;
    for (const FlareNotification &note : asked(notifier, clock, polls)) {
        // Only endings are dropped here. A test that uses run() therefore says nothing about
        // whether or when a flare was ended.
        if (note.action != NotificationAction::ended)
            told.append(Told{note.key, note.summary, note.critical});
    }
    return told;
}

// "notify 1: M1.0 flare - R1 Minor radio blackout", "notify 2, closing 1: ...",
// "update 1: ...", "ended 1: M1.0 flare ended - peak 08:55 UTC, R1".
QString said(const FlareNotification &note)
{
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when an action is added. The notify case leaves the switch because its text depends on
    // closes.
    switch (note.action) {
    case NotificationAction::close:
        return u"close %1"_s.arg(note.key);
    case NotificationAction::ended:
        return u"ended %1: %2"_s.arg(note.key).arg(note.summary);
    case NotificationAction::update:
        return u"update %1: %2"_s.arg(note.key).arg(note.summary);
    case NotificationAction::notify:
        break;
    }
    // Zero stands for nothing to close, which works because the keys expected in these tests start
    // at 1.
    if (note.closes != 0)
        return u"notify %1, closing %2: %3"_s.arg(note.key).arg(note.closes).arg(note.summary);
    return u"notify %1: %2"_s.arg(note.key).arg(note.summary);
}

QStringList said(const QList<FlareNotification> &notes)
{
    QStringList lines;
    for (const FlareNotification &note : notes)
        lines << said(note);
    return lines;
}

// A step of the balloon pacer: at a second, offer a notify ('n'), update
// ('u'), ending ('e') or close ('c'), take the held balloon if due ('t'), or ask how long
// until it is due ('w').
struct PacerStep
{
    // Seconds from the start of the test, unlike Poll::after_sec, which counts from the previous
    // poll.
    int at_sec;
    char what;
    int key = 1;
    const char *summary = "";
};

// The recorded day, each flux scaled, as a 10 s poll sees it: six polls a
// minute, each with the feed up to that minute, the clock 10 s on per poll.
QList<FlareNotification> replay(const FluxSeries &recorded, double scale, NotifyFrom from)
{
    // A copy, because the scaling below changes every sample and the caller's series is const.
    FluxSeries day = recorded;
    for (FluxSample &sample : day)
        sample.flux *= scale;
    ManualClock clock;
    // No flare log is attached, so the replay leaves no rows on disk; the notifications come back
    // in the outcome of each run.
    PollCycle cycle(nullptr, {}, clock.function());
    // Set before the first poll, since the recording can notify at its very first minute: from C,
    // the expected list starts at 00:00.
    cycle.notifier().set_threshold(from);
    QList<FlareNotification> told;
    for (std::size_t minute = 0; minute < day.size(); ++minute) {
        // The feed as it stood at that minute, the minute's own sample included. At minute 0 it
        // holds one sample, so seen.back() below is valid from the first pass on.
        const FluxSeries seen(day.begin(), day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
        // The same fetch is run six times, as a poll faster than the feed would see it. Six steps
        // of 10 s make 60 s, so the manual clock keeps pace with the samples' one-minute spacing
        // and the notifier's time limits mean the same as on a live day.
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

// The data-driven tests pass QList<Poll> and QList<PacerStep> through QFETCH, which goes by the
// meta-type system. The macro specialises a Qt template, so it has to stay outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Poll)
Q_DECLARE_METATYPE(PacerStep)

class TestFlareNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void one_flare_is_one_notification_updated_as_it_climbs();
    // QtTest pairs a slot with its data by the _data suffix and runs the slot once per row.
    // Renaming one of the two without the other breaks the pairing.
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
    void from_first_word_to_the_end_data();
    void from_first_word_to_the_end();
    void the_peak_row_is_told_in_place();
    void drill_ends_as_its_peak_and_tells_its_end_data();
    void drill_ends_as_its_peak_and_tells_its_end();
    void one_balloon_a_minute_data();
    void one_balloon_a_minute();
};

// Nine polls give three notifications. 9.9e-06 is C9.9, below the default M; 1.0e-05 is the first
// word; 1.5e-05 and 2.0e-05 stay in R1 and add nothing. 5.0e-05 enters R2 and 1.2e-04 enters R3,
// each under key 1. The fall back through X1.1 and M9.0 tells nothing, because only a higher level
// is news.
void TestFlareNotifier::one_flare_is_one_notification_updated_as_it_climbs()
{
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    const QList<Told> told = run(notifier, clock,
                                 {{9.9e-06, FlarePhase::quiet, 1e-08},
                                  {1.0e-05, FlarePhase::quiet, 1e-08},
                                  {1.5e-05, FlarePhase::rising, 6e-08},
                                  {2.0e-05, FlarePhase::rising, 6e-08},
                                  {5.0e-05, FlarePhase::rising, 1e-07},
                                  {9.0e-05, FlarePhase::rising, 1e-07},
                                  {1.2e-04, FlarePhase::rising, 1e-07},
                                  {1.1e-04, FlarePhase::peak, -1e-09},
                                  {9.0e-05, FlarePhase::decay, -4e-08}});
    // The key stays 1 throughout, which is how the desktop is told to change one notification and
    // not stack three. Critical begins with R3.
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

    // What the climb in threshold() tells when everything is wanted. A higher threshold cuts
    // entries from the front: mid(1) drops the C2.0, mid(3) leaves the X1.0 alone.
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
    // The same climb is run for every row, from 5e-07, below C, to 1e-04. The last poll repeats
    // the X1.0 with a rate of zero, so a notifier that spoke again on an unchanged level would add
    // a line and fail.
    for (const Told &note : run(notifier, clock,
                                {{5e-07, FlarePhase::quiet, 0.0},
                                 {2e-06, FlarePhase::quiet, 1e-08},
                                 {1e-05, FlarePhase::quiet, 1e-08},
                                 {5e-05, FlarePhase::quiet, 1e-08},
                                 {1e-04, FlarePhase::quiet, 1e-08},
                                 {1e-04, FlarePhase::quiet, 0.0}}))
        told << note.summary;
    QCOMPARE(told, summaries);
}

void TestFlareNotifier::a_faded_flare_lets_the_next_one_notify_anew()
{
    // Ten minutes below M forget the M flare: the next M is a new one.
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // On the clock: M1.2 at 10 s, C4.0 at 70 s and again at 669 s, which is 599 s below M and one
    // second short. The M1.1 at 729 s is therefore still the first flare. The second dip runs from
    // 789 s to 1389 s, a full 600 s, so the M1.1 at 1449 s gets key 2.
    const QList<Told> told = run(notifier, clock,
                                 {{1.2e-05, FlarePhase::quiet, 1e-08},
                                  {4.0e-06, FlarePhase::decay, -4e-08, 60},
                                  {4.0e-06, FlarePhase::decay, -1e-08, 599},
                                  {1.1e-05, FlarePhase::quiet, 1e-08, 60},
                                  {4.0e-06, FlarePhase::decay, -4e-08, 60},
                                  {4.0e-06, FlarePhase::decay, -1e-08, 600},
                                  {1.1e-05, FlarePhase::quiet, 1e-08, 60}});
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
    // The first poll comes at 0 s and the later ones at 20, 59, 60, 61, 62 and 63 s. Each decay
    // poll between the rises is needed: it makes the next rise an onset and not a continued climb.
    // The 3e-07 rate makes that onset strong enough to be told.
    const QList<Told> told = run(notifier, clock,
                                 {{1.2e-05, FlarePhase::quiet, 1e-08, 0},
                                  {1.1e-05, FlarePhase::decay, -4e-08, 20},
                                  {3.0e-05, FlarePhase::rising, 3e-07, 39}, // 59 s after the first: replaces it
                                  {2.9e-05, FlarePhase::decay, -4e-08, 1},
                                  {4.0e-05, FlarePhase::rising, 3e-07, 1},  // 61 s: new
                                  {3.9e-05, FlarePhase::decay, -4e-08, 1},
                                  {4.5e-05, FlarePhase::rising, 3e-07, 1}}); // 2 s after the last new one
    QList<int> keys;
    for (const Told &note : told)
        keys << note.key;
    // The third key shows that a replacement does not restart the minute. M3.0 at 59 s takes over
    // key 1, yet M4.0 at 61 s gets key 2, because it is measured from the new notification at 0 s.
    // M4.5 at 63 s is 2 s after key 2 and takes that one over.
    QCOMPARE(keys, QList<int>({1, 1, 2, 2}));
    QCOMPARE(told.last().summary, u"M4.5 flare - R1 Minor radio blackout"_s);
}

void TestFlareNotifier::a_flux_wavering_at_the_band_edge_stays_one_flare()
{
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // The flux drops to C9.8 twice, each time for 300 s until the next M1.0. That is half of the
    // ten minutes that forget a flare, so each return to M1.0 belongs to the first one.
    const QList<Told> told = run(notifier, clock,
                                 {{1.0e-05, FlarePhase::quiet, 1e-08, 300},
                                  {9.8e-06, FlarePhase::quiet, -1e-08, 300},
                                  {1.0e-05, FlarePhase::quiet, 1e-08, 300},
                                  {9.8e-06, FlarePhase::decay, -4e-08, 300},
                                  {1.0e-05, FlarePhase::decay, 1e-08, 300}});
    QCOMPARE(told.size(), 1);
}

void TestFlareNotifier::a_strong_new_rise_notifies_and_a_gentle_one_does_not()
{
    // Within one long M-class stretch: a new rise from decay is a new flare;
    // it is told of only when it is strong.
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // The 300 s gaps keep the strong rise outside the one-minute window, so it gets key 2 and does
    // not take over key 1. The rate decides between the two onsets: 1e-07 is passed over and 3e-07
    // is told. The final M4.5 is just as steep, but follows a rising poll and stays in R1, so it
    // is silent.
    const QList<Told> told = run(notifier, clock,
                                 {{2.0e-05, FlarePhase::quiet, 1e-08},
                                  {1.9e-05, FlarePhase::decay, -4e-08, 300},
                                  {2.1e-05, FlarePhase::rising, 1e-07, 300},  // gentle
                                  {2.0e-05, FlarePhase::decay, -4e-08, 300},
                                  {3.9e-05, FlarePhase::rising, 3e-07, 300},  // strong
                                  {4.5e-05, FlarePhase::rising, 3e-07}});     // no longer an onset
    const QList<Told> expected = {
        {1, u"M2.0 flare - R1 Minor radio blackout"_s, false},
        {2, u"M3.9 flare - R1 Minor radio blackout"_s, false},
    };
    QCOMPARE(told, expected);
}

void TestFlareNotifier::body_has_flux_phase_time_and_the_absorbed_band()
{
    // No manual clock is needed, as a single poll has no earlier notification to be timed against.
    FlareNotifier notifier;
    const auto strong = notifier.on_poll(reading(5.2e-05), FlarePhase::rising, 4e-07);
    QVERIFY(strong);
    QCOMPARE(strong->summary, u"M5.2 flare - R2 Moderate radio blackout"_s);
    // The absorbed frequency fits 10 * log10(flux) + 65, rounded to the nearest MHz: for 5.2e-05
    // the logarithm is -4.284, which gives 22.16 and so 22. The rate of 4e-07 adds the strong rise
    // to the phase line.
    QCOMPARE(strong->body, u"Flux: 5.200e-05 W/m\u00b2\nPhase: RISING (strong rise)\nTime: 2026-08-12 08:55:00 UTC\n"
                           u"HF up to 22 MHz absorbed on the sunlit side"_s);
    QVERIFY(!strong->critical);

    // A second notifier, because a C-class flare is below the default threshold and would not be
    // told.
    FlareNotifier from_c;
    from_c.set_threshold(NotifyFrom::c);
    const auto c_flare = from_c.on_poll(reading(4.2e-06), FlarePhase::peak, 0.0);
    QVERIFY(c_flare);
    // Below M1 there is no R level, so the summary ends after the class. The body still has its
    // absorption line: 4.2e-06 gives 11.23, shown as 11 MHz.
    QCOMPARE(c_flare->summary, u"C4.2 flare"_s);
    QCOMPARE(c_flare->body, u"Flux: 4.200e-06 W/m\u00b2\nPhase: PEAK\nTime: 2026-08-12 08:55:00 UTC\n"
                            u"HF up to 11 MHz absorbed on the sunlit side"_s);
}

void TestFlareNotifier::a_flux_that_is_no_number_notifies_nothing()
{
    FlareNotifier notifier;
    QCOMPARE(notifier.on_poll(reading(std::numeric_limits<double>::quiet_NaN()), FlarePhase::quiet, std::nullopt),
             std::nullopt);
    QCOMPARE(notifier.on_poll(reading(std::numeric_limits<double>::infinity()), FlarePhase::quiet, std::nullopt),
             std::nullopt);
    // Asked of the same notifier on purpose: the two readings before it must leave no state behind
    // that silences a real M1.0. It also shows that a missing rate does not hold a notification
    // back.
    QVERIFY(notifier.on_poll(reading(1e-05), FlarePhase::quiet, std::nullopt));
}

void TestFlareNotifier::threshold_texts()
{
    QCOMPARE(notify_from_text(NotifyFrom::off), u"Off"_s);
    QCOMPARE(notify_from_text(NotifyFrom::c), u"C"_s);
    QCOMPARE(notify_from_text(NotifyFrom::m), u"M"_s);
    QCOMPARE(notify_from_text(NotifyFrom::x), u"X"_s);
    // Most tests here set no threshold and lean on this default; changing it would alter what they
    // expect to hear.
    QCOMPARE(FlareNotifier().threshold(), NotifyFrom::m);
}

// Only the series is kept. The replay builds its own fetch for every minute, so nothing else in
// the parsed feed would be used.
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
    // Date and minute as written in the body, and empty for an ending, whose body has no such
    // line.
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
    // The third body line reads "Time: 2026-08-12 08:55:00 UTC"; mid(6, 16) skips the label and
    // keeps "2026-08-12 08:55". An ending has only two body lines, so value(2) gives an empty
    // string where indexing would run out of range. Changing the body's line order breaks the
    // comparison of both recorded days.
    for (const FlareNotification &note : told)
        result.append({note.key, note.summary, note.critical, note.body.split(u'\n').value(2).mid(6, 16)});
    return result;
}

void TestFlareNotifier::recorded_day_scaled_to_an_m_flare()
{
    // The day's C1-C3 flares become M1-M3.4 at ten times the flux, on a C8
    // background. Each climbs into M after more than ten minutes below it:
    // nine flares, nine notifications, each new; none grows past R1. Each
    // peak row (the M2.4 of 17:10, the M1.8 of 19:40, the M3.4 of 22:41)
    // updates the flare's notification in place when it is written, with
    // the peak's own minute, and each flare's ending tells its highest.
    const QString r1 = u" flare - R1 Minor radio blackout"_s;
    // Where a key comes twice with the same text and minute, as 2 does at 07:40, the reading
    // already told was itself the peak and the peak row repeats it. Flare 4 has no ending because
    // flare 5 took its place before the return to quiet. Flare 5 ends with 13:22 though 13:20 was
    // told: the ending keeps the highest reading, told or not.
    const QList<Heard> expected = {
        {1, u"M1.0"_s + r1, false, u"2012-06-01 05:27"_s},
        {1, u"M2.2"_s + r1, false, u"2012-06-01 05:34"_s},
        {1, u"M2.2 flare ended - peak 05:34 UTC, R1"_s, false, {}},
        {2, u"M1.1"_s + r1, false, u"2012-06-01 07:40"_s},
        {2, u"M1.1"_s + r1, false, u"2012-06-01 07:40"_s},
        {2, u"M1.1 flare ended - peak 07:40 UTC, R1"_s, false, {}},
        {3, u"M1.0"_s + r1, false, u"2012-06-01 10:42"_s},
        {3, u"M1.1"_s + r1, false, u"2012-06-01 10:47"_s},
        {3, u"M1.1 flare ended - peak 10:47 UTC, R1"_s, false, {}},
        {4, u"M1.1"_s + r1, false, u"2012-06-01 12:55"_s},
        {4, u"M1.1"_s + r1, false, u"2012-06-01 12:59"_s},
        {5, u"M1.0"_s + r1, false, u"2012-06-01 13:20"_s},
        {5, u"M1.0 flare ended - peak 13:22 UTC, R1"_s, false, {}},
        {6, u"M1.2"_s + r1, false, u"2012-06-01 17:05"_s},
        {6, u"M2.4"_s + r1, false, u"2012-06-01 17:10"_s},
        {6, u"M2.4 flare ended - peak 17:10 UTC, R1"_s, false, {}},
        {7, u"M1.0"_s + r1, false, u"2012-06-01 18:50"_s},
        {7, u"M1.3"_s + r1, false, u"2012-06-01 18:52"_s},
        {7, u"M1.4"_s + r1, false, u"2012-06-01 19:12"_s},
        {7, u"M1.8"_s + r1, false, u"2012-06-01 19:40"_s},
        {7, u"M1.8 flare ended - peak 19:40 UTC, R1"_s, false, {}},
        {8, u"M1.0"_s + r1, false, u"2012-06-01 21:09"_s},
        {8, u"M1.0"_s + r1, false, u"2012-06-01 21:09"_s},
        {8, u"M1.0 flare ended - peak 21:09 UTC, R1"_s, false, {}},
        {9, u"M1.0"_s + r1, false, u"2012-06-01 22:25"_s},
        {9, u"M3.4"_s + r1, false, u"2012-06-01 22:41"_s},
        {9, u"M3.4 flare ended - peak 22:41 UTC, R1"_s, false, {}},
    };
    const QList<FlareNotification> told = replay(recorded_day(), 10, NotifyFrom::m);
    QCOMPARE(heard(told), expected);
    // The flux is under 1e-05 and still counts as M: 9.963 rounded to one decimal is 10.0, which
    // carries over into M1.0. The 9.9e-06 of the first test stays C9.9 and is not told.
    QCOMPARE(told.first().body, u"Flux: 9.963e-06 W/m\u00b2\nPhase: RISING\nTime: 2012-06-01 05:27:00 UTC\n"
                                u"HF up to 15 MHz absorbed on the sunlit side"_s);

    // From C, the C8 background of the whole day is one flare that reaches
    // M: its notification is replaced, not joined by a new one.
    const QList<Heard> from_c = heard(replay(recorded_day(), 10, NotifyFrom::c)).mid(0, 3);
    // All three share key 1, as the C8.1 told at midnight never fades below C before the flare
    // climbs out of it. Only the first three entries are compared.
    QCOMPARE(from_c, QList<Heard>({{1, u"C8.1 flare"_s, false, u"2012-06-01 00:00"_s},
                                   {1, u"M1.0"_s + r1, false, u"2012-06-01 05:27"_s},
                                   {1, u"M2.2"_s + r1, false, u"2012-06-01 05:34"_s}}));
    // The highest flux of the scaled day is the M3.4, so nothing reaches X and the whole replay
    // stays silent.
    QVERIFY(replay(recorded_day(), 10, NotifyFrom::x).isEmpty());
    QVERIFY(replay(recorded_day(), 10, NotifyFrom::off).isEmpty());
}

void TestFlareNotifier::recorded_day_scaled_to_an_x_flare()
{
    // At a hundred times the flux the background is M5-M8 (R2) and the
    // flares are X1-X3.4 (R3, critical). The 04:21 M5.1 is still climbing
    // back into R2 when it reaches X1.1 at 05:28: one notification, replaced.
    // Each peak row at or above the height told updates it in place (the
    // X2.2 at 05:34, the day's X3.4 at 22:41); a lower later peak of the
    // same flare takes nothing back.
    const QString r2 = u" flare - R2 Moderate radio blackout"_s;
    const QString r3 = u" flare - R3 Strong radio blackout"_s;
    // The background crosses M5 on its own here, so keys 1 to 3 are told before the first X flare.
    // The five updates of key 3 between 04:24 and 04:53 stay within R2; each carries a later
    // minute and a higher class. Keys 2 and 7 have no ending, since the next flare closes them.
    const QList<Heard> expected = {
        {1, u"M8.1"_s + r2, false, u"2012-06-01 00:00"_s},
        {1, u"M8.1 flare ended - peak 00:00 UTC, R2"_s, false, {}},
        {2, u"M5.0"_s + r2, false, u"2012-06-01 03:56"_s},
        {3, u"M5.0"_s + r2, false, u"2012-06-01 04:20"_s},
        {3, u"M6.4"_s + r2, false, u"2012-06-01 04:24"_s},
        {3, u"M6.8"_s + r2, false, u"2012-06-01 04:35"_s},
        {3, u"M7.3"_s + r2, false, u"2012-06-01 04:47"_s},
        {3, u"M7.6"_s + r2, false, u"2012-06-01 04:50"_s},
        {3, u"M8.1"_s + r2, false, u"2012-06-01 04:53"_s},
        {3, u"M8.1 flare ended - peak 04:53 UTC, R2"_s, false, {}},
        {4, u"X1.0"_s + r3, true, u"2012-06-01 05:27"_s},
        {4, u"X2.2"_s + r3, true, u"2012-06-01 05:34"_s},
        {4, u"X2.2 flare ended - peak 05:34 UTC, R3"_s, false, {}},
        {5, u"X1.1"_s + r3, true, u"2012-06-01 07:40"_s},
        {5, u"X1.1"_s + r3, true, u"2012-06-01 07:40"_s},
        {5, u"X1.1 flare ended - peak 07:40 UTC, R3"_s, false, {}},
        {6, u"X1.0"_s + r3, true, u"2012-06-01 10:42"_s},
        {6, u"X1.1"_s + r3, true, u"2012-06-01 10:47"_s},
        {6, u"X1.1 flare ended - peak 10:47 UTC, R3"_s, false, {}},
        {7, u"X1.1"_s + r3, true, u"2012-06-01 12:55"_s},
        {7, u"X1.1"_s + r3, true, u"2012-06-01 12:59"_s},
        {8, u"X1.0"_s + r3, true, u"2012-06-01 13:20"_s},
        {8, u"X1.0"_s + r3, true, u"2012-06-01 13:22"_s},
        {8, u"X1.0 flare ended - peak 13:22 UTC, R3"_s, false, {}},
        {9, u"X1.2"_s + r3, true, u"2012-06-01 17:05"_s},
        {9, u"X2.4"_s + r3, true, u"2012-06-01 17:10"_s},
        {9, u"X2.4 flare ended - peak 17:10 UTC, R3"_s, false, {}},
        {10, u"X1.0"_s + r3, true, u"2012-06-01 18:50"_s},
        {10, u"X1.3"_s + r3, true, u"2012-06-01 18:52"_s},
        {10, u"X1.3 flare ended - peak 18:52 UTC, R3"_s, false, {}},
        {11, u"X1.0"_s + r3, true, u"2012-06-01 21:09"_s},
        {11, u"X1.0"_s + r3, true, u"2012-06-01 21:09"_s},
        {11, u"X1.0 flare ended - peak 21:09 UTC, R3"_s, false, {}},
        {12, u"X1.0"_s + r3, true, u"2012-06-01 22:25"_s},
        {12, u"X3.4"_s + r3, true, u"2012-06-01 22:41"_s},
        {12, u"X3.4 flare ended - peak 22:41 UTC, R3"_s, false, {}},
    };
    const QList<FlareNotification> told = replay(recorded_day(), 100, NotifyFrom::m);
    // A mismatch returns from the test at once, so the fixed indices below are reached only when
    // the list has its expected length and order.
    QCOMPARE(heard(told), expected);
    // The 07:40 and 17:05 flares start with a strong rise, and say so.
    QVERIFY(told[13].body.contains(u"Phase: RISING (strong rise)"_s));
    // Entry 24 is the X1.2 of 17:05 and entry 13 the X1.1 of 07:40. An entry added to or removed
    // from the expected list before them shifts both numbers.
    QVERIFY(told[24].body.contains(u"Phase: RISING (strong rise)"_s));
    // Entry 8 is the M8.1 of 04:53, the last step of a slow climb, and serves as the
    // counterexample.
    QVERIFY(!told[8].body.contains(u"strong"_s));
    // Every new one closes the one before, unless a return to quiet ended it.
    for (qsizetype i = 1; i < told.size(); ++i) {
        const FlareNotification &note = told[i];
        if (note.action == NotificationAction::notify) {
            const bool ended_before = told[i - 1].action == NotificationAction::ended;
            // Keys go up by one, so the notification still on show is key - 1. Key 3 follows key
            // 2's own notification and closes 2; key 2 follows the ending of key 1 and closes
            // nothing, hence 0. The loop starts at 1 because the first entry has no predecessor.
            QCOMPARE(note.closes, ended_before ? 0 : note.key - 1);
        }
    }
}

void TestFlareNotifier::from_first_word_to_the_end_data()
{
    QTest::addColumn<QList<Poll>>("polls");
    QTest::addColumn<QStringList>("expected");

    const QString r1 = u" flare - R1 Minor radio blackout"_s;
    const QString r3 = u" flare - R3 Strong radio blackout"_s;
    // The drill as a 10 s poll sees it: X1.0 while rising, X2.3 at the top
    // (the same letter and level: nothing new), the peak row written once the
    // flux has fallen to X1.2, then the decay and the return to quiet.
    QTest::newRow("drill: X1.0 rising, the peak row's X2.3, quiet")
        << QList<Poll>{{1.04e-04, FlarePhase::rising, 9e-07},  {2.30e-04, FlarePhase::rising, 2e-06},
                       {1.65e-04, FlarePhase::rising, -1e-06}, {1.18e-04, FlarePhase::peak, -8e-07, 10, "X2.3", 2.3e-04},
                       {6.0e-05, FlarePhase::decay, -4e-07},   {8.0e-06, FlarePhase::decay, -4e-08},
                       {5.0e-06, FlarePhase::quiet, 0.0},      {5.0e-06, FlarePhase::quiet, 0.0}}
        << QStringList{u"notify 1: X1.0"_s + r3, u"update 1: X2.3"_s + r3,
                       u"ended 1: X2.3 flare ended - peak 08:55 UTC, R3"_s};
    // The M1.5 is never told, being still R1, but the ending gives it as the peak. There is no
    // peak row here, so the highest reading stands in for it. The second quiet poll checks that a
    // flare is ended once only.
    QTest::newRow("quiet after a notified flare ends it, with the highest reading since")
        << QList<Poll>{{1.2e-05, FlarePhase::rising, 1e-07},
                       {1.5e-05, FlarePhase::peak, 0.0},
                       {1.3e-05, FlarePhase::decay, -4e-08},
                       {8.0e-06, FlarePhase::quiet, 0.0},
                       {8.0e-06, FlarePhase::quiet, 0.0}}
        << QStringList{u"notify 1: M1.2"_s + r1, u"ended 1: M1.5 flare ended - peak 08:55 UTC, R1"_s};
    // The phases run through a whole flare, but C4 to C5 is below the default M. An ending without
    // an earlier notification would refer to something the desktop never showed.
    QTest::newRow("a flare below the user's class neither notifies nor ends")
        << QList<Poll>{{4e-06, FlarePhase::rising, 1e-07},
                       {5e-06, FlarePhase::peak, 0.0},
                       {4e-06, FlarePhase::decay, -4e-08},
                       {3e-06, FlarePhase::quiet, 0.0}}
        << QStringList();
    // Going from quiet to quiet ends nothing, even with a notification on show. The ending comes
    // with the step from decay to quiet, and names the M2.1 reached in between.
    QTest::newRow("told in a quiet stretch, ended when a flare there ends")
        << QList<Poll>{{2.0e-05, FlarePhase::quiet, 0.0},
                       {2.0e-05, FlarePhase::quiet, 0.0},
                       {2.1e-05, FlarePhase::rising, 1e-07},
                       {1.9e-05, FlarePhase::decay, -4e-08},
                       {1.8e-05, FlarePhase::quiet, 0.0}}
        << QStringList{u"notify 1: M2.0"_s + r1, u"ended 1: M2.1 flare ended - peak 08:55 UTC, R1"_s};
    // The strong rise comes 600 s after the first notification, so it gets a key of its own and
    // closes the old one. Flare 1 has no ending line: being closed by its successor is its end.
    QTest::newRow("a new flare closes the one still shown")
        << QList<Poll>{{2.0e-05, FlarePhase::quiet, 1e-08},
                       {1.9e-05, FlarePhase::decay, -4e-08, 300},
                       {3.9e-05, FlarePhase::rising, 3e-07, 300},
                       {3.5e-05, FlarePhase::decay, -4e-08},
                       {3.0e-05, FlarePhase::quiet, 0.0}}
        << QStringList{u"notify 1: M2.0"_s + r1, u"notify 2, closing 1: M3.9"_s + r1,
                       u"ended 2: M3.9 flare ended - peak 08:55 UTC, R1"_s};
    // The M5.5 comes only 30 s after the first notification, inside the minute in which a second
    // flare would take over the first one's key. The ending in between settles that: the next
    // flare starts afresh with key 2 and closes nothing.
    QTest::newRow("after the ending, the next flare is a new notification")
        << QList<Poll>{{1.2e-05, FlarePhase::rising, 1e-07},
                       {1.0e-05, FlarePhase::decay, -4e-08},
                       {9.0e-06, FlarePhase::quiet, 0.0},
                       {5.5e-05, FlarePhase::rising, 1e-07}}
        << QStringList{u"notify 1: M1.2"_s + r1, u"ended 1: M1.2 flare ended - peak 08:55 UTC, R1"_s,
                       u"notify 2: M5.5 flare - R2 Moderate radio blackout"_s};
    // Both readings are C class, so the peak row is what first reaches M. It then opens the
    // notification, as a notify and not an update.
    QTest::newRow("a peak row above every reading seen")
        << QList<Poll>{{9.0e-06, FlarePhase::rising, 1e-07}, {8.5e-06, FlarePhase::peak, -1e-08, 10, "M1.2", 1.2e-05}}
        << QStringList{u"notify 1: M1.2"_s + r1};
}

void TestFlareNotifier::from_first_word_to_the_end()
{
    QFETCH(QList<Poll>, polls);
    QFETCH(QStringList, expected);

    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // A fresh clock and notifier for every row, so keys start at 1 and no flare carries over.
    // Comparing the sentences of said() checks action, key, closed key and summary together, and a
    // failure can be read as it stands.
    QCOMPARE(said(asked(notifier, clock, polls)), expected);
}

void TestFlareNotifier::the_peak_row_is_told_in_place()
{
    ManualClock clock;
    FlareNotifier notifier(clock.function());
    // The peak row is written two minutes after the peak: the notification
    // tells the peak's time, and so does the ending.
    const QList<FlareNotification> told =
        asked(notifier, clock,
              {{1.04e-04, FlarePhase::rising, 9e-07},
               {1.18e-04, FlarePhase::peak, -8e-07, 10, "X2.3", 2.3e-04, "2026-08-12T08:53:00Z"},
               {5.0e-06, FlarePhase::quiet, 0.0}});
    // Checked before anything is indexed, as the lines below use entries 0 to 2.
    QCOMPARE(told.size(), 3);
    const FlareNotification &peak = told[1];
    QCOMPARE(peak.action, NotificationAction::update);
    QCOMPARE(peak.key, told[0].key);
    QCOMPARE(peak.summary, u"X2.3 flare - R3 Strong radio blackout"_s);
    // Flux, class and time are those of the peak row and not of the poll that delivered it, which
    // read 1.18e-04 at 08:55. For 2.3e-04 the absorbed band works out at 28.6, rounded up to 29
    // MHz.
    QCOMPARE(peak.body, u"Flux: 2.300e-04 W/m\u00b2\nPhase: PEAK\nTime: 2026-08-12 08:53:00 UTC\n"
                        u"HF up to 29 MHz absorbed on the sunlit side"_s);
    QVERIFY(peak.critical);
    const FlareNotification &end = told[2];
    QCOMPARE(end.action, NotificationAction::ended);
    QCOMPARE(end.key, told[0].key);
    QCOMPARE(end.summary, u"X2.3 flare ended - peak 08:53 UTC, R3"_s);
    QCOMPARE(end.body, u"Peak flux: 2.300e-04 W/m\u00b2\nPeak time: 2026-08-12 08:53:00 UTC"_s);
    // The ending is of normal urgency even after an R3 flare: the news is that it is over.
    QVERIFY(!end.critical);
}

void TestFlareNotifier::drill_ends_as_its_peak_and_tells_its_end_data()
{
    // The outcome must not depend on how often the feed is polled, so both rows share the same
    // expectations.
    QTest::addColumn<int>("polls_per_minute");
    QTest::newRow("10 s polls") << 6;
    QTest::newRow("one poll a minute") << 1;
}

void TestFlareNotifier::drill_ends_as_its_peak_and_tells_its_end()
{
    // The drill's one flare through the poll cycle: one notification, which
    // tells the X2.3 of its peak row with the peak's minute, and the
    // flare's end in its place.
    QFETCH(int, polls_per_minute);
    const FluxSeries drill =
        parse_flux_feed(read_fixture(source_file(u"resources/replays/x-class-drill.json"_s))).series;
    // An empty series would let the loop pass without a single poll, and the checks after it would
    // then fail for a misleading reason.
    QVERIFY(!drill.empty());
    ManualClock clock;
    PollCycle cycle(nullptr, {}, clock.function());
    QList<FlareNotification> told;
    QString ended_at;
    for (std::size_t minute = 0; minute < drill.size(); ++minute) {
        const FluxSeries seen(drill.begin(), drill.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
        for (int poll = 0; poll < polls_per_minute; ++poll) {
            // Whole-number division, so the count has to divide 60: 6 gives steps of 10 s and 1
            // gives 60 s. Otherwise the manual clock would fall behind the feed.
            clock.now += std::chrono::seconds(60 / polls_per_minute);
            const PollOutcome outcome = cycle.run(fetch);
            if (!outcome.notification)
                continue;
            told.append(*outcome.notification);
            // Checked at each notification, so that a second key fails at the poll that produced
            // it.
            QCOMPARE(outcome.notification->key, 1);
            if (outcome.notification->action == NotificationAction::ended)
                ended_at = fetch->reading.time;
        }
    }
    const QStringList lines = said(told);
    // The first word, the peak row's update and the ending are the least there can be. The check
    // also covers the access to the first and the last two entries below.
    QVERIFY2(told.size() >= 3, qPrintable(lines.join(u'\n')));
    // The first 11 characters end with the class letter, so the exact class of the first
    // notification is left open.
    QCOMPARE(lines.first().left(11), u"notify 1: M"_s);
    QCOMPARE(lines.mid(lines.size() - 2),
             QStringList({u"update 1: X2.3 flare - R3 Strong radio blackout"_s,
                          u"ended 1: X2.3 flare ended - peak 01:14 UTC, R3"_s}));
    QVERIFY2(told[told.size() - 2].body.contains(u"Time: 2026-01-01 01:14:00 UTC"_s),
             qPrintable(told[told.size() - 2].body));
    // The word occurs only in the lines said() writes for the notify action, so this counts the
    // notifications that popped up anew.
    QCOMPARE(said(told).filter(u"notify"_s).size(), 1);
    QVERIFY(told[told.size() - 2].critical);
    // Ended with the return to quiet, after the decay.
    QCOMPARE(cycle.state()._phase, FlarePhase::quiet);
    // Both are ISO times of the same form, so comparing them as text orders them by time. Were no
    // ending seen, ended_at would be empty, sort first and fail here.
    QVERIFY2(ended_at > u"2026-01-01T01:16:00Z"_s, qPrintable(ended_at));
}

void TestFlareNotifier::one_balloon_a_minute_data()
{
    QTest::addColumn<QList<PacerStep>>("steps");
    QTest::addColumn<QStringList>("shown");

    // M5.0 is held at 10 s and overwritten by X1.0 at 30 s, so it is not shown at all. At 20 s the
    // held balloon has 40 s to wait. 59 s is too early and 60 s is due; showing it starts a new
    // minute, which holds X2.3 until 120 s. At 121 s nothing is left to take.
    QTest::newRow("updates within the minute fold into the next")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"},
                            {10, 'u', 1, "M5.0"},
                            {20, 'w'},
                            {30, 'u', 1, "X1.0"},
                            {59, 't'},
                            {60, 't'},
                            {70, 'u', 1, "X2.3"},
                            {119, 't'},
                            {120, 't'},
                            {121, 't'}}
        << QStringList{u"0 M1.0"_s, u"20 due in 40 s"_s, u"60 X1.0"_s, u"120 X2.3"_s};
    // Exactly 60 s is long enough, so the update goes out from the offer itself. Asking at 61 s
    // adds no line, because nothing is held.
    QTest::newRow("a minute after the last one, at once")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"}, {60, 'u', 1, "X1.0"}, {61, 'w'}, {200, 'n', 2, "M2.0"}}
        << QStringList{u"0 M1.0"_s, u"60 X1.0"_s, u"200 M2.0"_s};
    QTest::newRow("a new flare within the minute waits too")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"}, {30, 'n', 2, "M3.9"}, {60, 't'}}
        << QStringList{u"0 M1.0"_s, u"60 M3.9"_s};
    // The M5.0 would have been due at 60 s. Its flare was closed at 20 s, so the take finds
    // nothing, and the M1.0 shown earlier remains the only line.
    QTest::newRow("a close drops its flare's held balloon")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"}, {10, 'u', 1, "M5.0"}, {20, 'c', 1}, {60, 't'}}
        << QStringList{u"0 M1.0"_s};
    QTest::newRow("a flare's ending is a balloon too, paced")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"}, {30, 'e', 1, "M1.0 ended"}, {60, 't'}}
        << QStringList{u"0 M1.0"_s, u"60 M1.0 ended"_s};
    // The held balloon belongs to key 2, so closing key 1 leaves it in place. A pacer that dropped
    // it on any close would lose the M3.9.
    QTest::newRow("another flare's close keeps it")
        << QList<PacerStep>{{0, 'n', 1, "M1.0"}, {10, 'n', 2, "M3.9"}, {20, 'c', 1}, {60, 't'}}
        << QStringList{u"0 M1.0"_s, u"60 M3.9"_s};
}

void TestFlareNotifier::one_balloon_a_minute()
{
    QFETCH(QList<PacerStep>, steps);
    QFETCH(QStringList, shown);

    ManualClock clock;
    BalloonPacer pacer(clock.function());
    QStringList seen;
    for (const PacerStep &step : steps) {
        // Set outright and not added up, so the steps have to be listed in rising order for the
        // clock not to run backwards.
        clock.now = Clock::time_point{} + std::chrono::seconds(step.at_sec);
        const QString at = QString::number(step.at_sec);
        std::optional<FlareNotification> balloon;
        if (step.what == 't') {
            balloon = pacer.take_due();
        } else if (step.what == 'w') {
            // Empty while no balloon is held, in which case the step leaves no line.
            if (const auto wait = pacer.due_in())
                seen << at + u" due in %1 s"_s.arg(
                                 std::chrono::duration_cast<std::chrono::seconds>(*wait).count());
        } else {
            FlareNotification note;
            note.key = step.key;
            note.summary = QString::fromLatin1(step.summary);
            // Letters other than n, u and e end up as a close; t and w have been dealt with above.
            note.action = step.what == 'n'   ? NotificationAction::notify
                          : step.what == 'u' ? NotificationAction::update
                          : step.what == 'e' ? NotificationAction::ended
                                             : NotificationAction::close;
            // Gives the balloon back when it may be shown at once, and nothing when it is held,
            // dropped or only a close.
            balloon = pacer.offer(note);
        }
        // The line carries the time of showing, not of the offer: X1.0 is offered at 30 s and
        // appears as "60 X1.0".
        if (balloon)
            seen << at + u" "_s + balloon->summary;
    }
    QCOMPARE(seen, shown);
}

// Runs on a core application without a GUI, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFlareNotifier)
#include "tst_flarenotifier.moc"
