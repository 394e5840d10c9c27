#include "ui/graph/graphaxes.h"

#include "core/text/numbertext.h"
#include "ui/graph/graphmapping.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Steps from a hundredth of the range's span up are tried; a tick on the
// edge within this share of a step counts as on it (the range's ends carry
// the rounding of their headroom).
constexpr int FLUX_STEP_DECADES_BELOW_SPAN = 2;
constexpr double FLUX_TICK_TOLERANCE = 1e-9;
constexpr std::array<int, 3> FLUX_STEP_MANTISSAS = {1, 2, 5};

// The decimal exponent of a finite, non-zero value: -7 for 3e-07. The printed
// form decides, so a value a hair under a power of ten is not a decade lower.
int decimal_exponent(double value)
{
    const QString text = scientific_text(value, 12);
    const std::optional<double> exponent = parse_number(QStringView(text).sliced(text.indexOf(u'e') + 1));
    return exponent ? int(*exponent) : 0;
}

} // namespace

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
    return exponent < 0 ? units / graph_decade_flux(-exponent) : units * graph_decade_flux(exponent);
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

int graph_flux_label_decimals(const FluxTicks &ticks)
{
    // The widest label's decimals serve every tick: a lower decade needs no
    // more than it, so each label still reads as its exact value.
    return std::max(0, graph_flux_label_digits(ticks) - 1);
}

std::vector<GridLine> graph_grid_lines(const GraphMapping &mapping)
{
    std::vector<GridLine> lines;
    const FluxTicks &ticks = mapping.ticks();
    if (mapping.scale() != GraphScale::Linear)
        return lines;
    const int decimals = graph_flux_label_decimals(ticks);
    for (long long k = ticks.first; k <= ticks.last; ++k) {
        const double value = ticks.value(k);
        lines.push_back({mapping.y_of(value), value, scientific_text(value, decimals)});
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

QString graph_time_label(UtcTime time, double span_sec)
{
    return span_sec >= GRAPH_MINUTES_LABEL_SPAN_SEC ? format_clock_minutes(time) : format_clock_seconds(time);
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
             midnight ? format_month_day(time) : graph_time_label(time, GRAPH_MINUTES_LABEL_SPAN_SEC),
             midnight});
    }
    return ticks;
}

QRectF graph_time_label_box(const QRectF &plot, double tick_x, double text_width, double widget_width)
{
    const double left = std::clamp(tick_x - text_width / 2, 0.0, std::max(0.0, widget_width - text_width));
    return QRectF(left, plot.bottom() + GRAPH_TIME_LABEL_GAP, text_width, GRAPH_TIME_LABEL_HEIGHT);
}

} // namespace vantrel
