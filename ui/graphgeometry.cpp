#include "ui/graphgeometry.h"

#include "core/flareclass.h"
#include "core/numbertext.h"
#include "core/tuning.h"
#include "core/palette.h"
#include "core/radioblackout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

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

struct BandRow
{
    const char16_t *letter;
    int decade; // exponent of the band's lower end
    const char *color;
};

// The class letters beside the log scale; A and B take the colour of the
// flux line below C.
constexpr std::array<BandRow, 5> BANDS = {{
    {u"A", -8, palette::LOW_FLUX},
    {u"B", -7, palette::LOW_FLUX},
    {u"C", -6, palette::C_CLASS},
    {u"M", -5, palette::M_CLASS},
    {u"X", -4, palette::X_CLASS},
}};

// Threshold labels start this far left of the plot's right edge, just above
// their line; on the log scale crowded ones step left by one more label.
constexpr double THRESHOLD_LABEL_INSET = 18;
constexpr double THRESHOLD_LABEL_RISE = 3;
constexpr double THRESHOLD_LABEL_HEIGHT = 11;
constexpr double THRESHOLD_LABEL_STEP = 24;

// The letters sit in the right margin, clear of the end dot on the plot's edge.
constexpr double BAND_LETTER_GAP = 6;
constexpr double BAND_LETTER_WIDTH = GRAPH_MARGIN_RIGHT - BAND_LETTER_GAP;
constexpr double BAND_LETTER_HEIGHT = 16;

// The radio-blackout marks, just inside the plot's left edge; crowded ones
// step right by one mark.
constexpr double RADIO_MARK_WIDTH = 18;
constexpr double RADIO_MARK_HEIGHT = 12;
constexpr double RADIO_MARK_INSET = 3;
constexpr double RADIO_MARK_STEP = 22;

// The read-out's text keeps this much room around it, and the box this far
// from the cursor line and the plot's top.
constexpr double READOUT_PADDING = 4;
constexpr double READOUT_OFFSET = 6;

constexpr int SECONDS_PER_HOUR = 3600;
constexpr int HOURS_PER_DAY = 24;

QString two_digits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Builds the flux line's strokes point by point: runs broken where the axis
// cannot show a flux, crowded pixel columns thinned, long runs cut into pieces.
class LineBuilder final
{
public:
    LineBuilder(const GraphMapping &mapping, std::span<const GraphPoint> points)
        : m_mapping(mapping)
        , m_points(points)
        , m_crowded(double(points.size()) > GRAPH_CROWDED_POINTS_PER_COLUMN * mapping.plot().width())
    {
    }

    std::vector<QPolygonF> build()
    {
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            if (!m_mapping.shows(m_points[i].flux)) {
                end_run();
                continue;
            }
            const double column = std::floor(m_mapping.x_of(m_points[i].time));
            if (!m_column.empty() && column != m_column_index)
                flush_column(false);
            m_column_index = column;
            m_column.push_back(i);
        }
        end_run();
        return std::move(m_strokes);
    }

