#pragma once

#include "core/text/timetag.h"
#include "feeds/fluxfeed.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// Geometry and texts of the flux graph, worked out without a display so that
// the paint handler only draws what these functions decide.

namespace vantrel {

// Length of the graph's time window: six hours.
inline constexpr int GRAPH_WINDOW_SECONDS = 21600;

// The time spans the graph offers, in hours; the first one is shown at start.
inline constexpr std::array<int, 3> GRAPH_SPAN_HOURS = {6, 24, 72};
inline constexpr int GRAPH_LONGEST_SPAN_SECONDS = 72 * 3600;

enum class GraphScale { Linear, Logarithmic };

// The logarithmic axis covers at least these decades (1e-09 to 1e-02 W/m²)
// and grows by whole decades when the data reach beyond.
inline constexpr int GRAPH_LOG_LOWEST_DECADE = -9;
inline constexpr int GRAPH_LOG_HIGHEST_DECADE = -2;
// When the points outnumber the plot's pixel columns more than three times
// over, a column with more than two points keeps only its lowest and highest,
// so long spans draw a bounded line and no peak is lost. Six hours of even
// 30-second samples stay under that at the smallest window size.
inline constexpr int GRAPH_CROWDED_POINTS_PER_COLUMN = 3;
inline constexpr int GRAPH_COLUMN_KEEP = 2;
// A longer run is stroked in pieces of GRAPH_STROKE_POINTS segments: the
// rasterizer's cost for one outline grows faster than its length. The
// six-hour line (721 points even with 30-second samples) stays one stroke.
inline constexpr int GRAPH_WHOLE_STROKE_POINTS = 1024;
inline constexpr int GRAPH_STROKE_POINTS = 128;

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

// The flux of a point where the instrument saw nothing: the line breaks there.
inline constexpr double GRAPH_NO_FLUX = std::numeric_limits<double>::quiet_NaN();

struct GraphPoint
{
    UtcTime time;
    double flux = 0.0;

    friend bool operator==(const GraphPoint &, const GraphPoint &) = default;
};

// The samples at or after the newest sample's time minus `span_seconds`, in
// series order; empty for an empty series. A sample that is no usable flux
// (zero, negative, the instrument's floor) keeps its time with GRAPH_NO_FLUX.
std::vector<GraphPoint> graph_window_points(const FluxSeries &series,
                                            int span_seconds = GRAPH_WINDOW_SECONDS);
// The same cut of points already kept, oldest first.
std::vector<GraphPoint> graph_span_points(std::span<const GraphPoint> points, int span_seconds);

// "6 hours", "24 hours", "3 days": whole days from two days on.
QString graph_span_text(int hours);
// "GOES Flux - last 6 hours"
QString graph_window_title(int hours);
// "Last 6 hours", the span's item in the graph's menu.
QString graph_span_action_text(int hours);

// The plot area inside the margins for a widget of `size`.
QRectF graph_plot_rect(QSize size);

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

struct GridLine
{
    double y = 0.0;
    double value = 0.0;
    QString label; // "1.2e-06"
};

// One grid line per tick of the linear scale, bottom edge first, top edge
// last, labelled with the digits the step needs: "3e-07" with a step of
// 1e-07, "2.5e-07" and "3.0e-07" with one of 5e-08; zero is "0".
std::vector<GridLine> graph_grid_lines(const GraphMapping &mapping);

// One grid line per decade of the log scale, bottom edge first, labelled "1e-06".
std::vector<GridLine> graph_decade_lines(const GraphMapping &mapping);

struct ClassBand
{
    QString letter; // "A", "B", "C", "M", "X"
    const char *color = nullptr;
    QRectF box;     // right of the plot, centred on the band's middle
};

// The class letters beside the log scale, A (1e-08..1e-07) up to X
// (1e-04..1e-03); none on the linear scale.
std::vector<ClassBand> graph_class_bands(const GraphMapping &mapping);

struct RadioMark
{
    QString label; // "R1" to "R5"
    const char *color = nullptr;
    QRectF box;    // inside the plot's left edge, just under the level's flux
};

// The radio-blackout levels on the log scale, each at the flux where it
// begins (R1 at M1 up to R5 at X20), beside the decade labels; a mark that
// would overlap the one below it steps right. Those outside the axis, and
// all on the linear scale, are left out.
std::vector<RadioMark> graph_radio_marks(const GraphMapping &mapping);

// The flux line as screen polylines, in time order. A flux the axis cannot
// show breaks the line (a point alone between two breaks is a polyline of one
// point); crowded pixel columns keep their lowest and highest point (the
// line's first and last point stay); a run longer than
// GRAPH_WHOLE_STROKE_POINTS comes in pieces that share their joining point.
std::vector<QPolygonF> graph_line_strokes(const GraphMapping &mapping, std::span<const GraphPoint> points);

struct ThresholdLine
{
    double flux = 0.0;
    const char *color = nullptr;
    QString label; // "C", "M", "X", "X5", "X10", "X50"
    double y = 0.0;
    QPointF label_at; // start of the label's baseline, inside the plot near its right edge
};

// The class thresholds strictly inside the flux range, in class order. On the
// log scale, where X5 and X10 lie a third of a decade apart, a label that
// would overlap the one below it moves one label further left.
std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping);

// Colour of the flux line for the current class text.
const char *flux_line_color(QStringView flare_class);

// "X-ray flux (0.1-0.8 nm)  ·  Class M2.3  ·  Rise +4.00e-07/s"; no rise part
// when the rate is absent.
QString graph_title(const QString &flare_class, std::optional<double> rise_rate);

// UTC clock time of `time`: "HH:MM" for spans of an hour or more, else "HH:MM:SS".
QString graph_time_label(UtcTime time, double span_sec);
// UTC month, day and clock time: "06-07 18:00".
QString graph_dated_time_label(UtcTime time);
// UTC month and day: "06-07".
QString graph_date_label(UtcTime time);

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

// The name a saved picture of the graph is offered under, from the newest
// sample's UTC time: "vantrel-graph-20261216-0327.png".
QString graph_image_file_name(UtcTime time);

} // namespace vantrel
