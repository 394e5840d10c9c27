// The drill as scripts/run starts it serves, beside the X-ray feed, the
// recorded region feed and SWPC's flare list of the drill's own flare: the
// Regions window and History's SWPC tab are filled during a drill. The feeds
// are read with the program's own clients from the replay server's process.

#include "core/flare/flareclass.h"
#include "core/spaceweather/spacescales.h"
#include "core/tuning.h"
#include "feeds/flarelistclient.h"
#include "feeds/flarelistfeed.h"
#include "feeds/fluxfeed.h"
#include "feeds/regionfeed.h"
#include "feeds/spaceweatherclients.h"
#include "feeds/spaceweatherfeed.h"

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
// The space weather that follows the drill's flare: option and file.
const std::pair<QString, QString> SPACE_WEATHER[] = {
    {u"--protons"_s, u"resources/replays/x-class-drill-protons.json"_s},
    {u"--kp-minute"_s, u"resources/replays/x-class-drill-kp-1m.json"_s},
    {u"--kp"_s, u"resources/replays/x-class-drill-kp.json"_s},
    {u"--scales"_s, u"resources/replays/x-class-drill-scales.json"_s},
    {u"--alerts"_s, u"resources/replays/x-class-drill-alerts.json"_s},
};

// The replay server as the drill starts it, from `start`; its host, or empty.
QString start_replay(QProcess &replay, const QString &start)
{
    QStringList arguments{u"--day"_s, source_file(RECORDING), u"--start"_s, start, u"--speed"_s, u"7"_s};
    for (const auto &[option, file] : SPACE_WEATHER)
        arguments << option << source_file(file);
    replay.start(QStringLiteral(VANTREL_REPLAY_EXECUTABLE), arguments);
    if (!replay.waitForReadyRead(10000))
        return {};
    const QString line = QString::fromUtf8(replay.readLine()).trimmed();
    return line.startsWith(u"VANTREL_SWPC_URL="_s) ? line.section(u'=', 1) : QString();
}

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
    void space_weather_follows_the_flare_data();
    void space_weather_follows_the_flare();
};

void TestDrillFeeds::run_script_serves_the_side_feeds()
{
    // The files the test below serves are the ones the drill serves.
    QFile script(source_file(u"scripts/run"_s));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    QVERIFY(text.contains(u"--regions \"$VANTREL_ROOT/%1\""_s.arg(REGIONS)));
    QVERIFY(text.contains(u"--flares \"$VANTREL_ROOT/%1\""_s.arg(FLARES)));
    for (const auto &[option, file] : SPACE_WEATHER)
        QVERIFY2(text.contains(u"%1 \"$VANTREL_ROOT/%2\""_s.arg(option, file)), qPrintable(option));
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

void TestDrillFeeds::space_weather_follows_the_flare_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("s_level");
    QTest::addColumn<int>("g_level");
    QTest::addColumn<QList<int>>("scales_now");
    QTest::addColumn<QStringList>("alert_codes");
    // SWPC's scales and alerts as issued by the minute on the air: before
    // the flare only the day before's watch is out.
    QTest::newRow("before the flare") << u"00:59"_s << 0 << 0 << QList<int>{0, 0, 0} << QStringList{u"WATA50"_s};
    QTest::newRow("at the peak") << u"01:14"_s << 0 << 0 << QList<int>{3, 0, 0}
                                 << QStringList{u"ALTXMF"_s, u"WATA50"_s};
    QTest::newRow("after it: S2 and G3")
        << u"01:33"_s << 2 << 3 << QList<int>{0, 2, 3}
        << QStringList{u"ALTK07"_s, u"ALTPX1"_s, u"WARPX1"_s, u"ALTXMF"_s, u"WATA50"_s};
}

void TestDrillFeeds::space_weather_follows_the_flare()
{
    QFETCH(QString, start);
    QFETCH(int, s_level);
    QFETCH(int, g_level);
    QFETCH(QList<int>, scales_now);
    QFETCH(QStringList, alert_codes);
    QProcess replay;
    const QString host = start_replay(replay, start);
    QVERIFY(!host.isEmpty());
    Settings settings;
    settings.set_host(Host::SwpcData, host);

    ProtonClient protons(protons_primary_url(settings), protons_secondary_url(settings));
    const auto flux = protons.fetch();
    QVERIFY(flux.value);
    QCOMPARE(proton_level(flux.value->latest()->pfu), s_level);
    const auto estimate = make_kp_minute_client(kp_minute_url(settings))->fetch();
    QVERIFY(estimate.value);
    QCOMPARE(storm_level(estimate.value->samples.back().kp), g_level);
    QVERIFY(make_kp_client(kp_url(settings))->fetch().value);

    const auto scales = make_scales_client(scales_url(settings))->fetch();
    QVERIFY(scales.value);
    QCOMPARE(scales.value->outlook[0]->g, std::optional<int>(3));
    QVERIFY(scales.value->now);
    const ScalesDay &now = *scales.value->now;
    QCOMPARE(QList<int>({now.r.value_or(-1), now.s.value_or(-1), now.g.value_or(-1)}), scales_now);
    const auto alerts = make_alerts_client(alerts_url(settings))->fetch();
    QVERIFY(alerts.value);
    QStringList codes;
    for (const SpaceAlert &alert : alerts.value->alerts)
        codes << alert.message_code;
    QCOMPARE(codes, alert_codes);

    replay.kill();
    replay.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDrillFeeds)
#include "tst_drillfeeds.moc"
