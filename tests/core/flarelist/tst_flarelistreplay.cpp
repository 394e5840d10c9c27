// A real day of GOES-15 data replayed through the poll cycle as a 10 s poll
// sees it, and the day's largest flare as SWPC's rules record it, matched
// with the rows the monitor logged live. The official record is in the
// list's own shape in tests/data; its times follow SWPC's definition applied
// to the same recording: begin at the first of four strictly rising minutes
// whose last is 1.4 times the first (22:29), peak at the highest minute
// (22:41, C3.4), end at the first minute back halfway from the peak to the
// flux at the begin (23:04).

#include "core/flarelist/flarelistmatch.h"
#include "core/flarelist/flarelisttext.h"
#include "core/poll/pollcycle.h"
#include "feeds/flarelistfeed.h"
#include "feeds/fluxfeed.h"
#include "log/flarelog.h"
#include "log/flarelogevents.h"

#include "tests/support/loopbackserver.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

constexpr int POLLS_PER_MINUTE = 6;

FlareLogTable replay(const FluxSeries &day, const QString &log_path)
{
    FlareLog log(log_path, [] { return QDateTime(QDate(2012, 6, 2), QTime(0, 0)); });
    PollCycle cycle(&log);
    for (std::size_t minute = 0; minute < day.size(); ++minute) {
        const FluxSeries seen(day.begin(), day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
        for (int poll = 0; poll < POLLS_PER_MINUTE; ++poll)
            cycle.run(fetch);
    }
    return log.read_rows();
}

FlareList official_record(double scale)
{
    std::optional<FlareList> list =
        parse_flare_list(read_fixture(source_file(u"tests/data/xray-flares-2012-06-01-derived.json"_s)));
    if (!list || list->flares.size() != 1)
        qFatal("the official record does not read");
    OfficialFlare &flare = list->flares.front();
    if (scale != 1.0) {
        *flare.peak_flux *= scale;
        flare.peak_class = u"X3.4"_s;
    }
    list->fetched_at = *parse_time_tag(std::string_view("2012-06-02T00:00:00Z"));
    return *list;
}

// What the History view writes for the flare: the log's row that stands for it.
QString logged_text(const FlareLogTable &rows, const FlareLogMatch &match)
{
    if (match.summary_row < 0)
        return logged_match_text(0, false, {}, std::nullopt);
    return logged_match_text(match.rows, match.summary_is_peak,
                             rows.text(match.summary_row, FlareLogField::FlareClass),
                             parse_time_tag(rows.text(match.summary_row, FlareLogField::EventTime)));
}

QStringList event_times(const FlareLogTable &rows, const std::vector<qsizetype> &picked)
{
    QStringList times;
    for (const qsizetype row : picked)
        times << rows.text(row, FlareLogField::EventTime) + u' ' + rows.text(row, FlareLogField::FlareClass);
    return times;
}

} // namespace

class TestFlareListReplay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void official_record_beside_the_live_rows();
    void scaled_to_an_x_flare_the_peak_row_stands_for_it();

private:
    FluxSeries m_day;
    QTemporaryDir m_dir;
};

void TestFlareListReplay::initTestCase()
{
    const FluxFetch fetch =
        parse_flux_feed(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s)));
    QVERIFY(!fetch.reading.outage);
    m_day = fetch.series;
}

void TestFlareListReplay::official_record_beside_the_live_rows()
{
    const FlareLogTable rows = replay(m_day, m_dir.filePath(u"real-day.csv"_s));
    const FlareList list = official_record(1.0);
    const OfficialFlare &flare = list.flares.front();
    QCOMPARE(official_flare_name(flare), u"SWPC C3.4 \u00b7 22:29-23:04"_s);
    QCOMPARE(flare_duration_text(flare), u"35 min"_s);

    const FlareListMatch match =
        match_flare_list(list.flares, logged_events(rows), flare_list_coverage(list));
    // A climb from 22:14 that NOAA's rule finds at 22:25 (C1.0), four
    // minutes before SWPC's begin; the slow decay stays in C class past
    // SWPC's end to the day's last minute: the class changes of the climb,
    // of SWPC's hours and of the tail, and the flare's peak and decay rows,
    // all one flare. The peak row gives SWPC's peak minute.
    QCOMPARE(logged_text(rows, match.flares.front()), u"peak C3.4 at 22:41, 40 rows"_s);

    // The record holds the day's largest flare only, so the smaller events
    // (05:28, 17:05, 19:39) are not in it, each with all its rows; the climb
    // and the tail of the listed flare are its own, never unlisted.
    const QStringList unlisted = event_times(rows, match.unlisted_rows);
    // 05:27's 9.963e-07 shows as C1.0, the first C row of the morning's flare.
    QCOMPARE(unlisted.first(), u"2012-06-01T05:27:00Z C1.0"_s);
    QVERIFY(unlisted.contains(u"2012-06-01T05:33:00Z C2.2"_s));
    QVERIFY(unlisted.contains(u"2012-06-01T05:55:00Z C1.0"_s));
    QVERIFY(unlisted.contains(u"2012-06-01T17:10:00Z C2.4"_s));
    QVERIFY(unlisted.contains(u"2012-06-01T19:40:00Z C1.8"_s));
    const QStringList around(std::find_if(unlisted.begin(), unlisted.end(),
                                          [](const QString &entry) { return entry >= u"2012-06-01T22"_s; }),
                             unlisted.end());
    QCOMPARE(around, QStringList{});
}

void TestFlareListReplay::scaled_to_an_x_flare_the_peak_row_stands_for_it()
{
    // Every flux times 100: the rates clear the thresholds and the phase
    // machine writes its peak row, which carries the rise's highest sample:
    // SWPC's peak minute.
    FluxSeries scaled = m_day;
    for (FluxSample &sample : scaled)
        sample.flux *= 100;
    const FlareLogTable rows = replay(scaled, m_dir.filePath(u"scaled-day.csv"_s));
    const FlareList list = official_record(100.0);
    const FlareListMatch match =
        match_flare_list(list.flares, logged_events(rows), flare_list_coverage(list));
    const FlareLogMatch &flare = match.flares.front();
    QVERIFY(flare.summary_is_peak);
    QCOMPARE(rows.text(flare.summary_row, FlareLogField::Note), u"peak:X3.4:3.391e-04"_s);
    QVERIFY(logged_text(rows, flare).startsWith(u"peak X3.4 at 22:41, "_s));
}

QTEST_GUILESS_MAIN(TestFlareListReplay)
#include "tst_flarelistreplay.moc"
