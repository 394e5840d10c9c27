// Which satellite a poll reads, driven with the recorded real day of GOES-15
// as the primary and the same day as a secondary satellite sees it (a few
// per cent brighter), both made by the feed simulation: an eclipse across a
// flare, a frozen primary, both satellites blind, a single floor sample.

#include "core/flare/flareclass.h"
#include "core/poll/pollcycle.h"
#include "core/poll/satellitefailover.h"
#include "core/poll/satellitetext.h"
#include "feeds/fluxfeed.h"
#include "log/flarelog.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/satellitepair.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

constexpr int POLLS_PER_MINUTE = 6;
constexpr auto POLL_INTERVAL = 10s;
const QString LOGGED_AT = u"2012-06-02 00:00:00"_s;
// Minutes since the epoch of 2012-06-01 00:00 UTC, the recording's first minute.
constexpr std::int64_t DAY_START = 22'308'480;
// The day's flare at 05:28-05:55 (C2.2 as recorded; X2.2 once scaled by 100).
constexpr int ECLIPSE_FIRST = 5 * 60 + 20;
constexpr int ECLIPSE_LAST = 5 * 60 + 50;

QByteArray recorded_day()
{
    return read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s));
}

// The whole recording parsed once, scaled so that its C flares become X
// flares whose rises clear the rise threshold.
FluxSeries series_of(const QByteArray &recording, double scale = 100.0)
{
    FluxSeries series = parse_flux_feed(recording).series;
    for (FluxSample &sample : series)
        sample.flux *= scale;
    return series;
}

// The feed at minute `minute` of the day: every sample up to it.
std::shared_ptr<const FluxFetch> feed_at(const FluxSeries &day, int minute)
{
    // A minute before the first, or no series at all, is a fetch that failed.
    if (day.empty() || minute < 0)
        return std::make_shared<const FluxFetch>();
    const FluxSeries seen(day.begin(), day.begin() + std::min<std::ptrdiff_t>(minute + 1, std::ptrdiff_t(day.size())));
    return std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
}

struct Poll
{
    int minute;
    SatelliteChoice choice;
    PollOutcome outcome;
    bool fetched_secondary;
};

struct Run
{
    std::vector<Poll> polls; // the first poll of each minute
    std::vector<PollOutcome> all;
    FlareLogRows rows;
    int secondary_fetches = 0;

    const Poll &at(int minute) const
    {
        return *std::find_if(polls.begin(), polls.end(), [minute](const Poll &poll) { return poll.minute == minute; });
    }
};

// Which minute of its feed the primary serves at a minute and poll (0-5):
// a frozen feed stays on one, -1 is a fetch that failed.
using PrimaryMinute = std::function<int(int minute, int poll)>;

// Polls both feeds every 10 s from minute `from` to `to`, the secondary only
// when the fail-over asks for it.
Run run(const FluxSeries &primary, const FluxSeries &secondary, int from, int to, const QString &log_path,
        const PrimaryMinute &primary_minute = [](int minute, int) { return minute; })
{
    FlareLog log(log_path, [] { return QDateTime::fromString(LOGGED_AT, u"yyyy-MM-dd HH:mm:ss"_s); });
    PollCycle cycle(&log);
    SatelliteFailover failover;
    SatelliteFailover::Instant now{};
    Run result;
    for (int minute = from; minute <= to; ++minute) {
        const auto secondary_fetch = feed_at(secondary, minute);
        for (int poll = 0; poll < POLLS_PER_MINUTE; ++poll, now += POLL_INTERVAL) {
            const auto primary_fetch = feed_at(primary, primary_minute(minute, poll));
            const bool wanted = failover.needs_secondary(primary_fetch, now);
            result.secondary_fetches += wanted ? 1 : 0;
            const SatelliteChoice choice = failover.choose(primary_fetch, wanted ? secondary_fetch : nullptr, now);
            PollOutcome outcome = cycle.run(choice);
            result.all.push_back(outcome);
            if (poll == 0)
                result.polls.push_back({minute, choice, std::move(outcome), wanted});
        }
    }
    result.rows = log.read_rows().to_list();
    return result;
}

FlareLogRows rows_between(const FlareLogRows &rows, const QString &from, const QString &to)
{
    FlareLogRows stretch;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(stretch), [&](const FlareLogRow &row) {
        return row.event_time >= from && row.event_time <= to;
    });
    return stretch;
}

QString tag(int minute)
{
    return u"2012-06-01T%1:%2:00Z"_s.arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
}

