// NOAA's flare times through the poll cycle, one poll a data minute: the
// climb that starts a rise at its edges, the three confirmations of a peak,
// a second flare in a decay, and the drill, whose fast flare the rise rate
// still catches.

#include "core/flare/flarerowwriter.h"
#include "core/flare/flarestart.h"
#include "core/poll/pollcycle.h"
#include "feeds/fluxfeed.h"

#include "tests/support/loopbackserver.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

constexpr double MISSING = std::numeric_limits<double>::infinity(); // a minute the feed left out
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

class RecordingWriter final : public FlareRowWriter
{
public:
    void log_flare_event(const FluxReading &entry, const QString &note) override
    {
        notes << minute + u' ' + entry.time.mid(11, 5) + u' ' + note;
    }
    QStringList notes; // "poll minute, sample minute, note"
    QString minute;
};

// One sample a minute from 08:00; MISSING leaves the minute out.
FluxSeries minute_series(const QList<double> &fluxes)
{
    FluxSeries series;
    const UtcTime start = std::chrono::sys_days{std::chrono::year{2026} / 8 / 12} + std::chrono::hours(8);
    for (qsizetype minute = 0; minute < fluxes.size(); ++minute) {
        if (fluxes[minute] == MISSING)
            continue;
        const UtcTime time = start + std::chrono::minutes(minute);
        series.push_back({time, fluxes[minute], {18.0, {}}});
    }
    return series;
}

struct Run
{
    QStringList phases; // after each poll, in order
    QStringList notes;  // rows other than class changes
    std::optional<UtcTime> rise_start;
};

// Polls once a minute, each poll seeing the series up to that minute.
Run poll_each_minute(const FluxSeries &series)
{
    RecordingWriter writer;
    PollCycle cycle(&writer);
    Run run;
    for (std::size_t minute = 1; minute <= series.size(); ++minute) {
        const FluxSeries seen(series.begin(), series.begin() + std::ptrdiff_t(minute));
        writer.minute = seen.back().time_tag().mid(11, 5);
        cycle.run(
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}}));
        run.phases << phase_text(cycle.state()._phase);
    }
    run.notes = writer.notes.filter(QRegularExpression(u" (peak|decay|rise_onset):"_s));
    run.rise_start = cycle.state().m_rise_start;
    return run;
}

QString minute_text(std::optional<UtcTime> time)
{
    return time ? format_clock_minutes(*time) : QString();
}

// A B5 background for ten minutes, then `climb`.
QList<double> after_background(const QList<double> &climb)
{
    return QList<double>(10, 5e-07) + climb;
}

} // namespace

class TestFlareStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void climb_at_its_edges_data();
    void climb_at_its_edges();
    void peak_confirmations_data();
    void peak_confirmations();
    void new_flare_in_a_decay_data();
    void new_flare_in_a_decay();
    void a_b_rise_ends_four_data_minutes_after_its_top();
    void drill_precursor_rises_by_the_rate_and_the_flare_by_its_climb();
};

void TestFlareStart::climb_at_its_edges_data()
{
    QTest::addColumn<QList<double>>("fluxes");
    QTest::addColumn<QString>("phase"); // after the last minute
    QTest::addColumn<QString>("begin"); // the rise's first sample

    // The climb begins at the background's last minute, 08:09.
    QTest::newRow("three rising minutes") << after_background({6e-07, 8e-07}) << u"quiet"_s << QString();
    QTest::newRow("four rising minutes")
        << after_background({6e-07, 7e-07, 8e-07}) << u"rising"_s << u"08:09"_s;
    QTest::newRow("a flat minute") << after_background({6e-07, 6e-07, 7.5e-07, 9e-07}) << u"quiet"_s
                                   << QString();
    QTest::newRow("a missing minute")
        << after_background({6e-07, 7e-07, MISSING, 8e-07, 9e-07}) << u"quiet"_s << QString();
    QTest::newRow("a zero, as SWPC sends a contaminated minute")
        << after_background({6e-07, 7e-07, 0.0, 8e-07, 9e-07}) << u"quiet"_s << QString();
    QTest::newRow("a minute that is no number")
        << after_background({6e-07, 7e-07, NOT_A_NUMBER, 8e-07, 9e-07}) << u"quiet"_s << QString();
    QTest::newRow("1.39 times the first")
        << after_background({5.5e-07, 6e-07, 6.95e-07}) << u"quiet"_s << QString();
    QTest::newRow("1.41 times the first")
        << after_background({5.5e-07, 6e-07, 7.05e-07}) << u"rising"_s << u"08:09"_s;
    QTest::newRow("a first value below 1e-07")
        << QList<double>{5e-08, 5e-08, 9.9e-08, 1.2e-07, 1.5e-07, 2e-07} << u"quiet"_s << QString();
    QTest::newRow("a first value of exactly 1e-07")
        << QList<double>{5e-08, 5e-08, 1e-07, 1.2e-07, 1.5e-07, 2e-07} << u"rising"_s << u"08:02"_s;
    // 1.7 % a minute: no four minutes reach 1.4 times, twenty do (1.4002).
    QList<double> slow;
    for (int minute = 1; minute <= 20; ++minute)
        slow << 5e-07 * std::pow(1.017, minute);
    QTest::newRow("a climb that reaches back twenty minutes")
        << after_background(slow) << u"rising"_s << u"08:09"_s;
    slow.removeLast();
    QTest::newRow("nineteen minutes of it") << after_background(slow) << u"quiet"_s << QString();
}

