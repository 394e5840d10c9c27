#pragma once

#include "core/flare/fluxreading.h"
#include "ui/graph/graphmapping.h"

#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <vector>

// The 0.05-0.4 nm channel as a second line on the flux graph: its points,
// its part of the read-out and the legend that tells the two lines apart.

namespace vantrel {

inline constexpr char SHORT_BAND_LABEL[] = "0.05-0.4 nm";
inline constexpr char LONG_BAND_LABEL[] = "0.1-0.8 nm";

// The short channel's samples over the time of the long channel's newest
// `span_seconds` (the graph's time axis), oldest first. At quiet times the
// short channel sits at the instrument's floor: such a value (and anything
// finite below it) is drawn at the floor, not left out. Where the long
// channel at the same time was no usable flux (an eclipse), the satellite saw
// nothing: that point is a gap (GRAPH_NO_FLUX), as is a value that is not finite.
std::vector<GraphPoint> graph_short_points(const ShortBandSeries &short_series, const FluxSeries &series,
                                           int span_seconds = GRAPH_WINDOW_SECONDS);

// " · 0.05-0.4 nm 3.100e-06": the short channel's value nearest in time to
// `time`, for the read-out; empty without points, "no usable flux" in a gap.
QString graph_short_readout(std::span<const GraphPoint> short_points, UtcTime time);

struct LegendEntry
{
    QString text; // "— 0.1-0.8 nm"
    const char *color = nullptr;
    QRectF box;
};

// The legend under the plot's time labels, centred: the long
// channel in the line colour of the class, the short one in its own colour. `text_width`
// gives the width of a text in the legend's font.
std::array<LegendEntry, 2> graph_legend(const QRectF &plot, const char *long_color,
                                        const std::function<double(const QString &)> &text_width,
                                        double text_height);

} // namespace vantrel
