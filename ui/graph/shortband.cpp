/*
 * Prepares the short channel for the flux graph: its points, its part of the read-out and the
 * two-entry legend. graph_short_points cuts the samples to the long channel's time window and
 * marks gaps with GRAPH_NO_FLUX. graph_short_readout later searches such points by time and words
 * a gap instead of a number. Points must stay in time order throughout, as each lookup is a binary
 * search.
 */
#include "ui/graph/shortband.h"

#include "core/flare/flareclass.h"
#include "core/display/palette.h"
#include "core/tuning.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The legend sits under the row of time labels, which runs across the whole
// plot, with this much room between its entries.
constexpr double LEGEND_DROP = GRAPH_TIME_LABEL_GAP + GRAPH_TIME_LABEL_HEIGHT;
constexpr double LEGEND_GAP = 10;

} // namespace

std::vector<GraphPoint> graph_short_points(const ShortBandSeries &short_series, const FluxSeries &series,
                                           int span_seconds)
{
    std::vector<GraphPoint> points;
    // The long channel sets the time axis, so without it short samples have no window to fall in.
    if (series.empty())
        return points;
    const UtcTime newest = series.back().time;
    const UtcTime cutoff = newest - std::chrono::seconds(span_seconds);
    const auto first = std::lower_bound(short_series.begin(), short_series.end(), cutoff,
                                        [](const ShortBandSample &sample, UtcTime t) { return sample.time < t; });
    // Both series are in time order: one walk pairs each short sample with
    // the long sample of its time.
    auto long_at = std::lower_bound(series.begin(), series.end(), cutoff,
                                    [](const FluxSample &sample, UtcTime t) { return sample.time < t; });
    for (auto it = first; it != short_series.end() && it->time <= newest; ++it) {
        // long_at only moves forward, so the walk stays linear. A short sample without a long one
        // at exactly its time does not count as blind and keeps its value.
        while (long_at != series.end() && long_at->time < it->time)
            ++long_at;
        const bool long_blind =
            long_at != series.end() && long_at->time == it->time && !is_usable_flux(long_at->flux);
        double flux = it->flux;
        // The finite test is needed because std::max would pass a NaN or positive infinity
        // straight through.
        if (long_blind || !std::isfinite(flux))
            flux = GRAPH_NO_FLUX;
        else
            flux = std::max(flux, INSTRUMENT_FLOOR_FLUX);
        points.push_back({it->time, flux});
    }
    return points;
}

QString graph_short_readout(std::span<const GraphPoint> short_points, UtcTime time)
{
    if (short_points.empty())
        return {};
    auto it = std::lower_bound(short_points.begin(), short_points.end(), time,
                               [](const GraphPoint &point, UtcTime t) { return point.time < t; });
    // The end test comes first, as there is no later point to read there. Between points at 06:00
    // and 06:01, a time of 06:00:30 ties at 30 s and takes the older.
    if (it == short_points.end()
        || (it != short_points.begin() && time - std::prev(it)->time <= it->time - time))
        it = it == short_points.begin() ? it : std::prev(it);
    const QString value = std::isfinite(it->flux) ? format_flux(it->flux) : u"no usable flux"_s;
    return u" \u00b7 %1 %2"_s.arg(QLatin1StringView(SHORT_BAND_LABEL), value);
}

std::array<LegendEntry, 2> graph_legend(const QRectF &plot, const char *long_color,
                                        const std::function<double(const QString &)> &text_width,
                                        double text_height)
{
    std::array<LegendEntry, 2> entries = {{
        {u"\u2014 "_s + QLatin1StringView(LONG_BAND_LABEL), long_color, {}},
        {u"\u2014 "_s + QLatin1StringView(SHORT_BAND_LABEL), palette::SHORT_BAND, {}},
    }};
    // Widths of 70 and 74 make 154 with the gap: around a centre of 300 the entries start at 223
    // and 303. text_width is asked again below and must give the same widths, or the legend sits
    // off centre.
    double total = LEGEND_GAP * double(entries.size() - 1);
    for (const LegendEntry &entry : entries)
        total += text_width(entry.text);
    double left = plot.center().x() - total / 2;
    const double top = plot.bottom() + LEGEND_DROP;
    for (LegendEntry &entry : entries) {
        const double width = text_width(entry.text);
        entry.box = QRectF(left, top, width, text_height);
        left += width + LEGEND_GAP;
    }
    return entries;
}

} // namespace vantrel
