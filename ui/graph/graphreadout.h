#pragma once

#include "ui/graph/graphmapping.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <span>

// What the cursor over the flux graph reads out, and where.

namespace vantrel {

// The sample nearest in time to the plot column x (ties go to the older
// one), by binary search over the points in time order. Needs at least one point.
std::size_t graph_nearest_index(const GraphMapping &mapping, std::span<const GraphPoint> points, double x);

// "06-07 06:41 UTC · M2.5 · 2.512e-05": the date always, the seconds too
// on data shorter than an hour.
QString graph_readout_text(const GraphPoint &point, double span_sec);

struct GraphReadout
{
    std::size_t index = 0; // of the sample read out
    double x = 0.0;        // of the cursor line, on that sample
    QString text;
};

// The read-out for a cursor at `cursor`, or none when it is outside the plot.
std::optional<GraphReadout> graph_readout(const GraphMapping &mapping, std::span<const GraphPoint> points,
                                          QPointF cursor);

// Where the read-out's text of `text_size` goes: at the top of the plot,
// right of the cursor line, or left of it when there is no room on the right.
QRectF graph_readout_box(const QRectF &plot, double cursor_x, QSizeF text_size);

} // namespace vantrel
