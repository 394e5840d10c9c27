/*
 * Builds the monitor window's label texts and looks from a reading, as plain functions that keep
 * no state.
 */
#include "core/display/monitortext.h"

#include "core/display/classcolours.h"
#include "core/display/palette.h"
#include "core/flare/flareclass.h"
#include "core/radio/radioblackout.h"
#include "core/tuning.h"

#include <cmath>

namespace vantrel {

ReadingTexts reading_texts(const FluxReading &reading)
{
    // The parsed time is preferred; the reading's own time text is the fallback when there is
    // none.
    const QString time = reading.dt ? format_time_display(reading.dt) : format_time_display(reading.time);
    return {QStringLiteral("Satellite: GOES-") + reading.sat.to_text(), QStringLiteral("Time: ") + time,
            QStringLiteral("Flux: ") + format_flux(reading.flux),
            QStringLiteral("Class: ") + reading.flare_class.text()};
}

LabelLook radio_look(std::optional<double> flux)
{
    // The class line's colour, so the two lines never disagree (R1's own
    // yellow beside M's orange did).
    const FlareClass shown = FlareClass::from_flux(flux);
    // A missing or non-finite flux counts as unclassed and takes the look of level 0. A flux of
    // 2.3e-05 is M2.3, so it gets the class line's orange.
    const bool classed = flux && std::isfinite(*flux) && shown.level() >= ClassLevel::c;
    return {radio_line_text(flux), classed ? class_look(shown) : radio_level_look(0)};
}

QString tray_tooltip_text(const FluxReading &reading)
{
    const int level = radio_level(reading.flux);
    const QString radio = level > 0 ? radio_level_text(level) + QStringLiteral(" radio blackout")
                                    : QStringLiteral("no radio blackout");
    return QStringLiteral("Vantrel\n") + reading.flare_class.text() + QStringLiteral(" - ") + radio;
}

TextLook class_look(const FlareClass &flare_class)
{
    return bold_look(monitor_class_colour(flare_class));
}

QString autoupdate_text(int interval_sec)
{
    // Only whole minutes are told as minutes: 60 gives "1 minute", 120 "2 minutes", but 90 stays
    // "90 seconds".
    if (interval_sec >= 60 && interval_sec % 60 == 0) {
        const int minutes = interval_sec / 60;
        return QStringLiteral("auto updates every %1 minute%2").arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s"));
    }
    return QStringLiteral("auto updates every %1 seconds").arg(interval_sec);
}

QString flare_log_backlog_text(const RowBacklog &backlog)
{
    using namespace Qt::StringLiterals;
    // Three waiting and two dropped give "3 rows waiting, 2 oldest given up".
    QString count = backlog.waiting == 1 ? u"1 row waiting"_s : u"%1 rows waiting"_s.arg(backlog.waiting);
    if (backlog.dropped > 0)
        count += u", %1 oldest given up"_s.arg(backlog.dropped);
    // Both values go in with one call, so a '%1' inside the reason is not replaced by the count.
    return u"Flare log not written: %1 (%2)"_s.arg(backlog.reason, count);
}

} // namespace vantrel
