// The Radio Map's paint: at its default size and at 1920 x 1080 with the
// band raster of the minute cached (every repaint but one a minute), and the
// repaint that computes a new minute's raster and map image.

#include "bench/benchapplication.h"
#include "ui/radiomap/radiomapwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <memory>

namespace {

const vantrel::UtcTime DRILL_PEAK = *vantrel::parse_time_tag(std::string_view("2026-08-12T08:55:00Z"));

QSize bench_size(const benchmark::State &state)
{
    if (state.range(0) == 0)
        return vantrel::RadioMapWindow().size();
    return {int(state.range(0)), int(state.range(1))};
}

// Args {0, 0}: the window's default size.
void BM_RadioMapPaint(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::RadioMapWindow window(nullptr, {}, [] { return DRILL_PEAK; });
    window.set_reading(2.3e-04, vantrel::FlareClass::parse(u"X2.3"), DRILL_PEAK, false);
    window.set_station(vantrel::parse_station(u"JO62qm").station);
    const QSize size = bench_size(state);
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    for (auto _ : state)
        window.render(&image);
    state.counters["width"] = size.width();
    state.counters["rasters"] = window.raster_computations();
}
BENCHMARK(BM_RadioMapPaint)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A new minute each paint: the raster and the map image made again.
void BM_RadioMapNewMinute(benchmark::State &state)
{
    ensure_bench_application();
    auto now = std::make_shared<vantrel::UtcTime>(DRILL_PEAK);
    vantrel::RadioMapWindow window(nullptr, {}, [now] { return *now; });
    window.set_reading(2.3e-04, vantrel::FlareClass::parse(u"X2.3"), DRILL_PEAK, false);
    const QSize size = bench_size(state);
    window.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    for (auto _ : state) {
        *now += std::chrono::minutes(1);
        window.render(&image);
    }
}
BENCHMARK(BM_RadioMapNewMinute)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The band raster alone, one cell a pixel of the map at 1920 x 1080.
void BM_RadioMapRaster(benchmark::State &state)
{
    auto minute = std::chrono::floor<std::chrono::minutes>(DRILL_PEAK);
    for (auto _ : state) {
        minute += std::chrono::minutes(1);
        const vantrel::HfAbsorptionRaster raster =
            vantrel::hf_absorption_raster(2.3e-04, minute, QSize(1904, 952));
        benchmark::DoNotOptimize(raster.mhz.data());
    }
}
BENCHMARK(BM_RadioMapRaster)->Unit(benchmark::kMicrosecond);

// The same with both polar caps drawn in (an S2 proton event, Kp 7): the
// raster of every minute of a proton event.
void BM_RadioMapRasterWithPolarCaps(benchmark::State &state)
{
    auto minute = std::chrono::floor<std::chrono::minutes>(DRILL_PEAK);
    for (auto _ : state) {
        minute += std::chrono::minutes(1);
        const vantrel::HfAbsorptionRaster raster = vantrel::hf_absorption_raster(
            2.3e-04, minute, QSize(1904, 952), vantrel::PolarCapInputs{152.0, 7.0});
        benchmark::DoNotOptimize(raster.mhz.data());
    }
}
BENCHMARK(BM_RadioMapRasterWithPolarCaps)->Unit(benchmark::kMicrosecond);

} // namespace
