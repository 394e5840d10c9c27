// Parse of a whole three-day feed body, as every poll does it.

#include "feeds/fluxfeed.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Three copies of the real recorded day, shifted by one day each: 8640
// objects, about 1.8 MB, laid out like the live feed.
QByteArray three_day_body()
{
    QFile file(QStringLiteral(VANTREL_SHARED_FIXTURES "/goes15-2012-06-01-1m.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray day = file.readAll();
    QByteArray body = "[";
    for (int shift = 0; shift < 3; ++shift) {
        QByteArray copy = day.mid(1, day.lastIndexOf(']') - 1);
        copy.replace("2012-06-01T", QByteArray("2012-06-0") + QByteArray::number(1 + shift) + "T");
        if (shift > 0)
            body += ", ";
        body += copy;
    }
    body += "]";
    return body;
}

void BM_ParseThreeDayFeed(benchmark::State &state)
{
    QByteArray body = three_day_body();
    body.reserve(body.size() + 64);
    std::size_t samples = 0;
    for (auto _ : state) {
        const vantrel::FluxFetch fetch = vantrel::parse_flux_feed(body);
        samples = fetch.series.size();
        benchmark::DoNotOptimize(fetch.reading.flux);
    }
    state.counters["samples"] = double(samples);
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ParseThreeDayFeed)->Unit(benchmark::kMillisecond);

} // namespace
