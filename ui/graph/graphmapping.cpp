/*
 * Converts times and fluxes to plot pixels, and pixel columns back to seconds. The constructor
 * fixes the time span and the flux edges once; the const methods then interpolate between those
 * edges, so a mapping has to be rebuilt when the points, plot size or scale change.
 */
#include "ui/graph/graphmapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel {

QRectF graph_plot_rect(QSize size)
{
    return QRectF(GRAPH_MARGIN_LEFT, GRAPH_MARGIN_TOP,
                  size.width() - GRAPH_MARGIN_LEFT - GRAPH_MARGIN_RIGHT,
                  size.height() - GRAPH_MARGIN_TOP - GRAPH_MARGIN_BOTTOM);
}

GraphMapping::GraphMapping(QRectF plot, std::span<const GraphPoint> points, GraphScale scale,
                           std::span<const GraphPoint> also_shown)
    : m_plot(plot)
    , m_scale(scale)
    , m_t0(points.front().time)
    , m_t1(points.back().time)
    , m_span(std::max(seconds_between(m_t0, m_t1), GRAPH_LEAST_SPAN_SEC))
{
    // Declared outside the branch because points is re-aimed at it and read until the constructor
    // ends. The time edges were already taken from the original points, so the second line widens
    // only the flux axis.
    std::vector<GraphPoint> both;
    if (!also_shown.empty()) {
        both.reserve(points.size() + also_shown.size());
        both.insert(both.end(), points.begin(), points.end());
        both.insert(both.end(), also_shown.begin(), also_shown.end());
        points = both;
    }
    if (m_scale == GraphScale::Logarithmic) {
        m_decades = graph_decade_range(points);
        m_range = {graph_decade_flux(m_decades.low), graph_decade_flux(m_decades.high)};
    } else {
        m_ticks = graph_flux_ticks(graph_flux_range(points), plot.height());
        m_range = {m_ticks.value(m_ticks.first), m_ticks.value(m_ticks.last)};
    }
}

QPointF GraphMapping::map(UtcTime time, double flux) const
{
    return {x_of(time), y_of(flux)};
}

double GraphMapping::x_of(UtcTime time) const
{
    return m_plot.left() + seconds_between(m_t0, time) / m_span * m_plot.width();
}

double GraphMapping::y_of(double flux) const
{
    if (m_scale == GraphScale::Linear)
        return m_plot.bottom() - (flux - m_range.low) / (m_range.high - m_range.low) * m_plot.height();
    if (!shows(flux))
        return std::nan("");
    // Each decade gets the same height: with decades -9 to -2, a flux of 1e-06 gives 3/7, about 43
    // % of the way up.
    const double share = (std::log10(flux) - m_decades.low) / (m_decades.high - m_decades.low);
    return m_plot.bottom() - share * m_plot.height();
}

bool GraphMapping::shows(double flux) const
{
    return std::isfinite(flux) && (m_scale == GraphScale::Linear || flux > 0.0);
}

double GraphMapping::seconds_at(double x) const
{
    return (x - m_plot.left()) / m_plot.width() * m_span;
}

} // namespace vantrel
