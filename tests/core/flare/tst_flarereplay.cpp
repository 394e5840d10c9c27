// Replays a real day of GOES-15 one-minute data, and the recorded fire drill,
// through the poll cycle as a 10 s poll sees them (six polls per minute) and
// as a one-minute poll does, each poll with the feed up to that minute.
// Checks the flare-log rows around the largest flare.

#include "core/poll/pollcycle.h"
#include "feeds/fluxfeed.h"
#include "log/flarelog.h"

#include "tests/support/loopbackserver.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

constexpr int POLLS_PER_MINUTE = 6;
const QString LOGGED_AT = u"2012-06-02 00:00:00"_s;

struct Replay
{
    FlareLogRows rows;
    QList<AlertSound> sounds;
    // Phase and status after the first poll of each minute, by time tag.
    QHash<QString, QString> phase_at;
    QHash<QString, QString> status_at;
    // The status line of the poll that wrote the last peak row, and its
    // reading's time tag; the status line of the poll of the last decay row.
    QString peak_status;
    QString peak_written_at;
    QString decay_status;
    // The automation's events from M1 up: "peak X2.3 2026-01-01T01:14:00Z".
    QStringList events;
};

Replay replay(const FluxSeries &day, const QString &log_path, int polls_per_minute = POLLS_PER_MINUTE)
{
    FlareLog log(log_path, [] { return QDateTime::fromString(LOGGED_AT, u"yyyy-MM-dd HH:mm:ss"_s); });
    PollCycle cycle(&log);
    Replay result;
    for (std::size_t minute = 0; minute < day.size(); ++minute) {
        const FluxSeries seen(day.begin(), day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
        for (int poll = 0; poll < polls_per_minute; ++poll) {
            const PollOutcome outcome = cycle.run(fetch);
            if (outcome.sound)
                result.sounds.append(*outcome.sound);
            if (!outcome.rows.filter(u"peak:"_s).isEmpty()) {
                result.peak_status = outcome.status.text;
                result.peak_written_at = fetch->reading.time;
            }
            for (const AutomationEvent &event : outcome.events)
                if (reaches_level(event, AutomationLevel::m1))
                    result.events.append(automation_event_name(event.kind) + u' ' + event.flare_class + u' ' +
                                         event.time_utc);
            if (!outcome.rows.filter(u"decay:"_s).isEmpty())
                result.decay_status = outcome.status.text;
            if (poll == 0) {
                result.phase_at.insert(fetch->reading.time, outcome.phase->text);
                result.status_at.insert(fetch->reading.time, outcome.status.text);
            }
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

FlareLogRow row(const char *time, const char *flux, const char *flare_class, const char *note,
                const QString &satellite = u"GOES-15"_s)
{
    return {LOGGED_AT, QString::fromLatin1(time), satellite, QString::fromLatin1(flux),
            QString::fromLatin1(flare_class), QString::fromLatin1(note)};
}

FluxSeries recorded_day(const QString &name)
{
    return parse_flux_feed(read_fixture(source_file(u"resources/replays/"_s + name))).series;
}

FlareLogRows rows_with_note(const FlareLogRows &rows, QStringView prefix)
{
    FlareLogRows kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [&](const FlareLogRow &row) { return row.note.startsWith(prefix); });
    return kept;
}

} // namespace

class TestFlareReplay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void real_day_around_its_largest_flare();
    void same_day_scaled_to_an_x_flare_data();
    void same_day_scaled_to_an_x_flare();
    void phases_end_as_swpc_dates_the_flare_data();
    void phases_end_as_swpc_dates_the_flare();
    void drill_logs_the_peak_it_reaches_data();
    void drill_logs_the_peak_it_reaches();

private:
    FluxSeries m_day;
    QTemporaryDir m_dir;
};

void TestFlareReplay::initTestCase()
{
    const FluxFetch fetch =
        parse_flux_feed(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s)));
    QVERIFY(!fetch.reading.outage);
    m_day = fetch.series;
    QCOMPARE(m_day.size(), std::size_t(1440));
    const auto largest = std::max_element(m_day.begin(), m_day.end(),
                                          [](const FluxSample &a, const FluxSample &b) { return a.flux < b.flux; });
    QCOMPARE(largest->time_tag(), u"2012-06-01T22:41:00Z"_s);
}

