#pragma once

#include "ui/graph/graphpoints.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <span>
#include <vector>

// The flux graph's axes, worked out without a display: the flux range and
// its ticks (the linear scale's steps, the log scale's decades), the grid
// lines, and the time axis's ticks and labels.

namespace vantrel {

// The logarithmic axis covers at least these decades (1e-09 to 1e-02 W/m²)
// and grows by whole decades when the data reach beyond.
inline constexpr int GRAPH_LOG_LOWEST_DECADE = -9;
inline constexpr int GRAPH_LOG_HIGHEST_DECADE = -2;
// Share of the data span added below and above the data.
inline constexpr double GRAPH_HEADROOM = 0.12;
// A flat series is shown from 0.9 to 1.1 times its value.
inline constexpr double GRAPH_FLAT_LOW = 0.9;
inline constexpr double GRAPH_FLAT_HIGH = 1.1;
// An all-zero series has no span of its own: it is shown on the A band,
// 0 to the start of the B band, so it sits on the bottom edge of the plot.
inline constexpr double GRAPH_ZERO_FLUX_TOP = 1e-07;
// From this span on the time labels drop their seconds.
inline constexpr double GRAPH_MINUTES_LABEL_SPAN_SEC = 3600.0;
// The linear axis's ticks are whole multiples of a 1, 2 or 5 step, this many
// pixels apart at least and at most GRAPH_MOST_FLUX_TICKS of them (eight on a
// tall plot, seven on the window's first size).
inline constexpr double GRAPH_FLUX_TICK_SPACING = 28.0;
inline constexpr int GRAPH_MOST_FLUX_TICKS = 8;
inline constexpr int GRAPH_LEAST_FLUX_TICKS = 4;
// Significant digits of the flux labels: two where a step gives enough ticks
// with them, never more than three ("2.95e-07" just fits the left margin).
inline constexpr int GRAPH_FLUX_LABEL_DIGITS = 2;
inline constexpr int GRAPH_MOST_FLUX_LABEL_DIGITS = 3;
// The time axis's steps at whole UTC minutes and hours, in seconds: the
// longest one that still gives GRAPH_LEAST_TIME_STEPS steps over the data,
// so 6 hours tick every hour, 24 hours every 3 and 3 days every 12.
inline constexpr std::array<int, 7> GRAPH_TIME_STEPS_SEC = {60, 300, 900, 3600, 3 * 3600, 12 * 3600, 24 * 3600};
inline constexpr int GRAPH_LEAST_TIME_STEPS = 4;
// Ticks closer than this on the plot would run their labels ("00:05")
// into each other: the next longer step is taken then.
inline constexpr double GRAPH_MIN_TIME_TICK_SPACING = 48;
// The row of time labels under the plot: its gap below the bottom edge and its height.
inline constexpr double GRAPH_TIME_LABEL_GAP = 4;
inline constexpr double GRAPH_TIME_LABEL_HEIGHT = 16;

// The flux axis's unit, shown on either scale inside the plot's top left
// corner, where the second plot names its own.
inline constexpr QStringView GRAPH_FLUX_UNIT = u"W/m\u00b2";
inline constexpr QPointF GRAPH_UNIT_OFFSET(4, 11);

class GraphMapping;

struct FluxRange
{
    double low = 0.0;
    double high = 0.0;
};

// The vertical range for the points' fluxes: 12 % headroom on both sides (the
// low end never below 0), the flat-data range for equal values, the A band for
// an all-zero series (or one of gaps only). Points without a finite flux are
// left out. `high` is always greater than `low`. Needs at least one point.
FluxRange graph_flux_range(std::span<const GraphPoint> points);

// Power of ten of a decade exponent: 1e-06 for -6.
double graph_decade_flux(int exponent);

struct DecadeRange
{
    int low = GRAPH_LOG_LOWEST_DECADE;
    int high = GRAPH_LOG_HIGHEST_DECADE;
};

// The whole decades of the logarithmic axis: 1e-09 to 1e-02, widened to take
// in every positive, finite flux. Zero and negative fluxes are left out.
DecadeRange graph_decade_range(std::span<const GraphPoint> points);

// The linear axis's ticks: the whole multiples `first` to `last` of the step
// mantissa × 10^exponent, the mantissa 1, 2 or 5.
struct FluxTicks
{
    long long first = 0;
    long long last = 0;
    int mantissa = 1;
    int exponent = 0;

    int count() const { return int(last - first) + 1; }
    // The k-th multiple of the step, as the decimal it is read as ("3e-07", not 3 × 1e-07).
    double value(long long k) const;
};

// The ticks for `range` on a plot `plot_height` pixels tall, from the
// multiple at or below range.low to the one at or above range.high: the
// finest step that keeps them GRAPH_FLUX_TICK_SPACING apart (at most
// GRAPH_MOST_FLUX_TICKS), or a coarser one whose labels need fewer digits
// while it still gives GRAPH_LEAST_FLUX_TICKS.
FluxTicks graph_flux_ticks(FluxRange range, double plot_height);
// Significant digits the ticks' widest label needs: 2 for "3.5e-07" on a step of 5e-08.
int graph_flux_label_digits(const FluxTicks &ticks);

struct GridLine
{
    double y = 0.0;
    double value = 0.0;
    QString label; // "1.2e-06"
};

// Decimals of every label of the linear axis: those its widest label needs,
// so one axis never mixes "5e-05" with "1.0e-04".
int graph_flux_label_decimals(const FluxTicks &ticks);

// One grid line per tick of the linear scale, bottom edge first, top edge
// last, every label in one form with the decimals the axis needs: "2e-07"
// to "8e-07" with a step of 2e-07, "5.0e-05" to "1.5e-04" with one of
// 5e-05; zero in the same form ("0.0e+00").
std::vector<GridLine> graph_grid_lines(const GraphMapping &mapping);

// One grid line per decade of the log scale, bottom edge first, labelled "1e-06".
std::vector<GridLine> graph_decade_lines(const GraphMapping &mapping);

// UTC clock time of `time` on the axis: "HH:MM" for spans of an hour or
// more, else "HH:MM:SS".
QString graph_time_label(UtcTime time, double span_sec);

struct TimeTick
{
    UtcTime time;
    double x = 0.0;
    QString label; // "18:00", or the date "06-08" at UTC midnight
    bool midnight = false;
};

// The time axis's ticks, oldest first: every whole multiple of the step
// GRAPH_TIME_STEPS_SEC gives for the data's span (a longer one where the
// plot is too narrow for its labels), from t0 to t1 both included.
std::vector<TimeTick> graph_time_ticks(const GraphMapping &mapping);

// Where a tick's label of `text_width` goes under the plot: centred on the
// tick, moved inside a widget `widget_width` wide where it would run out.
QRectF graph_time_label_box(const QRectF &plot, double tick_x, double text_width, double widget_width);

} // namespace vantrel
