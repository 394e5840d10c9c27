#include "core/display/monitortext.h"

#include "core/flare/flareclass.h"
#include "core/display/palette.h"
#include "core/radio/radioblackout.h"
#include "core/tuning.h"

#include <cmath>

namespace vantrel {

ReadingTexts reading_texts(const FluxReading &reading)
{
    const QString time = reading.dt ? format_time_display(reading.dt) : format_time_display(reading.time);
    return {QStringLiteral("Satellite: GOES-") + reading.sat.to_text(), QStringLiteral("Time: ") + time,
            QStringLiteral("Flux: ") + format_flux(reading.flux),
            QStringLiteral("Class: ") + reading.flare_class};
}

LabelLook radio_look(std::optional<double> flux)
{
    // The class line's colour, so the two lines never disagree (R1's own
    // yellow beside M's orange did).
    const std::optional<double> shown = flux && std::isfinite(*flux) ? shown_class_flux(flux) : std::nullopt;
    const QString style =
        shown && *shown >= C_BAND_FLUX ? class_color_style(flux_to_class(flux)) : radio_color_style(0);
    return {radio_line_text(flux), style};
}

QString tray_tooltip_text(const FluxReading &reading)
{
    const int level = radio_level(reading.flux);
    const QString radio = level > 0 ? radio_level_text(level) + QStringLiteral(" radio blackout")
                                    : QStringLiteral("no radio blackout");
    return QStringLiteral("Vantrel\n") + reading.flare_class + QStringLiteral(" - ") + radio;
}

QString class_color_style(QStringView flare_class)
{
    const auto style = palette::bold_style;
    if (flare_class.startsWith(u'A') || flare_class.startsWith(u'B'))
        return style("lightblue");
    if (flare_class.startsWith(u'C'))
        return style("yellow");
    if (flare_class.startsWith(u'M'))
        return style("orange");
    switch (_x_level(flare_class)) {
    case 50: return style(palette::X50_CLASS);
    case 10:
    case 5: return style(palette::X5_X10_CLASS);
    case 1: return style("red");
    default: return style("white");
    }
}

QString autoupdate_text(int interval_sec)
{
    if (interval_sec >= 60 && interval_sec % 60 == 0) {
        const int minutes = interval_sec / 60;
        return QStringLiteral("auto updates every %1 minute%2").arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s"));
    }
    return QStringLiteral("auto updates every %1 seconds").arg(interval_sec);
}

QString flare_log_backlog_text(const RowBacklog &backlog)
{
    using namespace Qt::StringLiterals;
    QString count = backlog.waiting == 1 ? u"1 row waiting"_s : u"%1 rows waiting"_s.arg(backlog.waiting);
    if (backlog.dropped > 0)
        count += u", %1 oldest given up"_s.arg(backlog.dropped);
    return u"Flare log not written: %1 (%2)"_s.arg(backlog.reason, count);
}

} // namespace vantrel
