#pragma once

#include "core/spaceweather/spaceweather.h"
#include "ui/graph/graphaxes.h"
#include "ui/graph/graphmapping.h"
#include "ui/graph/graphmarks.h"

#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// The graph's second plot, under the X-ray plot and on its time axis: the
// >=10 MeV proton flux on a log scale with the S1-S5 thresholds, over the
// planetary K index as bars coloured by G level, as SWPC draws them.
// Worked out without a display; the window only paints it.

namespace vantrel {

// The proton axis covers at least 0.1 pfu (a quiet Sun's background) to
// 1e5 pfu (S5, on the top edge) and grows by whole decades beyond.
inline constexpr int SPACE_PLOT_LOWEST_DECADE = -1;
inline constexpr int SPACE_PLOT_HIGHEST_DECADE = 5;
// Share of the height both plots divide between them, and the gap between
// them, where the X-ray plot's time ticks reach down.
inline constexpr double SPACE_PLOT_SHARE = 0.36;
inline constexpr double SPACE_PLOT_GAP = 10;
// The K index runs 0 to 9 from the bottom edge to the top.
inline constexpr double KP_AXIS_TOP = 9.0;
inline constexpr int KP_INTERVAL_SECONDS = 3 * 3600;
// Samples are five minutes apart: a longer silence than this breaks the line.
inline constexpr int PROTON_GAP_SECONDS = 15 * 60;

// Where the plots go in a widget of `size`: the X-ray plot alone fills
// graph_plot_rect; with the second plot it keeps the upper part.
struct GraphLayout
{
    QRectF flux;
    std::optional<QRectF> space;
};
GraphLayout graph_layout(QSize size, bool space_plot);

// One 3-hour interval of the K index.
struct KpInterval
{
    UtcTime start;
    UtcTime end;
    double kp = 0.0;
    bool estimated = false;

    friend bool operator==(const KpInterval &, const KpInterval &) = default;
};

// What the second plot draws, kept between paints.
struct SpacePlotData
{
    std::vector<GraphPoint> protons; // pfu; GRAPH_NO_FLUX where a sample is no flux
    std::vector<KpInterval> kp;      // by start

    bool empty() const { return protons.empty() && kp.empty(); }
};

// The proton samples as points, oldest first; a value that is not a
// positive, finite flux keeps its time with GRAPH_NO_FLUX.
std::vector<GraphPoint> proton_points(const ProtonSeries &series);
// The 3-hour values as intervals; the latest 1-minute estimate, when it is
// from within the last 3-hour interval or later (the newer word, as on the
// Scales line), gives the interval that holds it, marked estimated.
std::vector<KpInterval> kp_intervals(const KpSeries *three_hour, const KpMinuteSeries *minute);

struct KpBar
{
    QRectF box; // from the bottom edge up to the Kp; no height at Kp 0
    double kp = 0.0;
    int level = 0; // G level
    const char *color = nullptr;
    bool estimated = false;
};

class SpacePlotMapping final
{
public:
    // `time_axis` is the X-ray plot's mapping: its span and time ticks are shared.
    SpacePlotMapping(QRectF plot, const GraphMapping &time_axis, const SpacePlotData &data);

    const QRectF &plot() const { return m_plot; }
    const DecadeRange &decades() const { return m_decades; }
    double x_of(UtcTime time) const { return m_time.x_of(time); }
    // NaN for a flux the log axis cannot show.
    double y_of_pfu(double pfu) const;
    // 0 on the bottom edge, 9 on the top; clamped between.
    double y_of_kp(double kp) const;

    // One per decade, bottom first, labelled "1e+02"; a crowded axis labels
    // every second or third decade only.
    std::vector<GridLine> decade_lines() const;
    // S1 to S5 where the axis holds them (edges included), labels stepping
    // left where they would overlap the one below.
    std::vector<ThresholdLine> scale_lines() const;
    // The K index's labels right of the plot: 0, 3, 6 and 9.
    std::vector<GridLine> kp_labels() const;
    // The intervals inside the time axis, cut to it, a pixel apart.
    std::vector<KpBar> kp_bars() const;
    // The proton line inside the time axis as polylines, broken at a sample
    // that is no flux and at a silence longer than PROTON_GAP_SECONDS.
    std::vector<QPolygonF> proton_strokes() const;

    // The proton flux of the sample nearest `time`, when one lies within
    // PROTON_GAP_SECONDS; the K index of the interval that holds it.
    std::optional<double> pfu_at(UtcTime time) const;
    std::optional<double> kp_at(UtcTime time) const;

private:
    QRectF m_plot;
    GraphMapping m_time;
    const SpacePlotData &m_data;
    DecadeRange m_decades{SPACE_PLOT_LOWEST_DECADE, SPACE_PLOT_HIGHEST_DECADE};
};

// What the read-out adds for the second plot: " · 152 pfu · Kp 7.00"; a
// value not at hand is left out.
QString space_readout_text(std::optional<double> pfu, std::optional<double> kp);

} // namespace vantrel
