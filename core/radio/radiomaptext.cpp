/*
 * Builds the Radio Map's title and cursor readout from parts joined by a middle dot. Without a
 * time the title ends early, leaving out class and staleness; the readout takes its last part from
 * the hf_band_text overload that knows the place.
 */
#include "core/radio/radiomaptext.h"

#include "core/radio/maidenhead.h"
#include "core/text/numbertext.h"
#include "core/radio/station.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString DOT = u" \u00b7 "_s;

QString degrees_text(double value, QChar positive, QChar negative)
{
    // The sign turns into the letter, so -33.9 reads as 33.90 with S; 0 counts as north or east.
    return fixed_text(std::abs(value), 2) + u"\u00b0 "_s + (value < 0 ? negative : positive);
}

} // namespace

QString radio_map_title(const FlareClass &flare_class, std::optional<UtcTime> time, bool stale)
{
    QString title = u"Radio Map"_s;
    if (!time)
        return title + DOT + u"waiting for a reading"_s;
    title += DOT + (flare_class.text().isEmpty() ? u"-"_s : flare_class.text()) + u" at "_s +
             format_time_display(time);
    if (stale)
        title += DOT + u"stale reading"_s;
    return title;
}

QString radio_map_readout(GeoPoint where, std::optional<double> flux, GeoPoint subsolar)
{
    return degrees_text(where.lat, u'N', u'S') + u" "_s + degrees_text(where.lon, u'E', u'W') + DOT +
           locator_of(where) + DOT + hf_band_text(flux, subsolar, where);
}

} // namespace vantrel
