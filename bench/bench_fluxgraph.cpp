// The flux graph's work per poll over a full three-day feed (8640 long-band
// samples, one every 30 s): the six-hour cut, and one paint at the initial
// size and at a large one.

#include "ui/fluxgraphwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>

namespace {

void ensure_graph_application()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantrel_bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

vantrel::FluxSeries three_day_series()
{
    const vantrel::UtcTime start = *vantrel::parse_time_tag(std::string_view("2026-08-10T00:00:00Z"));
    vantrel::FluxSeries series;
    for (int i = 0; i < 8640; ++i) {
        vantrel::FluxSample sample;
        sample.time = start + std::chrono::seconds(30 * i);
        sample.flux = 1e-06 * (1.5 + std::sin(i / 200.0)) + 1e-08 * (i % 7);
        series.push_back(sample);
    }
    return series;
}

void BM_GraphUpdateData(benchmark::State &state)
{
    ensure_graph_application();
    const vantrel::FluxSeries series = three_day_series();
    vantrel::FluxGraphWindow window;
    for (auto _ : state) {
        window.update_data(series, 4e-07, QStringLiteral("C2.5"));
        benchmark::DoNotOptimize(window.points().data());
    }
}
BENCHMARK(BM_GraphUpdateData)->Unit(benchmark::kMicrosecond);

void BM_GraphPaint(benchmark::State &state)
{
    ensure_graph_application();
    vantrel::FluxGraphWindow window;
    window.update_data(three_day_series(), 4e-07, QStringLiteral("C2.5"));
    const QSize size(int(state.range(0)), int(state.range(1)));
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&image);
    state.counters["points"] = double(window.points().size());
}
BENCHMARK(BM_GraphPaint)->Args({480, 240})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

} // namespace