bool any_row_of_nothing(const FlareLogRows &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const FlareLogRow &row) {
        return row.flare_class == u"A0.0"_s || row.flux == u"0.000e+00"_s;
    });
}

} // namespace

class TestSatelliteFailover final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void an_eclipse_across_a_flare_reads_the_secondary();
    void the_primary_failing_reads_the_secondary();
    void a_frozen_primary_reads_the_secondary_after_five_minutes();
    void an_old_day_replayed_is_not_frozen();
    void both_blind_show_the_outage_display_and_write_nothing();
    void a_single_floor_sample_is_no_flux();
    void a_primary_failing_every_other_poll_is_left_once();
    void an_eclipse_from_the_peak_logs_the_secondary_peak();
    void usable_run_data();
    void usable_run();

private:
    QByteArray m_recording;
    FluxSeries m_primary;
    FluxSeries m_secondary;
    QTemporaryDir m_dir;
};

void TestSatelliteFailover::initTestCase()
{
    m_recording = recorded_day();
    m_primary = series_of(m_recording);
    m_secondary = series_of(feedsim::secondary_recording(m_recording, {14, 1.04}));
    QCOMPARE(m_primary.size(), std::size_t(1440));
    QCOMPARE(m_secondary.size(), std::size_t(1440));
    QCOMPARE(m_secondary[0].satellite.to_text(), u"14"_s);
}

void TestSatelliteFailover::an_eclipse_across_a_flare_reads_the_secondary()
{
    // The primary sees zeros from 05:20 to 05:50, across the whole rise and
    // peak of the day's 05:34 flare (X2.2 once scaled).
    const FluxSeries eclipsed = series_of(feedsim::eclipsed_recording(
        m_recording, DAY_START + ECLIPSE_FIRST, DAY_START + ECLIPSE_LAST));
    const Run day = run(eclipsed, m_secondary, 4 * 60, 7 * 60, m_dir.filePath(u"eclipse.csv"_s));

    // Nothing the Sun did not do: no A0.0 row, no zero flux.
    QVERIFY(!day.rows.isEmpty());
    QVERIFY(!any_row_of_nothing(day.rows));
    // A normal morning fetches the secondary not once.
    QCOMPARE(day.at(ECLIPSE_FIRST - 1).choice.role, FeedRole::primary);
    QVERIFY(std::none_of(day.polls.begin(), day.polls.end(),
                         [](const Poll &poll) { return poll.minute < ECLIPSE_FIRST && poll.fetched_secondary; }));

    // In eclipse the poll reads GOES-14, says so and why.
    const Poll &mid = day.at(5 * 60 + 30);
    QCOMPARE(mid.choice.role, FeedRole::secondary);
    QCOMPARE(mid.choice.cause, FailoverCause::primary_blind);
    QCOMPARE(mid.outcome.reading->satellite, u"Satellite: GOES-14 (secondary)"_s);
    QVERIFY(mid.outcome.satellite_tip.contains(u"eclipse"_s));

    // The flare's rows all come from the secondary: its class changes up
    // to X, its peak and its decay; the rise shows as the phase.
    const FlareLogRows flare = rows_between(day.rows, tag(ECLIPSE_FIRST), tag(ECLIPSE_LAST));
    QVERIFY(!flare.isEmpty());
    for (const FlareLogRow &row : flare)
        QCOMPARE(row.sat, u"GOES-14"_s);
    const auto noted = [&flare](const QString &prefix) {
        return std::any_of(flare.begin(), flare.end(), [&](const FlareLogRow &row) { return row.note.startsWith(prefix); });
    };
    QCOMPARE(mid.outcome.phase->text, u"Phase: RISING"_s);
    QVERIFY(noted(u"peak:X"_s));
    QVERIFY(noted(u"decay:"_s));
    // Its highest class is the secondary's: 2.187e-06 × 1.04 × 100 is X2.3.
    QVERIFY(std::any_of(flare.begin(), flare.end(), [](const FlareLogRow &row) {
        return row.flare_class == u"X2.3"_s && row.note == u"class_change"_s;
    }));
    // The X-class window popped up for the secondary's class.
    const bool alerted = std::any_of(day.all.begin(), day.all.end(), [](const PollOutcome &outcome) {
        return outcome.x_alert && outcome.x_alert->call == XAlertCall::ShowAlert;
    });
    QVERIFY(alerted);

    // Back on the primary after five usable minutes (05:51 to 05:55).
    QCOMPARE(day.at(ECLIPSE_LAST + 4).choice.role, FeedRole::secondary);
    QCOMPARE(day.at(ECLIPSE_LAST + 4).choice.cause, FailoverCause::primary_settling);
    QCOMPARE(day.at(ECLIPSE_LAST + 5).choice.role, FeedRole::primary);
    QCOMPARE(day.at(ECLIPSE_LAST + 5).outcome.reading->satellite, u"Satellite: GOES-15"_s);
    QVERIFY(day.at(ECLIPSE_LAST + 5).outcome.satellite_tip.isEmpty());
    // And stays there: no more secondary fetches.
    QVERIFY(std::none_of(day.polls.begin(), day.polls.end(),
                         [](const Poll &poll) { return poll.minute > ECLIPSE_LAST + 5 && poll.fetched_secondary; }));

    // The graph keeps the flare: the eclipse's minutes are the secondary's
    // samples, the rest the primary's, one a minute in time order.
    const FluxSeries &drawn = *day.all.back().graph->series;
    QCOMPARE(drawn.size(), std::size_t(7 * 60 + 1));
    for (std::size_t minute = 0; minute < drawn.size(); ++minute) {
        const FluxSample &sample = drawn[minute];
        const bool eclipsed = int(minute) >= ECLIPSE_FIRST && int(minute) <= ECLIPSE_LAST;
        QCOMPARE(sample.time_tag(), tag(int(minute)));
        QVERIFY2(is_usable_flux(sample.flux), qPrintable(sample.time_tag()));
        QCOMPARE(sample.satellite.to_text(), eclipsed ? u"14"_s : u"15"_s);
    }
    // What the graph draws at the peak is the secondary's X2.3.
    const auto top = std::max_element(drawn.begin(), drawn.end(),
                                      [](const FluxSample &a, const FluxSample &b) { return a.flux < b.flux; });
    QCOMPARE(flux_to_class(top->flux), u"X2.3"_s);
}

