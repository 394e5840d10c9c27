/*
 * Works out the geometry of the second plot, protons on a log axis over Kp bars, and the values
 * its read-out shows. proton_points and kp_intervals first turn the feeds into SpacePlotData, in
 * time order. SpacePlotMapping then fits its decades to the protons in view, and its other methods
 * place lines, labels, bars and strokes by that range and the shared time axis. pfu_at and kp_at
 * look values up by time in the same data, for space_readout_text to word.
 */
#include "ui/graph/spaceplot.h"

#include "core/spaceweather/spacescales.h"
#include "core/text/numbertext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <span>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// S1 begins at 10 pfu, each next level at ten times the flux.
constexpr int S1_DECADE = 1;
constexpr int S_LEVELS = 5;
// As the X-ray plot's threshold labels: inside the right edge, just above
// the line; one that would overlap the label below steps left.
constexpr double SCALE_LABEL_INSET = 18;
constexpr double SCALE_LABEL_RISE = 3;
constexpr double SCALE_LABEL_HEIGHT = 11;
constexpr double SCALE_LABEL_STEP = 24;
// Decade labels closer than this would run into each other.
constexpr double DECADE_LABEL_SPACING = 12;
constexpr int KP_LABEL_STEP = 3;
// Adjacent bars stand this far apart on each side, when wide enough.
constexpr double KP_BAR_INSET = 1;

// The one test for what the log axis can take: NaN, infinity, zero and negative values all fail
// it.
bool usable_pfu(double pfu)
{
    return std::isfinite(pfu) && pfu > 0.0;
}

// The protons inside [t0, t1], by binary search over points in time order.
std::span<const GraphPoint> protons_between(std::span<const GraphPoint> points, UtcTime t0, UtcTime t1)
{
    // Both ends are inclusive, and the result is a view into the caller's points, not a copy.
    const auto first =
        std::partition_point(points.begin(), points.end(), [t0](const GraphPoint &p) { return p.time < t0; });
    const auto last =
        std::partition_point(first, points.end(), [t1](const GraphPoint &p) { return p.time <= t1; });
    return {first, last};
}

UtcTime interval_start(UtcTime time)
{
    // Intervals are counted from the clock's epoch; with that at midnight UTC, 07:41:20 is 1:41:20
    // past a boundary and gives 06:00.
    const auto interval = std::chrono::seconds(KP_INTERVAL_SECONDS);
    return std::chrono::floor<std::chrono::seconds>(time) -
           (std::chrono::floor<std::chrono::seconds>(time).time_since_epoch() % interval);
}

} // namespace

GraphLayout graph_layout(QSize size, bool space_plot)
{
    const QRectF whole = graph_plot_rect(size);
    if (!space_plot)
        return {whole, std::nullopt};
    // A height of 260 leaves 250 to share: the lower plot gets 90, the upper 160, and the gap of
    // 10 lies between. Rounding only the lower height and giving the upper the rest keeps the sum
    // exact.
    const double shared = whole.height() - SPACE_PLOT_GAP;
    const double lower = std::round(shared * SPACE_PLOT_SHARE);
    return {QRectF(whole.left(), whole.top(), whole.width(), shared - lower),
            QRectF(whole.left(), whole.bottom() - lower, whole.width(), lower)};
}

std::vector<GraphPoint> proton_points(const ProtonSeries &series)
{
    std::vector<GraphPoint> points;
    points.reserve(series.samples.size());
    for (const ProtonSample &sample : series.samples)
        points.push_back({sample.time, usable_pfu(sample.pfu) ? sample.pfu : GRAPH_NO_FLUX});
    return points;
}

// Either pointer may be null. The intervals must come out in time order, since the estimate is
// compared with the last one only.
std::vector<KpInterval> kp_intervals(const KpSeries *three_hour, const KpMinuteSeries *minute)
{
    const auto interval = std::chrono::seconds(KP_INTERVAL_SECONDS);
    std::vector<KpInterval> intervals;
    if (three_hour) {
        for (const KpSample &sample : three_hour->samples)
            intervals.push_back({sample.start, sample.start + interval, sample.kp, sample.estimated});
    }
    if (!minute || minute->samples.empty())
        return intervals;
    const KpMinute &latest = minute->samples.back();
    if (!intervals.empty() && latest.time < intervals.back().start)
        return intervals;
    // After a last interval of 06:00-09:00, an estimate from 07:30 replaces it, while one from
    // 10:12 adds 09:00-12:00. Popping by end time keeps the estimate from overlapping what stays.
    const UtcTime start = interval_start(latest.time);
    // The estimate stands for its interval, in place of a 3-hour value there.
    while (!intervals.empty() && intervals.back().end > start)
        intervals.pop_back();
    intervals.push_back({start, start + interval, latest.kp, true});
    return intervals;
}

