#pragma once

#include "core/text/timetag.h"
#include "feeds/fluxfeed.h"

#include <limits>
#include <span>
#include <vector>

// The points the flux graph draws: the window of the series it keeps.

namespace vantrel {

// Length of the graph's time window: six hours.
inline constexpr int GRAPH_WINDOW_SECONDS = 21600;

// The flux of a point where the instrument saw nothing: the line breaks there.
inline constexpr double GRAPH_NO_FLUX = std::numeric_limits<double>::quiet_NaN();

struct GraphPoint
{
    UtcTime time;
    double flux = 0.0;

    friend bool operator==(const GraphPoint &, const GraphPoint &) = default;
};

// The samples at or after the newest sample's time minus `span_seconds`, in
// series order; empty for an empty series. A sample that is no usable flux
// (zero, negative, the instrument's floor) keeps its time with GRAPH_NO_FLUX.
std::vector<GraphPoint> graph_window_points(const FluxSeries &series,
                                            int span_seconds = GRAPH_WINDOW_SECONDS);
// The same cut of points already kept, oldest first.
std::vector<GraphPoint> graph_span_points(std::span<const GraphPoint> points, int span_seconds);

} // namespace vantrel