private:
    void append(std::size_t index)
    {
        m_run.append(m_mapping.map(m_points[index].time, m_points[index].flux));
    }

    // Only the kept points are mapped: on the log scale each one costs a logarithm.
    void flush_column(bool run_ends)
    {
        if (!m_crowded || m_column.size() <= std::size_t(GRAPH_COLUMN_KEEP)) {
            for (const std::size_t index : m_column)
                append(index);
        } else {
            // The axis grows with the flux on both scales, so the lowest and
            // highest flux are the column's lowest and highest point.
            const auto [low, high] = std::minmax_element(
                m_column.begin(), m_column.end(),
                [this](std::size_t a, std::size_t b) { return m_points[a].flux < m_points[b].flux; });
            std::array<std::size_t, 4> kept{*low, *high, *low, *high};
            // The run still starts at its first sample and ends at its last.
            if (m_run.isEmpty())
                kept[2] = m_column.front();
            if (run_ends)
                kept[3] = m_column.back();
            std::sort(kept.begin(), kept.end());
            const auto last = std::unique(kept.begin(), kept.end());
            for (auto it = kept.begin(); it != last; ++it)
                append(*it);
        }
        m_column.clear();
    }

    void end_run()
    {
        flush_column(true);
        if (m_run.size() <= GRAPH_WHOLE_STROKE_POINTS) {
            if (!m_run.isEmpty())
                m_strokes.push_back(m_run);
        } else {
            // Pieces share their joining point, so the line stays unbroken.
            for (qsizetype first = 0; first + 1 < m_run.size(); first += GRAPH_STROKE_POINTS)
                m_strokes.push_back(m_run.mid(first, GRAPH_STROKE_POINTS + 1));
        }
        m_run.clear();
    }

    const GraphMapping &m_mapping;
    std::span<const GraphPoint> m_points;
    bool m_crowded;
    std::vector<std::size_t> m_column; // indices of the current pixel column's points
    double m_column_index = 0.0;
    QPolygonF m_run;
    std::vector<QPolygonF> m_strokes;
};

} // namespace

std::vector<GraphPoint> graph_window_points(const FluxSeries &series, int span_seconds)
{
    std::vector<GraphPoint> points;
    if (series.empty())
        return points;
    const UtcTime cutoff = series.back().time - std::chrono::seconds(span_seconds);
    for (const FluxSample &sample : series) {
        // A sample the instrument did not see (an eclipse zero, the floor) is
        // no flux: it keeps its place in time without one, so the line breaks.
        if (sample.time >= cutoff)
            points.push_back({sample.time, is_usable_flux(sample.flux) ? sample.flux : GRAPH_NO_FLUX});
    }
    return points;
}

std::vector<GraphPoint> graph_span_points(std::span<const GraphPoint> points, int span_seconds)
{
    if (points.empty())
        return {};
    const UtcTime cutoff = points.back().time - std::chrono::seconds(span_seconds);
    std::vector<GraphPoint> kept;
    std::copy_if(points.begin(), points.end(), std::back_inserter(kept),
                 [cutoff](const GraphPoint &point) { return point.time >= cutoff; });
    return kept;
}

QString graph_span_text(int hours)
{
    if (hours >= 2 * HOURS_PER_DAY && hours % HOURS_PER_DAY == 0)
        return u"%1 days"_s.arg(hours / HOURS_PER_DAY);
    return u"%1 hours"_s.arg(hours);
}

QString graph_window_title(int hours)
{
    return u"GOES Flux - last "_s + graph_span_text(hours);
}

QString graph_span_action_text(int hours)
{
    return u"Last "_s + graph_span_text(hours);
}

QRectF graph_plot_rect(QSize size)
{
    return QRectF(GRAPH_MARGIN_LEFT, GRAPH_MARGIN_TOP,
                  size.width() - GRAPH_MARGIN_LEFT - GRAPH_MARGIN_RIGHT,
                  size.height() - GRAPH_MARGIN_TOP - GRAPH_MARGIN_BOTTOM);
}