// Only a reference to `data` is kept, so it must outlive the mapping; the time axis is copied. The
// decades are fitted once, here, so later changes to the data would not move the axis.
SpacePlotMapping::SpacePlotMapping(QRectF plot, const GraphMapping &time_axis, const SpacePlotData &data)
    : m_plot(plot)
    , m_time(time_axis)
    , m_data(data)
{
    // Starting from the default bounds means the range can widen but never shrink. Only samples in
    // view count, so an older peak outside the window does not stretch the axis.
    double lowest = graph_decade_flux(m_decades.low);
    double highest = graph_decade_flux(m_decades.high);
    for (const GraphPoint &point : protons_between(m_data.protons, m_time.t0(), m_time.t1())) {
        if (usable_pfu(point.flux)) {
            lowest = std::min(lowest, point.flux);
            highest = std::max(highest, point.flux);
        }
    }
    // A lowest flux of 0.03 moves the low decade from -1 to -2, and a highest of 2e5 moves the
    // high one from 5 to 6.
    while (lowest < graph_decade_flux(m_decades.low))
        --m_decades.low;
    while (highest > graph_decade_flux(m_decades.high))
        ++m_decades.high;
}

double SpacePlotMapping::y_of_pfu(double pfu) const
{
    if (!usable_pfu(pfu))
        return std::nan("");
    // On the default axis of -1 to 5, 10 pfu gives (1 + 1) / 6, a third of the way up. The range
    // is at least six decades, so the divisor is never zero.
    const double share = (std::log10(pfu) - m_decades.low) / (m_decades.high - m_decades.low);
    return m_plot.bottom() - share * m_plot.height();
}

double SpacePlotMapping::y_of_kp(double kp) const
{
    // Kp 4.5 lands halfway up. A value that is not finite goes to the bottom edge, which leaves
    // its bar without height.
    const double share = std::clamp(std::isfinite(kp) ? kp / KP_AXIS_TOP : 0.0, 0.0, 1.0);
    return m_plot.bottom() - share * m_plot.height();
}

std::vector<GridLine> SpacePlotMapping::decade_lines() const
{
    const int count = m_decades.high - m_decades.low;
    const double spacing = m_plot.height() / count;
    // Six decades over 90 pixels are 15 apart and all get labels; over 54 they are 9 apart and
    // every second does; over 30, every third.
    const int every = spacing >= DECADE_LABEL_SPACING ? 1 : spacing * 2 >= DECADE_LABEL_SPACING ? 2 : 3;
    std::vector<GridLine> lines;
    for (int exponent = m_decades.low; exponent <= m_decades.high; ++exponent) {
        const double pfu = graph_decade_flux(exponent);
        const bool labelled = (exponent - m_decades.low) % every == 0;
        lines.push_back({y_of_pfu(pfu), pfu, labelled ? scientific_text(pfu, 0) : QString()});
    }
    return lines;
}

std::vector<ThresholdLine> SpacePlotMapping::scale_lines() const
{
    std::vector<ThresholdLine> lines;
    const double inset_x = m_plot.right() - SCALE_LABEL_INSET;
    for (int level = 1; level <= S_LEVELS; ++level) {
        const int exponent = S1_DECADE + level - 1;
        if (exponent < m_decades.low || exponent > m_decades.high)
            continue;
        const double pfu = graph_decade_flux(exponent);
        const double y = y_of_pfu(pfu);
        QPointF label_at(inset_x, y - SCALE_LABEL_RISE);
        // The top edge's label goes under its line, inside the plot.
        if (exponent == m_decades.high)
            label_at.ry() = y + SCALE_LABEL_HEIGHT;
        // Only a label still in the right-hand column can push the next one left, so crowded
        // labels alternate between two columns. With decades 15 apart, S5 under its line on the
        // top edge comes within 1 of S4's label and steps left.
        if (!lines.empty()) {
            const QPointF &below = lines.back().label_at;
            if (below.x() == inset_x && below.y() - label_at.y() < SCALE_LABEL_HEIGHT)
                label_at.rx() -= SCALE_LABEL_STEP;
        }
        lines.push_back({pfu, scale_level_colour(level), u"S"_s + QString::number(level), y, label_at});
    }
    return lines;
}

