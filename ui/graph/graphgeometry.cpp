#include "ui/graph/graphgeometry.h"

#include "core/display/classcolours.h"
#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"
#include "core/tuning.h"
#include "core/display/palette.h"
#include "core/radio/radioblackout.h"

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
    ClassLevel level;
    const char16_t *label;
};

// Where each class begins, in drawing order.
constexpr std::array<ThresholdRow, 6> THRESHOLDS = {{
    {ClassLevel::c, u"C"},
    {ClassLevel::m, u"M"},
    {ClassLevel::x, u"X"},
    {ClassLevel::x5, u"X5"},
    {ClassLevel::x10, u"X10"},
    {ClassLevel::x50, u"X50"},
}};

struct BandRow
{
    const char16_t *letter;
    int decade; // exponent of the band's lower end
    ClassLevel level;
};

// The class letters beside the log scale; A and B take the colour of the
// flux line below C.
constexpr std::array<BandRow, 5> BANDS = {{
    {u"A", -8, ClassLevel::below_c},
    {u"B", -7, ClassLevel::below_c},
    {u"C", -6, ClassLevel::c},
    {u"M", -5, ClassLevel::m},
    {u"X", -4, ClassLevel::x},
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

constexpr int HOURS_PER_DAY = 24;

// Steps from a hundredth of the range's span up are tried; a tick on the
// edge within this share of a step counts as on it (the range's ends carry
// the rounding of their headroom).
constexpr int FLUX_STEP_DECADES_BELOW_SPAN = 2;
constexpr double FLUX_TICK_TOLERANCE = 1e-9;
constexpr std::array<int, 3> FLUX_STEP_MANTISSAS = {1, 2, 5};

QString two_digits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

double power_of_ten(int exponent)
{
    return std::pow(10.0, exponent);
}

// The decimal exponent of a finite, non-zero value: -7 for 3e-07. The printed
// form decides, so a value a hair under a power of ten is not a decade lower.
int decimal_exponent(double value)
{
    const QString text = scientific_text(value, 12);
    const std::optional<double> exponent = parse_number(QStringView(text).sliced(text.indexOf(u'e') + 1));
    return exponent ? int(*exponent) : 0;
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

double FluxTicks::value(long long k) const
{
    // Dividing by an exact power of ten rounds once, to the double nearest the
    // decimal, where multiplying by 1e-07 (itself inexact) would not.
    const double units = double(k * mantissa);
    return exponent < 0 ? units / power_of_ten(-exponent) : units * power_of_ten(exponent);
}

FluxTicks graph_flux_ticks(FluxRange range, double plot_height)
{
    const long long most_steps = std::clamp(static_cast<long long>(plot_height / GRAPH_FLUX_TICK_SPACING),
                                            static_cast<long long>(GRAPH_LEAST_FLUX_TICKS - 1),
                                            static_cast<long long>(GRAPH_MOST_FLUX_TICKS - 1));
    const double span = range.high - range.low;
    if (!(span > 0.0) || !std::isfinite(span))
        return {};
    // The i-th step, finest first: 1, 2, 5 times 10^n from a hundredth of the
    // span up, so each is 2 to 2.5 times the one before.
    const int lowest_exponent = int(std::floor(std::log10(span))) - FLUX_STEP_DECADES_BELOW_SPAN;
    const auto ticks_of_step = [&](int i) {
        FluxTicks ticks;
        ticks.mantissa = FLUX_STEP_MANTISSAS[std::size_t(i) % FLUX_STEP_MANTISSAS.size()];
        ticks.exponent = lowest_exponent + i / int(FLUX_STEP_MANTISSAS.size());
        const double step = ticks.value(1);
        ticks.first = static_cast<long long>(std::floor(range.low / step + FLUX_TICK_TOLERANCE));
        ticks.last = static_cast<long long>(std::ceil(range.high / step - FLUX_TICK_TOLERANCE));
        return ticks;
    };
    int finest = 0;
    while (ticks_of_step(finest).last - ticks_of_step(finest).first > most_steps)
        ++finest;
    // A coarser step whose labels read with two digits wins while it leaves
    // enough ticks: "2.9e-07" to "3.2e-07" rather than "2.95e-07" to "3.15e-07",
    // which hardly fit the margin. Without one, at most three digits.
    for (int i = finest; ticks_of_step(i).count() >= GRAPH_LEAST_FLUX_TICKS; ++i) {
        if (graph_flux_label_digits(ticks_of_step(i)) <= GRAPH_FLUX_LABEL_DIGITS)
            return ticks_of_step(i);
    }
    int i = finest;
    while (graph_flux_label_digits(ticks_of_step(i)) > GRAPH_MOST_FLUX_LABEL_DIGITS)
        ++i;
    return ticks_of_step(i);
}

int graph_flux_label_digits(const FluxTicks &ticks)
{
    const double largest = std::max(std::abs(ticks.value(ticks.first)), std::abs(ticks.value(ticks.last)));
    return decimal_exponent(largest) - ticks.exponent + 1;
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

std::vector<GridLine> graph_grid_lines(const GraphMapping &mapping)
{
    std::vector<GridLine> lines;
    const FluxTicks &ticks = mapping.ticks();
    if (mapping.scale() != GraphScale::Linear)
        return lines;
    for (long long k = ticks.first; k <= ticks.last; ++k) {
        const double value = ticks.value(k);
        QString label = u"0"_s;
        // Within a decade every tick needs as many decimals as the step has
        // digits below the decade's: none for 3e-07 on a 1e-07 step, one on 5e-08.
        if (k != 0)
            label = scientific_text(value, std::max(0, decimal_exponent(value) - ticks.exponent));
        lines.push_back({mapping.y_of(value), value, label});
    }
    // The edges exactly, whatever the division rounded.
    lines.front().y = mapping.plot().bottom();
    lines.back().y = mapping.plot().top();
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
        bands.push_back({QString::fromUtf16(row.letter), plot_class_colour(row.level),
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
        const double flux = level_flux(row.level);
        if (!(range.low < flux && flux < range.high))
            continue;
        const double y = mapping.y_of(flux);
        QPointF label_at(inset_x, y - THRESHOLD_LABEL_RISE);
        if (mapping.scale() == GraphScale::Logarithmic && !lines.empty()) {
            const QPointF &below = lines.back().label_at;
            if (below.x() == inset_x && below.y() - label_at.y() < THRESHOLD_LABEL_HEIGHT)
                label_at.rx() -= THRESHOLD_LABEL_STEP;
        }
        lines.push_back({flux, plot_class_colour(row.level), QString::fromUtf16(row.label), y, label_at});
    }
    return lines;
}

const char *flux_line_color(QStringView flare_class)
{
    return plot_class_colour(FlareClass::parse(flare_class).level());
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

QString graph_date_label(UtcTime time)
{
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(time));
    return two_digits(int(unsigned(date.month()))) + u'-' + two_digits(int(unsigned(date.day())));
}

std::vector<TimeTick> graph_time_ticks(const GraphMapping &mapping)
{
    using std::chrono::seconds;
    const double width = mapping.plot().width();
    const auto crowded = [&](int step) {
        return mapping.span_sec() > 0 && width * step / mapping.span_sec() < GRAPH_MIN_TIME_TICK_SPACING;
    };
    int step_sec = GRAPH_TIME_STEPS_SEC.front();
    for (const int step : GRAPH_TIME_STEPS_SEC) {
        if (mapping.span_sec() >= double(GRAPH_LEAST_TIME_STEPS) * step || crowded(step_sec))
            step_sec = step;
    }
    // Every step divides a day, so its multiples since the epoch fall on the
    // same clock times every UTC day.
    const seconds step(step_sec);
    const auto first = std::chrono::ceil<seconds>(mapping.t0());
    std::vector<TimeTick> ticks;
    for (auto at = first + (step - first.time_since_epoch() % step) % step; at <= mapping.t1(); at += step) {
        const UtcTime time = at;
        const bool midnight = at.time_since_epoch() % std::chrono::days(1) == seconds(0);
        ticks.push_back(
            {time, mapping.x_of(time),
             midnight ? graph_date_label(time) : graph_time_label(time, GRAPH_MINUTES_LABEL_SPAN_SEC),
             midnight});
    }
    return ticks;
}

QRectF graph_time_label_box(const QRectF &plot, double tick_x, double text_width, double widget_width)
{
    const double left = std::clamp(tick_x - text_width / 2, 0.0, std::max(0.0, widget_width - text_width));
    return QRectF(left, plot.bottom() + GRAPH_TIME_LABEL_GAP, text_width, GRAPH_TIME_LABEL_HEIGHT);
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

QString graph_readout_text(const GraphPoint &point, double span_sec)
{
    const QString time = graph_date_label(point.time) + u' ' + graph_time_label(point.time, span_sec);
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
    if (left + size.width() > plot.right())
        left = std::max(plot.left(), cursor_x - READOUT_OFFSET - size.width());
    return QRectF(QPointF(left, plot.top() + READOUT_OFFSET), size);
}

QString graph_image_file_name(UtcTime time)
{
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::minutes>(time - day));
    return u"vantrel-graph-%1%2%3-%4%5.png"_s.arg(
        QString::number(int(date.year())), two_digits(int(unsigned(date.month()))),
        two_digits(int(unsigned(date.day()))), two_digits(int(clock.hours().count())),
        two_digits(int(clock.minutes().count())));
}

} // namespace vantrel
