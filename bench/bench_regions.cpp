// The active region feed on the real 30-day fixture: the parse every refresh
// does, and the table fill of the tracker window.

#include "bench/benchapplication.h"
#include "feeds/regionfeed.h"
#include "ui/regions/regiontrackerwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableWidget>

namespace {

// 312 records over 30 days, about 198 KB; the newest day holds 9 regions.
QByteArray region_feed_body()
{
    QFile file(QStringLiteral(VANTREL_SOURCE_DIR "/tests/data/solar_regions-2026-06-26.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray body = file.readAll();
    body.reserve(body.size() + 64); // the padding the HTTP layer leaves
    return body;
}

void BM_ParseRegionFeed(benchmark::State &state)
{
    const QByteArray body = region_feed_body();
    std::size_t regions = 0;
    for (auto _ : state) {
        const vantrel::RegionFetch fetch = vantrel::parse_solar_regions(body);
        regions = fetch.regions.size();
        benchmark::DoNotOptimize(fetch.day);
    }
    state.counters["regions"] = double(regions);
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ParseRegionFeed)->Unit(benchmark::kMicrosecond);

// A refresh without the network: parse, then fill the table of a shown window.
void BM_TrackerRefresh(benchmark::State &state)
{
    ensure_bench_application();
    const QByteArray body = region_feed_body();
    vantrel::RegionTrackerWindow window{vantrel::Settings()};
    window.show_fetch(vantrel::parse_solar_regions(body));
    const auto *table = window.findChild<QTableWidget *>(QStringLiteral("table"));
    for (auto _ : state) {
        window.show_fetch(vantrel::parse_solar_regions(body));
        benchmark::DoNotOptimize(table->rowCount());
    }
    state.counters["rows"] = double(table->rowCount());
}
BENCHMARK(BM_TrackerRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
