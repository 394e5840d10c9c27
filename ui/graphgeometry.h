#pragma once

#include "core/timetag.h"
#include "feeds/fluxfeed.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <vector>

// Geometry and texts of the flux graph, worked out without a display so that
// the paint handler only draws what these functions decide.

namespace vantrel {

// Length of the graph's time window: six hours.
inline constexpr int GRAPH_WINDOW_SECONDS = 21600;

inline constexpr int GRAPH_MARGIN_LEFT = 56;
inline constexpr int GRAPH_MARGIN_RIGHT = 16;
inline constexpr int GRAPH_MARGIN_TOP = 28;
inline constexpr int GRAPH_MARGIN_BOTTOM = 36;

// Share of the data span added below and above the data.
inline constexpr double GRAPH_HEADROOM = 0.12;
// A flat series is shown from 0.9 to 1.1 times its value.
inline constexpr double GRAPH_FLAT_LOW = 0.9;
inline constexpr double GRAPH_FLAT_HIGH = 1.1;
// An all-zero series has no span of its own: it is shown on the A band,
// 0 to the start of the B band, so it sits on the bottom edge of the plot.
inline constexpr double GRAPH_ZERO_FLUX_TOP = 1e-07;
// Two samples at the same instant still get a time axis.
inline constexpr double GRAPH_LEAST_SPAN_SEC = 1.0;
// From this span on the time labels drop their seconds.
inline constexpr double GRAPH_MINUTES_LABEL_SPAN_SEC = 3600.0;
inline constexpr int GRAPH_GRID_LINES = 5;

struct GraphPoint
{
    UtcTime time;
    double flux = 0.0;

    friend bool operator==(const GraphPoint &, const GraphPoint &) = default;
};

// The samples at or after the newest sample's time minus GRAPH_WINDOW_SECONDS,
// in series order; empty for an empty series.
std::vector<GraphPoint> graph_window_points(const FluxSeries &series);

// The plot area inside the margins for a widget of `size`.
QRectF graph_plot_rect(QSize size);

struct FluxRange
{
    double low = 0.0;
    double high = 0.0;
};

// The vertical range for the points' fluxes: 12 % headroom on both sides (the
// low end never below 0), the flat-data range for equal values, the A band for
// an all-zero series. `high` is always greater than `low`. Needs at least one point.
FluxRange graph_flux_range(std::span<const GraphPoint> points);

// Linear mapping of (time, flux) onto the plot rectangle: the first point's
// time at the left edge, the last point's at the right, low flux at the bottom.
class GraphMapping final
{
public:
    // Needs at least one point.
    GraphMapping(QRectF plot, std::span<const GraphPoint> points);

    QPointF map(UtcTime time, double flux) const;
    double y_of(double flux) const;

    const QRectF &plot() const { return m_plot; }
    const FluxRange &range() const { return m_range; }
    UtcTime t0() const { return m_t0; }
    UtcTime t1() const { return m_t1; }
    // t1 − t0 in seconds, at least GRAPH_LEAST_SPAN_SEC.
    double span_sec() const { return m_span; }

private:
    QRectF m_plot;
    FluxRange m_range;
    UtcTime m_t0;
    UtcTime m_t1;
    double m_span = GRAPH_LEAST_SPAN_SEC;
};

struct GridLine
{
    double y = 0.0;
    double value = 0.0;
    QString label; // "1.2e-06"
};

// The five horizontal grid lines, bottom edge first, top edge last.
std::array<GridLine, GRAPH_GRID_LINES> graph_grid_lines(const GraphMapping &mapping);

struct ThresholdLine
{
    double flux = 0.0;
    const char *color = nullptr;
    QString label; // "C", "M", "X", "X5", "X10", "X50"
    double y = 0.0;
};

// The class thresholds strictly inside the flux range, in class order.
std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping);

// Colour of the flux line for the current class text.
const char *flux_line_color(QStringView flare_class);

// "X-ray flux (0.1-0.8 nm)  ·  Class M2.3  ·  Rise +4.00e-07/s"; no rise part
// when the rate is absent.
QString graph_title(const QString &flare_class, std::optional<double> rise_rate);

// UTC clock time of `time`: "HH:MM" for spans of an hour or more, else "HH:MM:SS".
QString graph_time_label(UtcTime time, double span_sec);

// Scientific notation with one decimal and a two-digit signed exponent ("1.2e-06").
QString graph_axis_value(double flux);

} // namespace vantrel
