#pragma once

#include "core/flare/flareclass.h"
#include "ui/graph/graphmapping.h"

#include <QPolygonF>

#include <span>
#include <vector>

// The flux line as the graph strokes it, and its colour.

namespace vantrel {

// When the points outnumber the plot's pixel columns more than three times
// over, a column with more than two points keeps only its lowest and highest,
// so long spans draw a bounded line and no peak is lost. Six hours of even
// 30-second samples stay under that at the smallest window size.
inline constexpr int GRAPH_CROWDED_POINTS_PER_COLUMN = 3;
inline constexpr int GRAPH_COLUMN_KEEP = 2;
// A longer run is stroked in pieces of GRAPH_STROKE_POINTS segments: the
// rasterizer's cost for one outline grows faster than its length. The
// six-hour line (721 points even with 30-second samples) stays one stroke.
inline constexpr int GRAPH_WHOLE_STROKE_POINTS = 1024;
inline constexpr int GRAPH_STROKE_POINTS = 128;

// The flux line as screen polylines, in time order. A flux the axis cannot
// show breaks the line (a point alone between two breaks is a polyline of one
// point); crowded pixel columns keep their lowest and highest point (the
// line's first and last point stay); a run longer than
// GRAPH_WHOLE_STROKE_POINTS comes in pieces that share their joining point.
std::vector<QPolygonF> graph_line_strokes(const GraphMapping &mapping, std::span<const GraphPoint> points);

// Colour of the flux line for the current class.
const char *flux_line_color(const FlareClass &flare_class);

} // namespace vantrel
