#include "ui/graphgeometry.h"

#include "core/flareclass.h"
#include "core/numbertext.h"
#include "core/tuning.h"
#include "core/palette.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

struct ThresholdRow
{
    double flux;
    const char *color;
    const char16_t *label;
};

// Where each class begins, in drawing order.
constexpr std::array<ThresholdRow, 6> THRESHOLDS = {{
    {C_BAND_FLUX, palette::C_CLASS, u"C"},
    {M_BAND_FLUX, palette::M_CLASS, u"M"},
    {X_BAND_FLUX, palette::X_CLASS, u"X"},
    {5e-04, palette::X5_X10_CLASS, u"X5"},
    {1e-03, palette::X5_X10_CLASS, u"X10"},
    {5e-03, palette::X50_CLASS, u"X50"},
}};

} // namespace

std::vector<GraphPoint> graph_window_points(const FluxSeries &series)
{
    std::vector<GraphPoint> points;
    if (series.empty())
        return points;
    const UtcTime cutoff = series.back().time - std::chrono::seconds(GRAPH_WINDOW_SECONDS);
    for (const FluxSample &sample : series) {
        if (sample.time >= cutoff)
            points.push_back({sample.time, sample.flux});
    }
    return points;
}

QRectF graph_plot_rect(QSize size)
{
    return QRectF(GRAPH_MARGIN_LEFT, GRAPH_MARGIN_TOP,
                  size.width() - GRAPH_MARGIN_LEFT - GRAPH_MARGIN_RIGHT,
                  size.height() - GRAPH_MARGIN_TOP - GRAPH_MARGIN_BOTTOM);
}

FluxRange graph_flux_range(std::span<const GraphPoint> points)
{
    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(),
        [](const GraphPoint &a, const GraphPoint &b) { return a.flux < b.flux; });
    const double fmin = lowest->flux;
    const double fmax = highest->flux;

    FluxRange range;
    if (fmax <= fmin) {
        range = {fmin * GRAPH_FLAT_LOW, fmax * GRAPH_FLAT_HIGH};
    } else {
        const double pad = GRAPH_HEADROOM * (fmax - fmin);
        range = {std::max(fmin - pad, 0.0), fmax + pad};
    }
    // All-zero data (and readings below zero, which the rules above turn
    // upside down) would leave no positive span to divide by: show the data
    // together with the zero line instead, at least one A band high.
    if (!(range.high > range.low)) {
        range = {std::min(fmin, 0.0), std::max(fmax, 0.0)};
        range.high = std::max(range.high, range.low + GRAPH_ZERO_FLUX_TOP);
    }
    return range;
}

GraphMapping::GraphMapping(QRectF plot, std::span<const GraphPoint> points)
    : m_plot(plot)
    , m_range(graph_flux_range(points))
    , m_t0(points.front().time)
    , m_t1(points.back().time)
    , m_span(std::max(seconds_between(m_t0, m_t1), GRAPH_LEAST_SPAN_SEC))
{
}

QPointF GraphMapping::map(UtcTime time, double flux) const
{
    const double x = m_plot.left() + seconds_between(m_t0, time) / m_span * m_plot.width();
    return {x, y_of(flux)};
}

double GraphMapping::y_of(double flux) const
{
    return m_plot.bottom() - (flux - m_range.low) / (m_range.high - m_range.low) * m_plot.height();
}

std::array<GridLine, GRAPH_GRID_LINES> graph_grid_lines(const GraphMapping &mapping)
{
    std::array<GridLine, GRAPH_GRID_LINES> lines;
    const QRectF &plot = mapping.plot();
    const FluxRange &range = mapping.range();
    for (int i = 0; i < GRAPH_GRID_LINES; ++i) {
        const double frac = double(i) / (GRAPH_GRID_LINES - 1);
        const double value = range.low + frac * (range.high - range.low);
        lines[std::size_t(i)] = {plot.bottom() - frac * plot.height(), value, graph_axis_value(value)};
    }
    return lines;
}

std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping)
{
    std::vector<ThresholdLine> lines;
    const FluxRange &range = mapping.range();
    for (const ThresholdRow &row : THRESHOLDS) {
        if (range.low < row.flux && row.flux < range.high)
            lines.push_back({row.flux, row.color, QString::fromUtf16(row.label), mapping.y_of(row.flux)});
    }
    return lines;
}

const char *flux_line_color(QStringView flare_class)
{
    if (flare_class.startsWith(u'C'))
        return palette::C_CLASS;
    if (flare_class.startsWith(u'M'))
        return palette::M_CLASS;
    const int level = _x_level(flare_class);
    if (level >= 50)
        return palette::X50_CLASS;
    if (level >= 5)
        return palette::X5_X10_CLASS;
    if (level >= 1)
        return palette::X_CLASS;
    return palette::LOW_FLUX;
}

QString graph_title(const QString &flare_class, std::optional<double> rise_rate)
{
    QString title = u"X-ray flux (0.1-0.8 nm)  \u00b7  Class "_s + flare_class;
    if (rise_rate)
        title += u"  \u00b7  Rise "_s + format_rise_rate(rise_rate);
    return title;
}

QString graph_time_label(UtcTime time, double span_sec)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(time - day));
    const int hours = int(clock.hours().count());
    const int minutes = int(clock.minutes().count());
    if (span_sec >= GRAPH_MINUTES_LABEL_SPAN_SEC)
        return u"%1:%2"_s.arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0'));
    const int seconds = int(clock.seconds().count());
    return u"%1:%2:%3"_s.arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
}

QString graph_axis_value(double flux)
{
    return scientific_text(flux, 1);
}

} // namespace vantrel
