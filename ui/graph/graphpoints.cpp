#include "ui/graph/graphpoints.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vantrel {

std::vector<GraphPoint> graph_window_points(const FluxSeries &series, int span_seconds)
{
    std::vector<GraphPoint> points;
    if (series.empty())
        return points;
    const UtcTime cutoff = series.back().time - std::chrono::seconds(span_seconds);
    for (const FluxSample &sample : series) {
        // A sample the instrument did not see (an eclipse zero, the floor) is
        // no flux: it keeps its place in time without one, so the line breaks.
        if (sample.time >= cutoff)
            points.push_back({sample.time, is_usable_flux(sample.flux) ? sample.flux : GRAPH_NO_FLUX});
    }
    return points;
}

std::vector<GraphPoint> graph_span_points(std::span<const GraphPoint> points, int span_seconds)
{
    if (points.empty())
        return {};
    const UtcTime cutoff = points.back().time - std::chrono::seconds(span_seconds);
    std::vector<GraphPoint> kept;
    std::copy_if(points.begin(), points.end(), std::back_inserter(kept),
                 [cutoff](const GraphPoint &point) { return point.time >= cutoff; });
    return kept;
}

} // namespace vantrel
