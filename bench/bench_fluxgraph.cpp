// The flux graph's work per poll over a full three-day feed (8640 long-band
// samples, one every 30 s): the six-hour cut, and one paint at the initial
// size and at a large one, for each span on both scales, with the proton and
// Kp plot under it too; and the cursor read-out's nearest-sample lookup over
// three days of one-minute points.

#include "bench/benchapplication.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/graph/graphaxes.h"
#include "ui/graph/graphmapping.h"
#include "ui/graph/graphmarks.h"
#include "ui/graph/graphreadout.h"
#include "ui/graph/graphstrokes.h"
#include "ui/graph/graphview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cmath>

namespace {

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
    ensure_bench_application();
    const vantrel::FluxSeries series = three_day_series();
    vantrel::FluxGraphWindow window;
    for (auto _ : state) {
        window.update_data(series, 4e-07, vantrel::FlareClass::parse(u"C2.5"));
        benchmark::DoNotOptimize(window.points().data());
    }
}
BENCHMARK(BM_GraphUpdateData)->Unit(benchmark::kMicrosecond);

void BM_GraphPaint(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::FluxGraphWindow window;
    window.update_data(three_day_series(), 4e-07, vantrel::FlareClass::parse(u"C2.5"));
    const QSize size(int(state.range(0)), int(state.range(1)));
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&image);
    state.counters["points"] = double(window.points().size());
}
BENCHMARK(BM_GraphPaint)->Args({480, 240})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// One paint of the given span (hours) and size on either scale.
void paint_span(benchmark::State &state, vantrel::GraphScale scale)
{
    ensure_bench_application();
    vantrel::FluxGraphWindow window;
    window.update_data(three_day_series(), 4e-07, vantrel::FlareClass::parse(u"C2.5"));
    window.set_scale(scale);
    window.set_span_hours(int(state.range(0)));
    const QSize size(int(state.range(1)), int(state.range(2)));
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&image);
    state.counters["points"] = double(window.points().size());
}

void BM_GraphPaintLinear(benchmark::State &state)
{
    paint_span(state, vantrel::GraphScale::Linear);
}

void BM_GraphPaintLog(benchmark::State &state)
{
    paint_span(state, vantrel::GraphScale::Logarithmic);
}

void span_and_size_args(benchmark::internal::Benchmark *bench)
{
    for (const int hours : vantrel::GRAPH_SPAN_HOURS) {
        bench->Args({hours, 480, 240});
        bench->Args({hours, 1920, 1080});
    }
}
BENCHMARK(BM_GraphPaintLinear)->Apply(span_and_size_args)->Unit(benchmark::kMicrosecond);

// The short channel of the same three days as on the recorded day: about a
// hundredth of the long one, a little noisier, and at the instrument's floor
// now and then (38 of the day's 1440 minutes). The worst case flickers
// between the floor and a tenth of the long channel every third sample.
vantrel::ShortBandSeries three_day_short_series(const vantrel::FluxSeries &series, bool flickering)
{
    vantrel::ShortBandSeries short_series;
    for (std::size_t i = 0; i < series.size(); ++i) {
        double flux = series[i].flux / 100 * (1.0 + 0.3 * std::sin(double(i) / 7.0));
        if (i % 40 == 0)
            flux = 1e-09;
        if (flickering)
            flux = i % 3 == 0 ? 1e-09 : series[i].flux / 12;
        short_series.push_back({series[i].time, flux});
    }
    return short_series;
}

