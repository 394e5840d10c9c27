/*
 * Words the graph's window title, menu items, heading and picture file name from plain values, and
 * decides whether flare marks are drawn.
 */
#include "ui/graph/graphview.h"

#include "core/flare/flareclass.h"
#include "core/flare/samplecheck.h"
#include "ui/graph/flaremarks.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int HOURS_PER_DAY = 24;

} // namespace

QString graph_span_text(int hours)
{
    // 24 stays "24 hours" and 72 becomes "3 days"; a span that is no whole number of days, such as
    // 60, stays in hours.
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

bool GraphView::shows_flare_marks() const
{
    // The user's choice is left as it is when the view has no room, so the marks return with a
    // view that has.
    return flare_marks && graph_shows_flare_marks(scale, span_hours);
}

QString graph_class_text(const FlareClass &flare_class)
{
    return flare_class.text().isEmpty() ? u"-"_s : flare_class.text();
}

QString graph_title(const FlareClass &flare_class, std::optional<double> rise_rate)
{
    QString title = u"X-ray flux (0.1-0.8 nm)  \u00b7  Class "_s + graph_class_text(flare_class);
    if (rise_rate)
        title += u"  \u00b7  Rise "_s + format_rise_rate(rise_rate);
    return title;
}

QString graph_image_file_name(UtcTime time, const SatelliteValue &satellite)
{
    // The name becomes a path: the feed's value is only ever a number here.
    const std::optional<double> number = satellite.number;
    // The check must come before the cast: converting a double beyond int's range is undefined.
    const QString source =
        number && is_satellite_number(*number) ? u"goes"_s + QString::number(int(*number)) : u"graph"_s;
    return u"vantrel-%1-%2UTC.png"_s.arg(source, format_file_stamp(time));
}

} // namespace vantrel
