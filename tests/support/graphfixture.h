#pragma once

// Points and series the graph tests draw from.

#include "ui/graph/graphmapping.h"

#include <QRectF>
#include <QSize>

#include <chrono>
#include <vector>

namespace graph_fixture {

using vantrel::GraphPoint;
using vantrel::UtcTime;

inline const UtcTime START = *vantrel::parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));

// Points one minute apart with the given fluxes.
inline std::vector<GraphPoint> minute_points(const std::vector<double> &fluxes)
{
    std::vector<GraphPoint> points;
    for (std::size_t i = 0; i < fluxes.size(); ++i)
        points.push_back({START + std::chrono::minutes(i), fluxes[i]});
    return points;
}

inline vantrel::FluxSeries series_at(const std::vector<std::chrono::seconds> &offsets)
{
    vantrel::FluxSeries series;
    for (const auto offset : offsets) {
        vantrel::FluxSample sample;
        sample.time = START + offset;
        sample.flux = 1e-06 + double(offset.count()) * 1e-12;
        series.push_back(sample);
    }
    return series;
}

inline const QRectF PLOT_480 = vantrel::graph_plot_rect(QSize(480, 240));

// `count` points `step` apart from START, every one at `flux` but for a
// single sample at `spike`.
inline std::vector<GraphPoint> quiet_with_spike(int count, std::size_t spike_at, double spike,
                                         std::chrono::seconds step = std::chrono::minutes(1),
                                         double flux = 1e-07)
{
    std::vector<GraphPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({START + i * step, std::size_t(i) == spike_at ? spike : flux});
    return points;
}

// Minute points from `start` for `minutes` minutes, both ends included.
inline std::vector<GraphPoint> minutes_from(UtcTime start, int minutes)
{
    std::vector<GraphPoint> points;
    for (int i = 0; i <= minutes; ++i)
        points.push_back({start + std::chrono::minutes(i), 2e-06});
    return points;
}

} // namespace graph_fixture