// The three-day paint with both channels drawn, on the scale given by the
// first argument (0 linear, 1 log); the last argument 1 for the flickering short channel.
void BM_GraphPaintBothChannels(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::FluxGraphWindow window;
    const vantrel::FluxSeries series = three_day_series();
    window.update_data(series, 4e-07, vantrel::FlareClass::parse(u"C2.5"),
                       three_day_short_series(series, state.range(3) != 0));
    window.set_scale(state.range(0) ? vantrel::GraphScale::Logarithmic : vantrel::GraphScale::Linear);
    window.set_span_hours(72);
    window.set_short_band_shown(true);
    const QSize size(int(state.range(1)), int(state.range(2)));
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&image);
    state.counters["points"] = double(window.points().size() + window.short_points().size());
}
BENCHMARK(BM_GraphPaintBothChannels)
    ->Args({1, 1920, 1080, 0})
    ->Args({0, 1920, 1080, 0})
    ->Args({1, 1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphPaintLog)->Apply(span_and_size_args)->Unit(benchmark::kMicrosecond);

// Three days of 5-minute >=10 MeV protons over the long series' time, an S2
// event on the last day (more than the one-day file the client reads), and
// the 3-hour Kp of those days from quiet to a G3 storm, the latest interval
// an estimate.
void feed_space_weather(vantrel::FluxGraphWindow &window, const vantrel::FluxSeries &series)
{
    const vantrel::UtcTime start = series.front().time;
    const vantrel::UtcTime end = series.back().time;
    vantrel::ProtonSeries protons;
    for (auto time = start; time <= end; time += std::chrono::minutes(5)) {
        const double hours_left = vantrel::seconds_between(time, end) / 3600.0;
        protons.samples.push_back({time, hours_left < 20 ? 150.0 / (1.0 + hours_left) : 0.3});
    }
    vantrel::KpSeries kp;
    int index = 0;
    for (auto time = start; time < end; time += std::chrono::hours(3), ++index)
        kp.samples.push_back({time, (index % 22) / 3.0, false});
    vantrel::KpMinuteSeries minute;
    minute.samples.push_back({end, 7.0});
    window.set_space_weather(&protons, &kp, &minute);
}

// The whole three-day paint with the second plot under the X-ray plot, on
// the scale given by the argument (0 linear, 1 log): the figure beside
// BM_GraphPaintLog/72/1920/1080 and BM_GraphPaintLinear/72/1920/1080.
void BM_GraphPaintWithSpacePlot(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::FluxGraphWindow window;
    const vantrel::FluxSeries series = three_day_series();
    window.update_data(series, 4e-07, vantrel::FlareClass::parse(u"C2.5"));
    feed_space_weather(window, series);
    window.set_scale(state.range(0) ? vantrel::GraphScale::Logarithmic : vantrel::GraphScale::Linear);
    window.set_span_hours(72);
    const QSize size(int(state.range(1)), int(state.range(2)));
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&image);
    state.counters["points"] = double(window.points().size() + window.space_data().protons.size());
}
BENCHMARK(BM_GraphPaintWithSpacePlot)
    ->Args({1, 1920, 1080})
    ->Args({0, 1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// Three days of one-minute points, as the feed gives them.
std::vector<vantrel::GraphPoint> three_days_of_minutes()
{
    const vantrel::UtcTime start = *vantrel::parse_time_tag(std::string_view("2026-08-10T00:00:00Z"));
    std::vector<vantrel::GraphPoint> points;
    for (int i = 0; i <= 72 * 60; ++i)
        points.push_back({start + std::chrono::minutes(i), 1e-06 * (1.5 + std::sin(i / 100.0))});
    return points;
}

// The lookup under the cursor, at a new column each time across a 1920 px window.
void BM_GraphNearestSample(benchmark::State &state)
{
    const auto points = three_days_of_minutes();
    const QRectF plot = vantrel::graph_plot_rect(QSize(1920, 1080));
    const vantrel::GraphMapping mapping(plot, points, vantrel::GraphScale::Logarithmic);
    double x = plot.left();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantrel::graph_nearest_index(mapping, points, x));
        x = x < plot.right() ? x + 7.3 : plot.left();
    }
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_GraphNearestSample)->Unit(benchmark::kMicrosecond);

// The whole read-out: lookup, and the time, class and flux text.
void BM_GraphReadout(benchmark::State &state)
{
    const auto points = three_days_of_minutes();
    const QRectF plot = vantrel::graph_plot_rect(QSize(1920, 1080));
    const vantrel::GraphMapping mapping(plot, points, vantrel::GraphScale::Logarithmic);
    double x = plot.left();
    for (auto _ : state) {
        auto readout = vantrel::graph_readout(mapping, points, QPointF(x, plot.center().y()));
        benchmark::DoNotOptimize(readout);
        x = x < plot.right() ? x + 7.3 : plot.left();
    }
}
BENCHMARK(BM_GraphReadout)->Unit(benchmark::kMicrosecond);

} // namespace
