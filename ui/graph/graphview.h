#pragma once

#include "core/flare/flareclass.h"
#include "core/flare/fluxreading.h"
#include "ui/graph/graphmapping.h"

#include <QString>

#include <array>
#include <optional>

// The flux graph's view: the scale, the span, the short channel and the
// flare marks as one value that the window and its menu follow, and the
// texts that name it.

namespace vantrel {

// The time spans the graph offers, in hours; the first one is shown at start.
inline constexpr std::array<int, 3> GRAPH_SPAN_HOURS = {6, 24, 72};
inline constexpr int GRAPH_LONGEST_SPAN_SECONDS = 72 * 3600;

// What the graph shows. The window holds one; its context menu shows it and
// the kept choices restore it.
struct GraphView
{
    GraphScale scale = GraphScale::Linear;
    int span_hours = GRAPH_SPAN_HOURS.front(); // one of GRAPH_SPAN_HOURS
    bool short_band = false;                   // the 0.05-0.4 nm line beside the long one
    bool flare_marks = true;                   // "Show SWPC flares" is checked

    // Whether the view marks SWPC's flares: checked, and a view that has room for them.
    bool shows_flare_marks() const;

    friend bool operator==(const GraphView &, const GraphView &) = default;
};

// "6 hours", "24 hours", "3 days": whole days from two days on.
QString graph_span_text(int hours);
// "GOES Flux - last 6 hours"
QString graph_window_title(int hours);
// "Last 6 hours", the span's item in the graph's menu.
QString graph_span_action_text(int hours);

// The class as the title shows it: its text, "-" for none.
QString graph_class_text(const FlareClass &flare_class);
// "X-ray flux (0.1-0.8 nm)  ·  Class M2.3  ·  Rise +4.00e-07/s"; no rise part
// when the rate is absent.
QString graph_title(const FlareClass &flare_class, std::optional<double> rise_rate);

// The name a saved picture of the graph is offered under, from the newest
// sample's UTC time and satellite: "vantrel-goes16-2026-12-16-0327UTC.png".
// Only a satellite number GOES can have goes into it; without one the
// name says "graph" in its place.
QString graph_image_file_name(UtcTime time, const SatelliteValue &satellite);

} // namespace vantrel
