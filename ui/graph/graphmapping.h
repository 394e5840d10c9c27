#pragma once

#include "ui/graph/graphaxes.h"
#include "ui/graph/graphpoints.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

#include <span>

// Where a (time, flux) point goes on the flux graph's plot.

namespace vantrel {

enum class GraphScale { Linear, Logarithmic };

inline constexpr int GRAPH_MARGIN_LEFT = 56;
inline constexpr int GRAPH_MARGIN_RIGHT = 16;
inline constexpr int GRAPH_MARGIN_TOP = 28;
inline constexpr int GRAPH_MARGIN_BOTTOM = 36;

// Two samples at the same instant still get a time axis.
inline constexpr double GRAPH_LEAST_SPAN_SEC = 1.0;
// The plot area inside the margins for a widget of `size`.
QRectF graph_plot_rect(QSize size);

// Mapping of (time, flux) onto the plot rectangle: the first point's time at
// the left edge, the last point's at the right, low flux at the bottom; the
// flux axis linear (the data's range rounded out to its ticks) or logarithmic.
class GraphMapping final
{
public:
    // Needs at least one point. The flux axis also takes in `also_shown`
    // (a second line); the time axis is that of `points`.
    GraphMapping(QRectF plot, std::span<const GraphPoint> points, GraphScale scale = GraphScale::Linear,
                 std::span<const GraphPoint> also_shown = {});

    QPointF map(UtcTime time, double flux) const;
    double x_of(UtcTime time) const;
    // NaN for a flux the axis cannot show (not finite; zero or below on the log scale).
    double y_of(double flux) const;
    bool shows(double flux) const;
    // Seconds after t0 at the plot column x.
    double seconds_at(double x) const;

    const QRectF &plot() const { return m_plot; }
    GraphScale scale() const { return m_scale; }
    // The flux at the bottom and top edges.
    const FluxRange &range() const { return m_range; }
    // The log scale's decades; meaningless on the linear scale.
    const DecadeRange &decades() const { return m_decades; }
    // The linear scale's ticks, whose first and last are its edges; none on the log scale.
    const FluxTicks &ticks() const { return m_ticks; }
    UtcTime t0() const { return m_t0; }
    UtcTime t1() const { return m_t1; }
    // t1 − t0 in seconds, at least GRAPH_LEAST_SPAN_SEC.
    double span_sec() const { return m_span; }

private:
    QRectF m_plot;
    GraphScale m_scale;
    DecadeRange m_decades;
    FluxTicks m_ticks;
    FluxRange m_range;
    UtcTime m_t0;
    UtcTime m_t1;
    double m_span = GRAPH_LEAST_SPAN_SEC;
};

} // namespace vantrel
