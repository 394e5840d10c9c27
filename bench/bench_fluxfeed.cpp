// Parse of a whole three-day feed body, as every poll does it.

#include "bench/threedaybody.h"
#include "feeds/fluxfeed.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void BM_ParseThreeDayFeed(benchmark::State &state)
{
    // Built once outside the loop, so that the timing covers the parse and the release of its
    // result, not the making of the body.
    const QByteArray body = three_day_body();
    std::size_t samples = 0;
    for (auto _ : state) {
        const vantrel::FluxFetch fetch = vantrel::parse_flux_feed(body);
        // Overwritten on each pass; the counter after the loop reports the last parse's sample
        // count.
        samples = fetch.series.size();
        benchmark::DoNotOptimize(fetch.reading.flux);
    }
    state.counters["samples"] = double(samples);
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ParseThreeDayFeed)->Unit(benchmark::kMillisecond);

} // namespace