void TestFlareStart::climb_at_its_edges()
{
    QFETCH(QList<double>, fluxes);
    QFETCH(QString, phase);
    QFETCH(QString, begin);
    const Run run = poll_each_minute(minute_series(fluxes));
    QCOMPARE(run.phases.last(), phase);
    if (!begin.isEmpty())
        QCOMPARE(minute_text(run.rise_start), begin);
    // Never by the rate: these climbs add far less than 3e-06 W/m² a minute.
    QVERIFY(!run.phases.mid(0, run.phases.size() - 1).contains(u"rising"_s));
}

void TestFlareStart::peak_confirmations_data()
{
    QTest::addColumn<QList<double>>("fluxes");
    QTest::addColumn<QStringList>("notes");

    // A climb from B5 found at 08:12, to C5.0 at 08:14.
    const QList<double> rise = after_background({6e-07, 8e-07, 1.2e-06, 3e-06, 5e-06});
    // Seven data minutes with no higher sample, the flux within 90 % of the top.
    QTest::newRow("7 minutes") << rise + QList<double>{4.9e-06, 4.8e-06, 4.8e-06, 4.7e-06,
                                                       4.7e-06, 4.6e-06, 4.6e-06, 4.6e-06}
                               << QStringList{u"08:21 08:14 peak:C5.0:5.000e-06"_s};
    // A fast fall decays it at 08:17: the peak row comes first.
    QTest::newRow("decay first") << rise + QList<double>{4.9e-06, 4.8e-06, 2e-06, 1.9e-06}
                                 << QStringList{u"08:17 08:14 peak:C5.0:5.000e-06"_s,
                                                u"08:17 08:17 decay:C2.0"_s};
    // A strong rise at 08:17 (3.2e-06 W/m² in the minute) starts a new flare.
    QTest::newRow("a new rise first") << rise + QList<double>{4.9e-06, 4.8e-06, 8e-06, 9e-06}
                                      << QStringList{u"08:17 08:14 peak:C5.0:5.000e-06"_s};
}

void TestFlareStart::peak_confirmations()
{
    QFETCH(QList<double>, fluxes);
    QFETCH(QStringList, notes);
    const Run run = poll_each_minute(minute_series(fluxes));
    QCOMPARE(run.phases.at(13), u"rising"_s);
    QCOMPARE(run.notes, notes);
}

void TestFlareStart::new_flare_in_a_decay_data()
{
    QTest::addColumn<int>("floor_minutes"); // at the decay's floor, the last one the next climb's first
    QTest::addColumn<bool>("new_flare");
    QTest::addColumn<QStringList>("notes");

    // The C5.0 of 08:14 falls fast to C2.8 at 08:17 and stays above the
    // midpoint back to B5. A second climb, C2.8 to C4.3 in three minutes,
    // then C4.8 and C5.6, is found in its fourth minute.
    const QStringList first{u"08:17 08:14 peak:C5.0:5.000e-06"_s, u"08:17 08:17 decay:C2.8"_s};
    // The same flare climbs past its top: a peak of its own, confirmed by
    // the flare's end at 08:28 (the midpoint back to B5 from C5.6).
    QTest::newRow("climb from 6 minutes after the top: the same flare")
        << 4 << false << first + QStringList{u"08:28 08:25 peak:C5.6:5.600e-06"_s};
    QTest::newRow("climb from 8 minutes after the top: a new flare")
        << 6 << true
        << first + QStringList{u"08:30 08:27 peak:C5.6:5.600e-06"_s, u"08:30 08:30 decay:C3.0"_s};
}

