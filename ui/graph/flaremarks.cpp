/*
 * Turns the official flares that overlap the plotted time into shaded areas, peak positions and
 * label boxes, and finds the flare at a plot column. Both functions take time from the caller's
 * GraphMapping and let a flare in progress end at the newest plotted point, so the marks and the
 * flare found under the cursor agree.
 */
#include "ui/graph/flaremarks.h"

#include "core/flarelist/flarelistmatch.h"
#include "ui/graph/graphstrokes.h"

#include <algorithm>
#include <chrono>

namespace vantrel {

namespace {

constexpr double LABEL_WIDTH = 40;
constexpr double LABEL_HEIGHT = 12;
constexpr double LABEL_GAP = 2;
constexpr int SIX_HOURS = GRAPH_WINDOW_SECONDS / 3600;

} // namespace

bool graph_shows_flare_marks(GraphScale scale, int span_hours)
{
    return scale == GraphScale::Logarithmic || span_hours > SIX_HOURS;
}

std::vector<FlareMark> graph_flare_marks(const GraphMapping &mapping, std::span<const OfficialFlare> flares)
{
    std::vector<FlareMark> marks;
    const QRectF &plot = mapping.plot();
    for (std::size_t i = 0; i < flares.size(); ++i) {
        const OfficialFlare &flare = flares[i];
        // A flare in progress reaches to the newest point.
        const FlareSpan span = official_flare_span(flare, mapping.t1());
        // A flare that only touches an end of the plotted time is kept.
        if (span.end < mapping.t0() || span.begin > mapping.t1())
            continue;
        const double left = std::max(plot.left(), mapping.x_of(span.begin));
        const double right = std::min(plot.right(), mapping.x_of(span.end));
        FlareMark mark;
        mark.flare = i;
        // The right side is held at or beyond the left, so the shade's width cannot turn negative.
        mark.shade = QRectF(QPointF(left, plot.top()), QPointF(std::max(left, right), plot.bottom()));
        mark.color = flux_line_color(FlareClass::parse(flare.peak_class));
        mark.label = flare.peak_class;
        // A flare that fails one of these tests keeps its shade but gets no peak and no label box.
        if (flare.peak && flare.peak_flux && mapping.shows(*flare.peak_flux) && *flare.peak >= mapping.t0() &&
            *flare.peak <= mapping.t1()) {
            const QPointF at = mapping.map(*flare.peak, *flare.peak_flux);
            // A peak above or below the axis sits on the plot's edge.
            const QPointF peak(at.x(), std::clamp(at.y(), plot.top(), plot.bottom()));
            mark.peak = peak;
            const double label_left =
                std::clamp(peak.x() - LABEL_WIDTH / 2, plot.left(), plot.right() - LABEL_WIDTH);
            // For a peak at y 100 the label's top is 100 - 3 - 2 - 12 = 83; near the top edge it
            // stops at the plot and may cover the peak.
            const double label_top =
                std::max(plot.top(), peak.y() - FLARE_PEAK_RADIUS - LABEL_GAP - LABEL_HEIGHT);
            mark.label_box = QRectF(label_left, label_top, LABEL_WIDTH, LABEL_HEIGHT);
        }
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::optional<std::size_t> graph_flare_at(const GraphMapping &mapping, std::span<const OfficialFlare> flares,
                                          double x)
{
    const UtcTime time = mapping.t0() + std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::duration<double>(mapping.seconds_at(x)));
    return OfficialFlareSpans(flares, mapping.t1()).owner_at(time);
}

} // namespace vantrel