std::vector<GridLine> SpacePlotMapping::kp_labels() const
{
    std::vector<GridLine> labels;
    for (int kp = 0; kp <= int(KP_AXIS_TOP); kp += KP_LABEL_STEP)
        labels.push_back({y_of_kp(kp), double(kp), QString::number(kp)});
    return labels;
}

std::vector<KpBar> SpacePlotMapping::kp_bars() const
{
    std::vector<KpBar> bars;
    for (const KpInterval &interval : m_data.kp) {
        // An interval's end is exclusive, so one that ends exactly at t0 has no part in the view.
        if (interval.end <= m_time.t0() || interval.start > m_time.t1())
            continue;
        double left = std::max(x_of(interval.start), m_plot.left());
        double right = std::min(x_of(interval.end), m_plot.right());
        // A bar of 5 pixels shrinks to 3; at 4 or less it keeps its full width, so narrow bars do
        // not vanish into their insets.
        if (right - left > 4 * KP_BAR_INSET) {
            left += KP_BAR_INSET;
            right -= KP_BAR_INSET;
        }
        const double top = y_of_kp(interval.kp);
        const int level = storm_level(interval.kp);
        bars.push_back({QRectF(QPointF(left, top), QPointF(right, m_plot.bottom())), interval.kp, level,
                        scale_level_colour(level), interval.estimated});
    }
    return bars;
}

std::vector<QPolygonF> SpacePlotMapping::proton_strokes() const
{
    std::vector<QPolygonF> strokes;
    QPolygonF run;
    std::optional<UtcTime> previous;
    // Taking the run with std::exchange leaves an empty one behind, and empty runs are skipped, so
    // several gaps in a row add no empty polylines.
    const auto end_run = [&] {
        if (!run.isEmpty())
            strokes.push_back(std::exchange(run, {}));
    };
    for (const GraphPoint &point : protons_between(m_data.protons, m_time.t0(), m_time.t1())) {
        if (!usable_pfu(point.flux)) {
            end_run();
            previous.reset();
            continue;
        }
        // Samples exactly 15 minutes apart stay joined; only a longer silence starts a new run.
        if (previous && seconds_between(*previous, point.time) > PROTON_GAP_SECONDS)
            end_run();
        run.append(QPointF(x_of(point.time), y_of_pfu(point.flux)));
        previous = point.time;
    }
    // No gap follows the last run, so it has to be closed here or it would be lost.
    end_run();
    return strokes;
}

std::optional<double> SpacePlotMapping::pfu_at(UtcTime time) const
{
    const std::vector<GraphPoint> &points = m_data.protons;
    const auto later = std::partition_point(points.begin(), points.end(),
                                            [time](const GraphPoint &p) { return p.time < time; });
    std::optional<GraphPoint> nearest;
    const auto distance = [time](const GraphPoint &p) { return std::abs(seconds_between(time, p.time)); };
    if (later != points.end())
        nearest = *later;
    // The older sample wins a tie, as in the flux read-out.
    if (later != points.begin() && (!nearest || distance(*std::prev(later)) <= distance(*nearest)))
        nearest = *std::prev(later);
    // Usability is tested only after the nearest sample is chosen: if that one is a gap, the
    // answer is none even with a usable sample close by, so the read-out agrees with the broken
    // line.
    if (!nearest || distance(*nearest) > PROTON_GAP_SECONDS || !usable_pfu(nearest->flux))
        return std::nullopt;
    return nearest->flux;
}

std::optional<double> SpacePlotMapping::kp_at(UtcTime time) const
{
    for (const KpInterval &interval : m_data.kp) {
        // The end is exclusive, so 09:00 belongs to the interval that starts then, not to the one
        // before.
        if (interval.start <= time && time < interval.end)
            return interval.kp;
    }
    return std::nullopt;
}

QString space_readout_text(std::optional<double> pfu, std::optional<double> kp)
{
    // Each part brings its own leading separator, so the result can be appended to other read-out
    // text, and is empty when both values are absent.
    QString text;
    if (pfu)
        text += u" \u00b7 "_s + pfu_text(*pfu) + u" pfu"_s;
    if (kp)
        text += u" \u00b7 Kp "_s + kp_text(*kp);
    return text;
}

} // namespace vantrel