void TestFlareStart::new_flare_in_a_decay()
{
    QFETCH(int, floor_minutes);
    QFETCH(bool, new_flare);
    QFETCH(QStringList, notes);
    QList<double> fluxes = after_background({6e-07, 8e-07, 1.2e-06, 3e-06, 5e-06, 4.9e-06, 4.8e-06});
    fluxes += QList<double>(floor_minutes, 2.8e-06);
    const qsizetype climb_first = fluxes.size() - 1;
    fluxes += QList<double>{3.3e-06, 3.8e-06, 4.3e-06, 4.8e-06, 5.6e-06, 5.5e-06, 5.4e-06, 3e-06};
    const qsizetype climb_found = climb_first + 3;
    const FluxSeries series = minute_series(fluxes);

    const Run found = poll_each_minute(FluxSeries(series.begin(), series.begin() + climb_found + 1));
    QCOMPARE(found.phases.at(climb_found - 1), u"decay"_s);
    QCOMPARE(found.phases.at(climb_found), new_flare ? u"rising"_s : u"decay"_s);
    // A new flare begins at its climb's first minute; the same flare keeps its begin.
    QCOMPARE(minute_text(found.rise_start), minute_text(series.at(new_flare ? climb_first : 9).time));

    const Run run = poll_each_minute(series);
    QCOMPARE(run.notes, notes);
}

void TestFlareStart::a_b_rise_ends_four_data_minutes_after_its_top()
{
    // A climb found at B8.0 (08:12); its top, B8.5 at 08:13, is never passed,
    // and the flat B background's noise gives a positive rate every other
    // minute, which restarts the hold each time.
    const QList<double> fluxes = after_background(
        {6e-07, 7e-07, 8e-07, 8.5e-07, 8.1e-07, 8.2e-07, 8.0e-07, 8.1e-07, 7.9e-07, 8.0e-07});
    const Run run = poll_each_minute(minute_series(fluxes));
    QCOMPARE(run.phases.at(12), u"rising"_s);
    QCOMPARE(run.phases.at(16), u"rising"_s);
    QCOMPARE(run.phases.at(17), u"quiet"_s); // four minutes after the top
    QCOMPARE(run.phases.last(), u"quiet"_s);
    QCOMPARE(run.notes.first(), u"08:12 08:12 rise_onset:+1.67e-09/s"_s);
    QVERIFY(run.notes.filter(u"peak:"_s).isEmpty());
}

void TestFlareStart::drill_precursor_rises_by_the_rate_and_the_flare_by_its_climb()
{
    // The drill's two-minute precursor jumps from B3 to C3.5 at 01:00: too
    // short a climb for NOAA's rule, a rise by the rate. It falls back to B
    // and ends four minutes after its top, with no row. The X flare's climb
    // from 01:05 is 1.4 times its first at 01:08 (C2.0), two minutes before
    // its rate reaches the threshold: rising then, begun at 01:05, as SWPC's
    // list of the drill dates it.
    const FluxSeries drill =
        parse_flux_feed(read_fixture(source_file(u"resources/replays/x-class-drill.json"_s))).series;
    const FluxSeries from_0055(drill.begin() + 55, drill.end());
    QCOMPARE(minute_text(from_0055.front().time), u"00:55"_s);
    QCOMPARE(find_flare_start(FluxSeries(from_0055.begin(), from_0055.begin() + 7)),
             std::nullopt); // to 01:01
    const Run run = poll_each_minute(drill);
    const auto phase_at = [&run](int hour, int minute) { return run.phases.at(hour * 60 + minute); };
    QCOMPARE(phase_at(0, 59), u"quiet"_s);
    QCOMPARE(phase_at(1, 0), u"rising"_s);
    QCOMPARE(phase_at(1, 4), u"rising"_s);
    QCOMPARE(phase_at(1, 5), u"quiet"_s);
    QCOMPARE(phase_at(1, 7), u"quiet"_s);
    QCOMPARE(phase_at(1, 8), u"rising"_s);
    QCOMPARE(minute_text(run.rise_start), u"01:05"_s);
    QCOMPARE(run.notes.filter(u"peak:"_s), QStringList{u"01:17 01:14 peak:X2.3:2.300e-04"_s});
    QVERIFY(run.notes.filter(u"rise_onset:"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestFlareStart)
#include "tst_flarestart.moc"