void TestSatelliteFailover::the_primary_failing_reads_the_secondary()
{
    // A primary that does not answer from 05:20 to 05:50 (an empty fetch is
    // what the client gives for an error status) across the flare.
    const auto failing = [](int minute, int) { return minute >= ECLIPSE_FIRST && minute <= ECLIPSE_LAST ? -1 : minute; };
    const Run day = run(m_primary, m_secondary, 5 * 60, 6 * 60, m_dir.filePath(u"failing.csv"_s), failing);
    const Poll &mid = day.at(5 * 60 + 30);
    QCOMPARE(mid.choice.role, FeedRole::secondary);
    QCOMPARE(mid.choice.cause, FailoverCause::primary_failed);
    QVERIFY(mid.outcome.satellite_tip.contains(u"not answering"_s));
    for (const FlareLogRow &row : rows_between(day.rows, tag(ECLIPSE_FIRST), tag(ECLIPSE_LAST)))
        QCOMPARE(row.sat, u"GOES-14"_s);
    QCOMPARE(day.at(ECLIPSE_LAST + 5).choice.role, FeedRole::primary);
}

void TestSatelliteFailover::a_frozen_primary_reads_the_secondary_after_five_minutes()
{
    // From 05:00 on the primary serves its 05:00 minute again and again.
    const int frozen_at = 5 * 60;
    const Run day = run(m_primary, m_secondary, 4 * 60 + 50, 5 * 60 + 20, m_dir.filePath(u"frozen.csv"_s),
                        [frozen_at](int minute, int) { return std::min(minute, frozen_at); });
    // Five minutes of the same newest sample on the monotonic clock: 05:00 + 5 min.
    QCOMPARE(day.at(frozen_at + 4).choice.role, FeedRole::primary);
    QCOMPARE(day.at(frozen_at + 5).choice.role, FeedRole::secondary);
    QCOMPARE(day.at(frozen_at + 5).choice.cause, FailoverCause::primary_frozen);
    QVERIFY(day.at(frozen_at + 5).outcome.satellite_tip.contains(u"behind"_s));
    QCOMPARE(day.at(frozen_at + 10).outcome.reading->time, u"Time: 2012-06-01 05:10:00 UTC"_s);
}

void TestSatelliteFailover::an_old_day_replayed_is_not_frozen()
{
    // A day from 2012 replayed now: its time tags are years behind the wall
    // clock, but they move, so the primary is read all day.
    const Run day = run(m_primary, m_secondary, 0, 3 * 60, m_dir.filePath(u"old-day.csv"_s));
    QCOMPARE(day.secondary_fetches, 0);
    for (const Poll &poll : day.polls)
        QCOMPARE(poll.choice.role, FeedRole::primary);
}

