// Replays a real day of GOES-15 one-minute data through the poll cycle as a
// 10 s poll sees it: six polls per minute, each with the feed up to that
// minute. Checks the flare-log rows around the day's largest flare.

#include "core/pollcycle.h"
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
};

Replay replay(const FluxSeries &day, const QString &log_path)
{
    const FlareLog log(log_path, [] { return QDateTime::fromString(LOGGED_AT, u"yyyy-MM-dd HH:mm:ss"_s); });
    PollCycle cycle(&log);
    Replay result;
    for (std::size_t minute = 0; minute < day.size(); ++minute) {
        const FluxSeries seen(day.begin(), day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch = std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen});
        for (int poll = 0; poll < POLLS_PER_MINUTE; ++poll) {
            const PollOutcome outcome = cycle.run(fetch);
            if (outcome.sound)
                result.sounds.append(*outcome.sound);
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

FlareLogRow row(const char *time, const char *flux, const char *flare_class, const char *note)
{
    return {LOGGED_AT, QString::fromLatin1(time), u"GOES-15"_s, QString::fromLatin1(flux),
            QString::fromLatin1(flare_class), QString::fromLatin1(note)};
}

} // namespace

class TestFlareReplay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void real_day_around_its_largest_flare();
    void same_day_scaled_to_an_x_flare();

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
    QCOMPARE(largest->time_tag, u"2012-06-01T22:41:00Z"_s);
}

void TestFlareReplay::real_day_around_its_largest_flare()
{
    // The day's largest flare peaks at C3.4 (3.391e-06 at 22:41). Its
    // steepest minute adds 3.1e-07 W/m², a rate of 5.1e-09/s, far below the
    // 5e-08/s that starts a rise: the phase stays quiet, and the log holds
    // only class changes, one per minute whose class text differs from the
    // minute before, written by the first of its six polls.
    const Replay day = replay(m_day, m_dir.filePath(u"real-day.csv"_s));

    const FlareLogRows expected = {
        row("2012-06-01T22:38:00Z", "3.243e-06", "C3.2", "class_change"),
        row("2012-06-01T22:39:00Z", "3.350e-06", "C3.3", "class_change"),
        row("2012-06-01T22:40:00Z", "3.383e-06", "C3.4", "class_change"),
        // 22:41 (3.391e-06) and 22:42 (3.387e-06) stay C3.4.
        row("2012-06-01T22:43:00Z", "3.337e-06", "C3.3", "class_change"),
        row("2012-06-01T22:45:00Z", "3.223e-06", "C3.2", "class_change"),
        row("2012-06-01T22:47:00Z", "3.142e-06", "C3.1", "class_change"),
        row("2012-06-01T22:49:00Z", "3.038e-06", "C3.0", "class_change"),
    };
    QCOMPARE(rows_between(day.rows, u"2012-06-01T22:38:00Z"_s, u"2012-06-01T22:49:00Z"_s), expected);

    for (const FlareLogRow &logged : day.rows)
        QCOMPARE(logged.note, u"class_change"_s);
    QCOMPARE(day.rows.first(), row("2012-06-01T00:00:00Z", "8.144e-07", "B8.1", "class_change"));
    QCOMPARE(day.phase_at.value(u"2012-06-01T22:41:00Z"_s), u"Phase: QUIET"_s);
    QCOMPARE(day.status_at.value(u"2012-06-01T22:41:00Z"_s), u"Status: OK"_s);
}

void TestFlareReplay::same_day_scaled_to_an_x_flare()
{
    // The same day with every flux times 100: the flare becomes an X3.4 whose
    // rates clear the thresholds. By hand, from 22:40 on, rates per second:
    // 22:40 +5.61e-08, 22:41 +1.24e-08 (still rising, counter 0);
    // 22:42 -6.40e-09: the first poll counts 1, the second completes the hold
    // at class X3.4: peak row, no class change (still X3.4);
    // 22:43 -8.32e-08 <= -3e-08: decay row, then the class change to X3.3;
    // later minutes keep decaying at class X and only change class.
    FluxSeries scaled = m_day;
    for (FluxSample &sample : scaled)
        sample.flux *= 100;
    const Replay day = replay(scaled, m_dir.filePath(u"scaled-day.csv"_s));

    QCOMPARE(day.phase_at.value(u"2012-06-01T22:41:00Z"_s), u"Phase: RISING"_s);
    const FlareLogRows expected = {
        row("2012-06-01T22:40:00Z", "3.383e-04", "X3.4", "class_change"),
        row("2012-06-01T22:42:00Z", "3.387e-04", "X3.4", "peak:X3.4:3.387e-04"),
        row("2012-06-01T22:43:00Z", "3.337e-04", "X3.3", "decay:X3.3"),
        row("2012-06-01T22:43:00Z", "3.337e-04", "X3.3", "class_change"),
        row("2012-06-01T22:45:00Z", "3.223e-04", "X3.2", "class_change"),
        row("2012-06-01T22:47:00Z", "3.142e-04", "X3.1", "class_change"),
    };
    QCOMPARE(rows_between(day.rows, u"2012-06-01T22:40:00Z"_s, u"2012-06-01T22:47:00Z"_s), expected);
    QCOMPARE(day.phase_at.value(u"2012-06-01T22:42:00Z"_s), u"Phase: RISING"_s);
    QCOMPARE(day.status_at.value(u"2012-06-01T22:43:00Z"_s), u"Status: DECAYING (from X3.4 peak 3.387e-04)"_s);
    QCOMPARE(day.status_at.value(u"2012-06-01T22:44:00Z"_s), u"Status: DECAY in progress"_s);
}

QTEST_GUILESS_MAIN(TestFlareReplay)
#include "tst_flarereplay.moc"
