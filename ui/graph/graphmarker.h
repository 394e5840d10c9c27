#pragma once

#include "core/flare/flareclass.h"
#include "core/text/timetag.h"
#include "ui/graph/graphmapping.h"

#include <QPointF>
#include <QString>

#include <optional>

// The jump marker: the flare-log event the history window jumped to, kept on
// the flux graph as a line at its time with its class until the next jump or
// until the graph window closes.

namespace vantrel {

struct GraphMarker
{
    UtcTime time;
    FlareClass flare_class; // may be none
};

// The shortest of GRAPH_SPAN_HOURS whose window, ending at the newest sample
// `newest`, reaches back to `time`; none when even the longest does not. A
// time after the newest sample is in the shortest span.
std::optional<int> graph_span_containing(UtcTime newest, UtcTime time);

struct MarkerLine
{
    double x = 0.0;
    const char *color = nullptr; // the class colour of the flux line
    QString label;               // the class text
    QPointF label_at;            // start of the label's baseline, near the plot's top
};

// The marker as drawn on `mapping`, for a label `label_width` px wide: right
// of the line, or left of it where the plot ends. None when the marker's time
// lies outside the plotted time range.
std::optional<MarkerLine> graph_marker_line(const GraphMapping &mapping, const GraphMarker &marker,
                                            double label_width);

} // namespace vantrel