void TestSatelliteFailover::both_blind_show_the_outage_display_and_write_nothing()
{
    const std::int64_t first = DAY_START + ECLIPSE_FIRST;
    const std::int64_t last = DAY_START + ECLIPSE_LAST;
    const FluxSeries primary = series_of(feedsim::eclipsed_recording(m_recording, first, last));
    const FluxSeries secondary =
        series_of(feedsim::eclipsed_recording(feedsim::secondary_recording(m_recording), first, last));
    const QString path = m_dir.filePath(u"both-blind.csv"_s);
    const Run day = run(primary, secondary, ECLIPSE_FIRST - 10, ECLIPSE_LAST, path);

    QVERIFY(rows_between(day.rows, tag(ECLIPSE_FIRST), tag(ECLIPSE_LAST)).isEmpty());
    QVERIFY(!any_row_of_nothing(day.rows));
    const Poll &blind = day.at(ECLIPSE_FIRST + 10);
    QVERIFY(!blind.choice.fetch);
    QVERIFY(blind.outcome.outage);
    QVERIFY(!blind.outcome.reading);
    QVERIFY(!blind.outcome.sound);
    QVERIFY(blind.outcome.rows.isEmpty());
    QCOMPARE(blind.outcome.status.text,
             u"Status: NO USABLE DATA - the primary satellite is in eclipse or blind (no usable flux), "
             "the secondary too - auto-retrying\u2026"_s);
    // A missing secondary (null fetch, as a 404 gives) is the same.
    const Run no_secondary = run(primary, {}, ECLIPSE_FIRST - 2, ECLIPSE_FIRST + 2, m_dir.filePath(u"404.csv"_s));
    QVERIFY(no_secondary.at(ECLIPSE_FIRST + 1).outcome.outage);
    QVERIFY(rows_between(no_secondary.rows, tag(ECLIPSE_FIRST), tag(ECLIPSE_LAST)).isEmpty());
}

void TestSatelliteFailover::a_single_floor_sample_is_no_flux()
{
    // One minute at the instrument's floor, 1e-09 W/m², inside good data, and
    // no secondary to read: that poll is an outage, and the minutes after it
    // read the primary on as if the floor minute had not been.
    const int floor_minute = 5 * 60 + 30;
    const FluxSeries primary = series_of(
        feedsim::eclipsed_recording(m_recording, DAY_START + floor_minute, DAY_START + floor_minute, 1e-09), 1.0);
    const Run with_floor = run(primary, {}, 5 * 60, 6 * 60, m_dir.filePath(u"floor.csv"_s));
    const Run without = run(series_of(m_recording, 1.0), {}, 5 * 60, 6 * 60, m_dir.filePath(u"no-floor.csv"_s));

    QVERIFY(with_floor.at(floor_minute).outcome.outage);
    QVERIFY(rows_between(with_floor.rows, tag(floor_minute), tag(floor_minute)).isEmpty());
    QVERIFY(!any_row_of_nothing(with_floor.rows));
    QCOMPARE(with_floor.at(floor_minute + 1).choice.role, FeedRole::primary);
    // The minute after it has no rate: its window holds one usable sample.
    QVERIFY(!compute_rise_rate(feed_at(primary, floor_minute + 1)->series));
    // From the second minute after it on, the rows are those of the day
    // without the floor sample.
    const FlareLogRows after = rows_between(with_floor.rows, tag(floor_minute + 2), tag(6 * 60));
    QVERIFY(!after.isEmpty());
    QCOMPARE(after, rows_between(without.rows, tag(floor_minute + 2), tag(6 * 60)));
}