void TestFlareReplay::real_day_around_its_largest_flare()
{
    // The day's largest flare peaks at C3.4 (3.391e-06 at 22:41). Its
    // steepest minute adds 3.1e-07 W/m², far below the 3e-06 a minute of the
    // rise rate, but it climbs without a break from 22:14 and is 1.4 times
    // its first sample by 22:25: rising then. The hold completes at 22:43;
    // seven minutes after the top, at 22:48, its peak row (the 22:41 sample);
    // at 22:49 the flux is below 90 % of the top: the decay row. Quiet at
    // 23:09, the first minute at the midpoint back to the 22:14 level.
    const Replay day = replay(m_day, m_dir.filePath(u"real-day.csv"_s));

    const FlareLogRows expected = {
        row("2012-06-01T22:38:00Z", "3.243e-06", "C3.2", "class_change"),
        row("2012-06-01T22:39:00Z", "3.350e-06", "C3.3", "class_change"),
        row("2012-06-01T22:40:00Z", "3.383e-06", "C3.4", "class_change"),
        // 22:41 (3.391e-06) and 22:42 (3.387e-06) stay C3.4.
        row("2012-06-01T22:43:00Z", "3.337e-06", "C3.3", "class_change"),
        row("2012-06-01T22:45:00Z", "3.223e-06", "C3.2", "class_change"),
        row("2012-06-01T22:47:00Z", "3.142e-06", "C3.1", "class_change"),
        row("2012-06-01T22:41:00Z", "3.391e-06", "C3.4", "peak:C3.4:3.391e-06"),
        row("2012-06-01T22:49:00Z", "3.038e-06", "C3.0", "decay:C3.0"),
        row("2012-06-01T22:49:00Z", "3.038e-06", "C3.0", "class_change"),
    };
    const auto at = std::find(day.rows.begin(), day.rows.end(), expected.first());
    QVERIFY(at != day.rows.end());
    QCOMPARE(FlareLogRows(at, at + expected.size()), expected);
    QCOMPARE(rows_with_note(rows_between(day.rows, u"2012-06-01T22:00:00Z"_s, u"2012-06-01T23:59:00Z"_s),
                            u"peak:").size(),
             1);

    QCOMPARE(day.phase_at.value(u"2012-06-01T22:24:00Z"_s), u"Phase: QUIET"_s);
    QCOMPARE(day.phase_at.value(u"2012-06-01T22:25:00Z"_s), u"Phase: RISING"_s);
    QCOMPARE(day.phase_at.value(u"2012-06-01T22:43:00Z"_s), u"Phase: PEAK"_s);
    QCOMPARE(day.status_at.value(u"2012-06-01T22:43:00Z"_s), u"Status: AT PEAK - C3.4"_s);
    QCOMPARE(day.phase_at.value(u"2012-06-01T23:08:00Z"_s), u"Phase: DECAY"_s);
    QCOMPARE(day.phase_at.value(u"2012-06-01T23:09:00Z"_s), u"Phase: QUIET"_s);
    QCOMPARE(day.rows.first(), row("2012-06-01T00:00:00Z", "8.144e-07", "B8.1", "class_change"));
}

void TestFlareReplay::same_day_scaled_to_an_x_flare_data()
{
    QTest::addColumn<int>("polls_per_minute");
    QTest::addColumn<QString>("peak_written_at"); // the minute whose poll completes the hold
    QTest::newRow("10 s polls") << POLLS_PER_MINUTE << u"2012-06-01T22:43:00Z"_s;
    QTest::newRow("one poll a minute") << 1 << u"2012-06-01T22:44:00Z"_s;
}

