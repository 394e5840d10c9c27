/*
 * Picks the time span that reaches back to an event, and places the event's line and label through
 * the graph's mapping.
 */
#include "ui/graph/graphmarker.h"

#include "ui/graph/graphstrokes.h"
#include "ui/graph/graphview.h"

#include <chrono>

namespace vantrel {

namespace {

// The label keeps this far from its line, its baseline this far below the plot's top.
constexpr double MARKER_LABEL_GAP = 4;
constexpr double MARKER_LABEL_BASELINE = 12;

} // namespace

std::optional<int> graph_span_containing(UtcTime newest, UtcTime time)
{
    // The spans run from shortest to longest, so the first hit is the shortest: an event 30 hours
    // old fails 24 and gets 72.
    for (const int hours : GRAPH_SPAN_HOURS) {
        if (time >= newest - std::chrono::hours(hours))
            return hours;
    }
    return std::nullopt;
}

std::optional<MarkerLine> graph_marker_line(const GraphMapping &mapping, const GraphMarker &marker,
                                            double label_width)
{
    if (marker.time < mapping.t0() || marker.time > mapping.t1())
        return std::nullopt;
    const QRectF &plot = mapping.plot();
    const double x = mapping.x_of(marker.time);
    double label_x = x + MARKER_LABEL_GAP;
    if (label_x + label_width > plot.right())
        label_x = x - MARKER_LABEL_GAP - label_width;
    return MarkerLine{x, flux_line_color(marker.flare_class), marker.flare_class.text(),
                      QPointF(label_x, plot.top() + MARKER_LABEL_BASELINE)};
}

} // namespace vantrel