void TestSatelliteFailover::a_primary_failing_every_other_poll_is_left_once()
{
    // A flat stretch at M6.6 (the day times 100) whose primary answers an
    // error to every other request, as a CDN does now and then. Its three
    // days are complete after each failure, but it is no longer trusted: the
    // poll reads the secondary for as long as that lasts, and the switch
    // itself (M6.6 to the secondary's M6.9, one level) writes no row.
    const int from = 2 * 60;
    const int to = from + 10;
    const auto every_other = [](int minute, int poll) { return poll % 2 == 1 ? -1 : minute; };
    const Run day = run(m_primary, m_secondary, from, to, m_dir.filePath(u"flapping.csv"_s), every_other);

    int switches = 0;
    for (std::size_t i = 1; i < day.all.size(); ++i) {
        const bool secondary_now = day.all[i].reading && day.all[i].reading->satellite.contains(u"secondary"_s);
        const bool secondary_before =
            day.all[i - 1].reading && day.all[i - 1].reading->satellite.contains(u"secondary"_s);
        switches += secondary_now != secondary_before ? 1 : 0;
    }
    QCOMPARE(switches, 1);
    const PollOutcome &switched = day.all.at(1);
    QCOMPARE(switched.reading->satellite, u"Satellite: GOES-14 (secondary)"_s);
    QCOMPARE(switched.reading->flare_class, u"Class: M6.9"_s);
    QVERIFY(switched.rows.isEmpty());
    QVERIFY(!switched.sound);
    // The first poll's row is the only one of the primary; every other row
    // is a change the secondary saw.
    QVERIFY(!day.rows.isEmpty());
    QCOMPARE(day.rows.first().sat, u"GOES-15"_s);
    for (qsizetype i = 1; i < day.rows.size(); ++i)
        QCOMPARE(day.rows.at(i).sat, u"GOES-14"_s);
}

void TestSatelliteFailover::an_eclipse_from_the_peak_logs_the_secondary_peak()
{
    // The primary goes blind at 05:34, the minute of the day's flare peak
    // (X2.2 once scaled), and the secondary reads 15 % lower. The peak row
    // is the secondary's own highest sample, never the primary's 05:33.
    const int peak_minute = 5 * 60 + 34;
    const FluxSeries eclipsed = series_of(
        feedsim::eclipsed_recording(m_recording, DAY_START + peak_minute, DAY_START + ECLIPSE_LAST));
    const FluxSeries lower = series_of(feedsim::secondary_recording(m_recording, {14, 0.85}));
    const Run day = run(eclipsed, lower, 5 * 60, 6 * 60, m_dir.filePath(u"eclipse-at-peak.csv"_s));

    FlareLogRows peaks;
    std::copy_if(day.rows.begin(), day.rows.end(), std::back_inserter(peaks),
                 [](const FlareLogRow &row) { return row.note.startsWith(u"peak:"_s); });
    QCOMPARE(peaks.size(), 1);
    const FluxSample &top = lower.at(std::size_t(peak_minute));
    QCOMPARE(peaks.first().event_time, tag(peak_minute));
    QCOMPARE(peaks.first().sat, u"GOES-14"_s);
    QCOMPARE(peaks.first().flux, format_flux(top.flux));
    QCOMPARE(peaks.first().note, u"peak:%1:%2"_s.arg(flux_to_class(top.flux), format_flux(top.flux)));
}

void TestSatelliteFailover::usable_run_data()
{
    QTest::addColumn<QList<double>>("fluxes"); // the last the newest
    QTest::addColumn<QList<int>>("minutes");   // of each sample; empty: one a minute
    QTest::addColumn<double>("seconds");       // -1: none

    QTest::newRow("newest at zero") << QList<double>{1e-6, 1e-6, 0.0} << QList<int>{} << -1.0;
    QTest::newRow("newest at the floor") << QList<double>{1e-6, 1e-9} << QList<int>{} << -1.0;
    QTest::newRow("five usable minutes") << QList<double>{0.0, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6} << QList<int>{}
                                         << 240.0;
    QTest::newRow("negative breaks the run") << QList<double>{1e-6, -1e-6, 1e-6, 1e-6} << QList<int>{} << 60.0;
    QTest::newRow("one sample") << QList<double>{2e-6} << QList<int>{} << 0.0;
    // Minutes missing from the feed are no usable minutes either.
    QTest::newRow("a missing minute breaks the run")
        << QList<double>{1e-6, 1e-6, 1e-6, 1e-6} << QList<int>{0, 1, 3, 4} << 60.0;
}

void TestSatelliteFailover::usable_run()
{
    QFETCH(QList<double>, fluxes);
    QFETCH(QList<int>, minutes);
    QFETCH(double, seconds);
    FluxSeries series;
    for (qsizetype i = 0; i < fluxes.size(); ++i)
        series.push_back({m_primary[std::size_t(minutes.isEmpty() ? i : minutes[i])].time, fluxes[i], {}});
    const std::optional<double> run = usable_run_seconds(series);
    QCOMPARE(run.has_value(), seconds >= 0);
    if (run)
        QCOMPARE(*run, seconds);
}

QTEST_GUILESS_MAIN(TestSatelliteFailover)
#include "tst_satellitefailover.moc"