void TestFlareReplay::same_day_scaled_to_an_x_flare()
{
    // The same day with every flux times 100: the flare becomes an X3.4 whose
    // rates clear the thresholds. By hand, from 22:40 on, rates per second:
    // 22:40 +5.61e-08, 22:41 +1.24e-08 (still rising, counter 0; the top,
    // 3.391e-04); 22:42 -6.40e-09 counts 1; 22:43 -8.32e-08, a fast fall.
    // At six polls a minute the second poll of 22:42 completes the hold and
    // 22:43 decays; at one poll a minute the poll of 22:43 completes it and
    // 22:44 decays. The decay confirms the peak: its row describes the 22:41
    // sample and comes just before the decay row.
    QFETCH(int, polls_per_minute);
    QFETCH(QString, peak_written_at);
    FluxSeries scaled = m_day;
    for (FluxSample &sample : scaled)
        sample.flux *= 100;
    const Replay day = replay(scaled, m_dir.filePath(u"scaled-day-%1.csv"_s.arg(polls_per_minute)),
                              polls_per_minute);

    QCOMPARE(day.phase_at.value(u"2012-06-01T22:41:00Z"_s), u"Phase: RISING"_s);
    // Scaled, the day's smaller flares clear the thresholds too: the rows
    // around the largest one are looked at.
    const FlareLogRow peak = row("2012-06-01T22:41:00Z", "3.391e-04", "X3.4", "peak:X3.4:3.391e-04");
    const FlareLogRows from_2240 = rows_between(day.rows, u"2012-06-01T22:40:00Z"_s, u"2012-06-01T22:47:00Z"_s);
    QCOMPARE(rows_with_note(from_2240, u"peak:"), FlareLogRows{peak});
    QCOMPARE(from_2240.first(), row("2012-06-01T22:40:00Z", "3.383e-04", "X3.4", "class_change"));
    const auto written = std::find(from_2240.begin(), from_2240.end(), peak);
    QVERIFY(written != from_2240.end() && std::next(written) != from_2240.end());
    QVERIFY(std::next(written)->note.startsWith(u"decay:"_s));
    QCOMPARE(from_2240.last(), row("2012-06-01T22:47:00Z", "3.142e-04", "X3.1", "class_change"));
    QCOMPARE(rows_with_note(from_2240, u"decay:").size(), 1);
    QCOMPARE(day.phase_at.value(u"2012-06-01T22:42:00Z"_s), u"Phase: RISING"_s);
    QCOMPARE(day.status_at.value(u"2012-06-01T22:45:00Z"_s), u"Status: DECAY in progress"_s);
    // The poll that wrote it: the last peak row of the day is this one.
    QCOMPARE(rows_with_note(day.rows, u"peak:").last(), peak);
    QCOMPARE(day.peak_written_at, peak_written_at);
    QCOMPARE(day.peak_status, u"Status: DECAYING (from X3.4 peak 3.391e-04)"_s);

    if (polls_per_minute == POLLS_PER_MINUTE) {
        const FlareLogRows expected = {
            row("2012-06-01T22:40:00Z", "3.383e-04", "X3.4", "class_change"),
            peak,
            row("2012-06-01T22:43:00Z", "3.337e-04", "X3.3", "decay:X3.3"),
            row("2012-06-01T22:43:00Z", "3.337e-04", "X3.3", "class_change"),
            row("2012-06-01T22:45:00Z", "3.223e-04", "X3.2", "class_change"),
            row("2012-06-01T22:47:00Z", "3.142e-04", "X3.1", "class_change"),
        };
        QCOMPARE(from_2240, expected);
        QCOMPARE(day.status_at.value(u"2012-06-01T22:43:00Z"_s), u"Status: DECAYING (from X3.4 peak 3.391e-04)"_s);
        QCOMPARE(day.status_at.value(u"2012-06-01T22:44:00Z"_s), u"Status: DECAY in progress"_s);
    }
}

void TestFlareReplay::phases_end_as_swpc_dates_the_flare_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("polls_per_minute");
    QTest::addColumn<QString>("decay_row");  // the minute of the decay row and its note
    QTest::addColumn<QString>("last_decay"); // the last minute in decay
    QTest::addColumn<QString>("quiet_at");   // the first minute quiet again

    // Times ten, the day's flare is an M3.4 whose decline never falls faster
    // than -3e-08 W/m²/s: it decays once at 90 % of its top (3.038e-05 at
    // 22:49) and ends at the midpoint back to the level its climb began at,
    // 22:14 (23:09; SWPC's list dates the flare 22:29 / 22:41 / 23:04).
    for (const int polls : {1, POLLS_PER_MINUTE}) {
        QTest::addRow("M3.4, %d polls a minute", polls)
            << 10.0 << polls << u"22:49 decay:M3.0"_s << u"23:08"_s << u"23:09"_s;
    }
    // Times a hundred, an X3.4 on an M1 background: the rate decays it as
    // before, and "below C" never ended it; the midpoint does.
    QTest::addRow("X3.4, 1 poll a minute") << 100.0 << 1 << u"22:44 decay:X3.3"_s << u"23:08"_s << u"23:09"_s;
    QTest::addRow("X3.4, 6 polls a minute")
        << 100.0 << POLLS_PER_MINUTE << u"22:43 decay:X3.3"_s << u"23:08"_s << u"23:09"_s;
}

