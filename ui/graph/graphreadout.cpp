/*
 * Turns a cursor position over the flux graph into the sample to read out, its text and the place
 * of the text's box. graph_readout rejects cursors outside the plot, lets graph_nearest_index pick
 * the sample by time alone, and returns that sample's own x, so the cursor line snaps to the data.
 * graph_readout_box comes after it, since it needs the size of the finished text.
 */
#include "ui/graph/graphreadout.h"

#include "core/flare/flareclass.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The read-out's text keeps this much room around it, and the box this far
// from the cursor line and the plot's top.
constexpr double READOUT_PADDING = 4;
constexpr double READOUT_OFFSET = 6;

} // namespace

std::size_t graph_nearest_index(const GraphMapping &mapping, std::span<const GraphPoint> points, double x)
{
    const double target = mapping.seconds_at(x);
    const UtcTime t0 = mapping.t0();
    // The first sample at or after the target time; the nearest is it or the one before.
    const auto later = std::partition_point(points.begin(), points.end(), [&](const GraphPoint &point) {
        return seconds_between(t0, point.time) < target;
    });
    // A target at or before the first sample has nothing earlier to weigh. An empty span ends here
    // too, and its 0 indexes nothing, so graph_readout tests for points first.
    if (later == points.begin())
        return 0;
    const auto earlier = std::prev(later);
    if (later == points.end())
        return std::size_t(earlier - points.begin());
    const double to_earlier = target - seconds_between(t0, earlier->time);
    const double to_later = seconds_between(t0, later->time) - target;
    // With samples at 60 s and 120 s and a target of 90 s, 30 < 30 fails and the older one wins.
    return std::size_t((to_later < to_earlier ? later : earlier) - points.begin());
}

QString graph_readout_text(const GraphPoint &point, double span_sec)
{
    const QString time = format_month_day(point.time) + u' ' + graph_time_label(point.time, span_sec);
    if (!std::isfinite(point.flux))
        return u"%1 UTC \u00b7 no usable flux"_s.arg(time);
    return u"%1 UTC \u00b7 %2 \u00b7 %3"_s.arg(time, flux_to_class(point.flux), format_flux(point.flux));
}

std::optional<GraphReadout> graph_readout(const GraphMapping &mapping, std::span<const GraphPoint> points,
                                          QPointF cursor)
{
    const QRectF &plot = mapping.plot();
    const bool inside = cursor.x() >= plot.left() && cursor.x() <= plot.right() && cursor.y() >= plot.top()
                        && cursor.y() <= plot.bottom();
    if (!inside || points.empty())
        return std::nullopt;
    const std::size_t index = graph_nearest_index(mapping, points, cursor.x());
    const GraphPoint &point = points[index];
    return GraphReadout{index, mapping.x_of(point.time), graph_readout_text(point, mapping.span_sec())};
}

QRectF graph_readout_box(const QRectF &plot, double cursor_x, QSizeF text_size)
{
    const QSizeF size(text_size.width() + 2 * READOUT_PADDING, text_size.height() + READOUT_PADDING);
    double left = cursor_x + READOUT_OFFSET;
    // With a right edge of 650 and a box 108 wide, a line at 560 would need 674, so the box starts
    // at 446 instead. The plot's left edge is the limit when that side is too narrow as well.
    if (left + size.width() > plot.right())
        left = std::max(plot.left(), cursor_x - READOUT_OFFSET - size.width());
    return QRectF(QPointF(left, plot.top() + READOUT_OFFSET), size);
}

} // namespace vantrel
