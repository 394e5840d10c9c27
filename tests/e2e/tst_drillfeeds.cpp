// The drill as scripts/run starts it serves, beside the X-ray feed, the
// recorded region feed and SWPC's flare list of the drill's own flare: the
// Regions window and History's SWPC tab are filled during a drill. The feeds
// are read with the program's own clients from the replay server's process.

#include "core/flare/flareclass.h"
#include "core/tuning.h"
#include "feeds/flarelistclient.h"
#include "feeds/flarelistfeed.h"
#include "feeds/fluxfeed.h"
#include "feeds/regionfeed.h"

#include "tests/support/loopbackserver.h"

#include <QFile>
#include <QProcess>
#include <QtTest/QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

const QString RECORDING = u"resources/replays/x-class-drill.json"_s;
const QString REGIONS = u"resources/replays/solar_regions-2026-06-26.json"_s;
const QString FLARES = u"resources/replays/x-class-drill-flares.json"_s;

UtcTime drill_time(int hour, int minute)
{
    using namespace std::chrono;
    return sys_days(year(2026) / 1 / 1) + hours(hour) + minutes(minute);
}

} // namespace

class TestDrillFeeds final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void run_script_serves_the_side_feeds();
    void replay_serves_regions_and_the_drills_flare();
    void flare_list_matches_the_recording();
};

void TestDrillFeeds::run_script_serves_the_side_feeds()
{
    // The files the test below serves are the ones the drill serves.
    QFile script(source_file(u"scripts/run"_s));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    QVERIFY(text.contains(u"--regions \"$VANTREL_ROOT/%1\""_s.arg(REGIONS)));
    QVERIFY(text.contains(u"--flares \"$VANTREL_ROOT/%1\""_s.arg(FLARES)));
    // The region file is the recorded feed the tests read.
    QCOMPARE(read_fixture(source_file(REGIONS)),
             read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s)));
}

void TestDrillFeeds::replay_serves_regions_and_the_drills_flare()
{
    QProcess replay;
    replay.start(QStringLiteral(VANTREL_REPLAY_EXECUTABLE),
                 {u"--day"_s, source_file(RECORDING), u"--regions"_s, source_file(REGIONS), u"--flares"_s,
                  source_file(FLARES), u"--start"_s, u"00:59"_s, u"--speed"_s, u"7"_s});
    QVERIFY(replay.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(replay.readLine()).trimmed();
    QVERIFY2(line.startsWith(u"VANTREL_SWPC_URL="_s), qPrintable(line));
    Settings settings;
    settings.set_host(Host::SwpcData, line.section(u'=', 1));

    const RegionFetch regions = fetch_solar_regions(regions_url(settings));
    QCOMPARE(regions.failure, std::nullopt);
    QCOMPARE(regions.day, std::optional(u"2026-06-26"_s));
    QCOMPARE(regions.regions.size(), std::size_t(9));

    FlareListClient client(flare_list_url(settings));
    const FlareListAnswer answer = client.fetch_answer();
    QVERIFY(answer.list);
    QCOMPARE(answer.list->flares.size(), std::size_t(1));
    const OfficialFlare &flare = answer.list->flares.front();
    QCOMPARE(flare.begin, drill_time(1, 5));
    QCOMPARE(flare.peak, std::optional(drill_time(1, 14)));
    QCOMPARE(flare.end, std::optional(drill_time(1, 17)));
    QCOMPARE(flare.peak_class, u"X2.3"_s);

    replay.kill();
    replay.waitForFinished();
}

void TestDrillFeeds::flare_list_matches_the_recording()
{
    // The list's flare is the recording's, as SWPC finds flares: it begins at
    // the first of four values above B1, strictly rising, the last over 1.4
    // times the first; it peaks at the recording's top minute and class.
    const FluxSeries series = parse_flux_feed(read_fixture(source_file(RECORDING))).series;
    QVERIFY(series.size() > 4);
    const auto begins = [&series](std::size_t i) {
        for (std::size_t k = i; k < i + 4; ++k) {
            if (series[k].flux <= B_BAND_FLUX || (k > i && series[k].flux <= series[k - 1].flux))
                return false;
        }
        return series[i + 3].flux > 1.4 * series[i].flux;
    };
    std::size_t first = 0;
    while (first + 4 <= series.size() && !begins(first))
        ++first;
    QVERIFY(first + 4 <= series.size());
    const auto top =
        std::max_element(series.begin(), series.end(),
                         [](const FluxSample &a, const FluxSample &b) { return a.flux < b.flux; });

    const std::optional<FlareList> list = parse_flare_list(read_fixture(source_file(FLARES)));
    QVERIFY(list);
    QCOMPARE(list->skipped, 0);
    QCOMPARE(list->flares.size(), std::size_t(1));
    const OfficialFlare &flare = list->flares.front();
    QCOMPARE(flare.begin, series[first].time);
    QCOMPARE(flare.peak, std::optional(top->time));
    QCOMPARE(flare.peak_class, flux_to_class(top->flux));
    QVERIFY(flare.end && *flare.end > *flare.peak);
}

QTEST_GUILESS_MAIN(TestDrillFeeds)
#include "tst_drillfeeds.moc"