void TestFlareReplay::phases_end_as_swpc_dates_the_flare()
{
    QFETCH(double, scale);
    QFETCH(int, polls_per_minute);
    QFETCH(QString, decay_row);
    QFETCH(QString, last_decay);
    QFETCH(QString, quiet_at);
    FluxSeries scaled = m_day;
    for (FluxSample &sample : scaled)
        sample.flux *= scale;
    const Replay day =
        replay(scaled, m_dir.filePath(u"ending-%1-%2.csv"_s.arg(scale).arg(polls_per_minute)), polls_per_minute);
    const auto at = [](const QString &minute) { return u"2012-06-01T%1:00Z"_s.arg(minute); };

    const FlareLogRows decays = rows_with_note(rows_between(day.rows, at(u"22:30"_s), at(u"23:59"_s)), u"decay:");
    QCOMPARE(decays.size(), 1);
    QCOMPARE(decays.first().event_time.mid(11, 5) + u' ' + decays.first().note, decay_row);
    QCOMPARE(rows_with_note(rows_between(day.rows, at(u"22:30"_s), at(u"23:59"_s)), u"peak:").size(), 1);
    QCOMPARE(day.phase_at.value(at(last_decay)), u"Phase: DECAY"_s);
    QCOMPARE(day.phase_at.value(at(quiet_at)), u"Phase: QUIET"_s);
    QCOMPARE(day.status_at.value(at(quiet_at)), u"Status: OK"_s);
    // And quiet it stays for the rest of the day.
    QCOMPARE(day.phase_at.value(at(u"23:59"_s)), u"Phase: QUIET"_s);
}

void TestFlareReplay::drill_logs_the_peak_it_reaches_data()
{
    QTest::addColumn<int>("polls_per_minute");
    QTest::newRow("10 s polls") << POLLS_PER_MINUTE;
    QTest::newRow("one poll a minute") << 1;
}

void TestFlareReplay::drill_logs_the_peak_it_reaches()
{
    // The drill's flare tops out at X2.3 (2.300e-04) at 01:14 and falls fast;
    // the hold completes a minute later, and the fast fall after it confirms the peak.
    // The peak row, the status line and the remembered peak give the top.
    QFETCH(int, polls_per_minute);
    const FluxSeries drill = recorded_day(u"x-class-drill.json"_s);
    QVERIFY(!drill.empty());
    const Replay day = replay(drill, m_dir.filePath(u"drill-%1.csv"_s.arg(polls_per_minute)), polls_per_minute);

    const FlareLogRow peak =
        row("2026-01-01T01:14:00Z", "2.300e-04", "X2.3", "peak:X2.3:2.300e-04", u"GOES-16"_s);
    QCOMPARE(rows_with_note(day.rows, u"peak:"), FlareLogRows{peak});
    // The fast fall after the top confirms it: the decay's status names it.
    QCOMPARE(day.peak_status, u"Status: DECAYING (from X2.3 peak 2.300e-04)"_s);
    QVERIFY2(day.peak_written_at > u"2026-01-01T01:14:00Z"_s, qPrintable(day.peak_written_at));
    const FlareLogRows decays = rows_with_note(day.rows, u"decay:");
    QCOMPARE(decays.size(), 1);
    QCOMPARE(day.decay_status, u"Status: DECAYING (from X2.3 peak 2.300e-04)"_s);
    // Rows stay in writing order: the peak row follows the 01:14 class change.
    const auto at = std::find(day.rows.begin(), day.rows.end(), peak);
    QVERIFY(at != day.rows.begin());
    QVERIFY(std::prev(at)->event_time >= u"2026-01-01T01:14:00Z"_s);

    // The automation hears the climb through the classes, the peak with the
    // top's own time, and the end once, after the peak.
    QCOMPARE(day.events.first(), u"class_change M2.1 2026-01-01T01:11:00Z"_s);
    QVERIFY(day.events.contains(u"class_change X2.3 2026-01-01T01:14:00Z"_s));
    QCOMPARE(day.events.filter(u"peak "_s), QStringList{u"peak X2.3 2026-01-01T01:14:00Z"_s});
    const QStringList ends = day.events.filter(u"flare_end "_s);
    QCOMPARE(ends.size(), 1);
    QVERIFY(day.events.indexOf(ends.first()) > day.events.indexOf(u"peak X2.3 2026-01-01T01:14:00Z"_s));
}

QTEST_GUILESS_MAIN(TestFlareReplay)
#include "tst_flarereplay.moc"
