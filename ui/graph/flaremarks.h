#pragma once

#include "core/flarelist/officialflare.h"
#include "ui/graph/graphmapping.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// SWPC's flares on the flux graph: each one's begin-to-end hours shaded, its
// peak marked with its class. Worked out without a display, like the rest
// of the graph.

namespace vantrel {

// Opacity (0-255) of a flare's shading: light enough for the line and grid to show through.
inline constexpr int FLARE_SHADE_ALPHA = 38;
inline constexpr double FLARE_PEAK_RADIUS = 3.0;

// Whether a view shows the marks: the log scale, and the spans longer than
// six hours. The six-hour linear graph stays as it always was.
bool graph_shows_flare_marks(GraphScale scale, int span_hours);

struct FlareMark
{
    std::size_t flare = 0;       // index in the list
    QRectF shade;                // the flare's hours within the plot, full height
    const char *color = nullptr; // of its peak class
    std::optional<QPointF> peak; // on the plot, when the peak time and flux are known
    QString label;               // the peak class, empty without one
    QRectF label_box;            // above the peak, inside the plot
};

// The marks of the flares that overlap the plotted time; a flare in
// progress reaches to the newest point.
std::vector<FlareMark> graph_flare_marks(const GraphMapping &mapping, std::span<const OfficialFlare> flares);

// The flare whose hours hold the time at plot column x (the one that began
// last when several do); none outside every flare.
std::optional<std::size_t> graph_flare_at(const GraphMapping &mapping, std::span<const OfficialFlare> flares,
                                          double x);

} // namespace vantrel