FluxRange graph_flux_range(std::span<const GraphPoint> points)
{
    double fmin = std::numeric_limits<double>::infinity();
    double fmax = -fmin;
    for (const GraphPoint &point : points) {
        if (std::isfinite(point.flux)) {
            fmin = std::min(fmin, point.flux);
            fmax = std::max(fmax, point.flux);
        }
    }
    // Nothing but gaps: the A band, as for all-zero data.
    if (fmin > fmax)
        return {0.0, GRAPH_ZERO_FLUX_TOP};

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

double graph_decade_flux(int exponent)
{
    return std::pow(10.0, exponent);
}

DecadeRange graph_decade_range(std::span<const GraphPoint> points)
{
    // Comparisons only in the pass over the points; the powers come after.
    double lowest = graph_decade_flux(GRAPH_LOG_LOWEST_DECADE);
    double highest = graph_decade_flux(GRAPH_LOG_HIGHEST_DECADE);
    for (const GraphPoint &point : points) {
        if (point.flux > 0.0 && std::isfinite(point.flux)) {
            lowest = std::min(lowest, point.flux);
            highest = std::max(highest, point.flux);
        }
    }
    DecadeRange decades;
    while (lowest < graph_decade_flux(decades.low))
        --decades.low;
    while (highest > graph_decade_flux(decades.high))
        ++decades.high;
    return decades;
}

GraphMapping::GraphMapping(QRectF plot, std::span<const GraphPoint> points, GraphScale scale,
                           std::span<const GraphPoint> also_shown)
    : m_plot(plot)
    , m_scale(scale)
    , m_t0(points.front().time)
    , m_t1(points.back().time)
    , m_span(std::max(seconds_between(m_t0, m_t1), GRAPH_LEAST_SPAN_SEC))
{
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
        m_range = graph_flux_range(points);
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

std::vector<GridLine> graph_decade_lines(const GraphMapping &mapping)
{
    std::vector<GridLine> lines;
    const DecadeRange &decades = mapping.decades();
    for (int exponent = decades.low; exponent <= decades.high; ++exponent) {
        const double flux = graph_decade_flux(exponent);
        lines.push_back({mapping.y_of(flux), flux, scientific_text(flux, 0)});
    }
    return lines;
}

std::vector<ClassBand> graph_class_bands(const GraphMapping &mapping)
{
    std::vector<ClassBand> bands;
    if (mapping.scale() != GraphScale::Logarithmic)
        return bands;
    const double left = mapping.plot().right() + BAND_LETTER_GAP;
    for (const BandRow &row : BANDS) {
        // The band's middle on a log axis: half a decade above its lower end.
        const double y = mapping.y_of(std::pow(10.0, row.decade + 0.5));
        bands.push_back({QString::fromUtf16(row.letter), row.color,
                         QRectF(left, y - BAND_LETTER_HEIGHT / 2, BAND_LETTER_WIDTH, BAND_LETTER_HEIGHT)});
    }
    return bands;
}

std::vector<RadioMark> graph_radio_marks(const GraphMapping &mapping)
{
    std::vector<RadioMark> marks;
    if (mapping.scale() != GraphScale::Logarithmic)
        return marks;
    const QRectF &plot = mapping.plot();
    for (const RadioBlackoutLevel &level : RADIO_BLACKOUT_LEVELS) {
        const double y = mapping.y_of(level.flux);
        if (!(y >= plot.top() && y <= plot.bottom()))
            continue;
        // Under the level's flux, at the plot's left edge: the right edge
        // holds the threshold labels and the newest data.
        QRectF box(plot.left() + RADIO_MARK_INSET, y + 1, RADIO_MARK_WIDTH, RADIO_MARK_HEIGHT);
        // R2 and R3 (and R4 and R5) lie a third of a decade apart: on a short
        // axis a mark that would overlap the one below it steps right.
        if (!marks.empty() && box.bottom() > marks.back().box.top())
            box.moveLeft(marks.back().box.left() + RADIO_MARK_STEP);
        marks.push_back({u"R"_s + fixed_text(level.level, 0), radio_level_colour(level.level), box});
    }
    return marks;
}

std::vector<QPolygonF> graph_line_strokes(const GraphMapping &mapping, std::span<const GraphPoint> points)
{
    return LineBuilder(mapping, points).build();
}

std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping)
{
    std::vector<ThresholdLine> lines;
    const FluxRange &range = mapping.range();
    const double inset_x = mapping.plot().right() - THRESHOLD_LABEL_INSET;
    for (const ThresholdRow &row : THRESHOLDS) {
        if (!(range.low < row.flux && row.flux < range.high))
            continue;
        const double y = mapping.y_of(row.flux);
        QPointF label_at(inset_x, y - THRESHOLD_LABEL_RISE);
        if (mapping.scale() == GraphScale::Logarithmic && !lines.empty()) {
            const QPointF &below = lines.back().label_at;
            if (below.x() == inset_x && below.y() - label_at.y() < THRESHOLD_LABEL_HEIGHT)
                label_at.rx() -= THRESHOLD_LABEL_STEP;
        }
        lines.push_back({row.flux, row.color, QString::fromUtf16(row.label), y, label_at});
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

QString graph_dated_time_label(UtcTime time)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(time - day));
    return u"%1-%2 %3:%4"_s.arg(two_digits(int(unsigned(date.month()))), two_digits(int(unsigned(date.day()))),
                                two_digits(int(clock.hours().count())),
                                two_digits(int(clock.minutes().count())));
}

bool graph_time_labels_dated(const GraphMapping &mapping, int span_hours)
{
    if (span_hours * SECONDS_PER_HOUR <= GRAPH_WINDOW_SECONDS)
        return false;
    return std::chrono::floor<std::chrono::days>(mapping.t0())
           != std::chrono::floor<std::chrono::days>(mapping.t1());
}

std::array<QString, 2> graph_time_labels(const GraphMapping &mapping, int span_hours)
{
    if (graph_time_labels_dated(mapping, span_hours))
        return {graph_dated_time_label(mapping.t0()), graph_dated_time_label(mapping.t1())};
    return {graph_time_label(mapping.t0(), mapping.span_sec()), graph_time_label(mapping.t1(), mapping.span_sec())};
}

std::size_t graph_nearest_index(const GraphMapping &mapping, std::span<const GraphPoint> points, double x)
{
    const double target = mapping.seconds_at(x);
    const UtcTime t0 = mapping.t0();
    // The first sample at or after the target time; the nearest is it or the one before.
    const auto later = std::partition_point(points.begin(), points.end(), [&](const GraphPoint &point) {
        return seconds_between(t0, point.time) < target;
    });
    if (later == points.begin())
        return 0;
    const auto earlier = std::prev(later);
    if (later == points.end())
        return std::size_t(earlier - points.begin());
    const double to_earlier = target - seconds_between(t0, earlier->time);
    const double to_later = seconds_between(t0, later->time) - target;
    return std::size_t((to_later < to_earlier ? later : earlier) - points.begin());
}

QString graph_readout_text(const GraphPoint &point, double span_sec, bool dated)
{
    const QString time = dated ? graph_dated_time_label(point.time) : graph_time_label(point.time, span_sec);
    if (!std::isfinite(point.flux))
        return u"%1 UTC \u00b7 no usable flux"_s.arg(time);
    return u"%1 UTC \u00b7 %2 \u00b7 %3"_s.arg(time, flux_to_class(point.flux), format_flux(point.flux));
}

std::optional<GraphReadout> graph_readout(const GraphMapping &mapping, std::span<const GraphPoint> points,
                                          QPointF cursor, int span_hours)
{
    const QRectF &plot = mapping.plot();
    const bool inside = cursor.x() >= plot.left() && cursor.x() <= plot.right() && cursor.y() >= plot.top()
                        && cursor.y() <= plot.bottom();
    if (!inside || points.empty())
        return std::nullopt;
    const std::size_t index = graph_nearest_index(mapping, points, cursor.x());
    const GraphPoint &point = points[index];
    return GraphReadout{index, mapping.x_of(point.time),
                        graph_readout_text(point, mapping.span_sec(), graph_time_labels_dated(mapping, span_hours))};
}

QRectF graph_readout_box(const QRectF &plot, double cursor_x, QSizeF text_size)
{
    const QSizeF size(text_size.width() + 2 * READOUT_PADDING, text_size.height() + READOUT_PADDING);
    double left = cursor_x + READOUT_OFFSET;
    if (left + size.width() > plot.right())
        left = std::max(plot.left(), cursor_x - READOUT_OFFSET - size.width());
    return QRectF(QPointF(left, plot.top() + READOUT_OFFSET), size);
}

QString graph_axis_value(double flux)
{
    return scientific_text(flux, 1);
}

} // namespace vantrel
