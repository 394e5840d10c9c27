/*
 * Reads the user's station from text and words the HF absorption at a place. Input that looks like
 * coordinates goes to the coordinate reader and the rest to the locator parser; both end in a
 * point with a name, or in an error text. station_line_text tries the polar cap first when it has
 * caps, and otherwise falls back to hf_band_text, which knows X-rays alone.
 */
#include "core/radio/station.h"

#include "core/radio/hfabsorptionmap.h"
#include "core/radio/maidenhead.h"
#include "core/radio/radioblackout.h"
#include "core/radio/solarposition.h"
#include "core/text/numbertext.h"
#include "core/tuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr char COORDINATES_EXAMPLE[] = "latitude and longitude in degrees, like 52.52, 13.40";

bool looks_like_coordinates(QStringView text)
{
    // A locator starts with a letter, so a leading digit or sign settles it. A lone "52.52" thus
    // gets the message about coordinates and not the one about locators.
    return text.contains(u',') ||
           (!text.isEmpty() && (text[0].isDigit() || text[0] == u'-' || text[0] == u'+'));
}

StationParse parse_coordinates(QStringView text)
{
    const qsizetype comma = text.indexOf(u',');
    const std::optional<double> lat = comma < 0 ? std::nullopt : parse_number(text.left(comma).trimmed());
    const std::optional<double> lon = comma < 0 ? std::nullopt : parse_number(text.mid(comma + 1).trimmed());
    // Covers a missing comma as well, which leaves both values empty. NaN has to be caught here,
    // since it would pass both range checks below.
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon))
        return {std::nullopt, u"Give the "_s + QLatin1StringView(COORDINATES_EXAMPLE)};
    if (*lat < -90 || *lat > 90)
        return {std::nullopt, u"The latitude is from -90 to 90 degrees"_s};
    if (*lon < -180 || *lon > 180)
        return {std::nullopt, u"The longitude is from -180 to 180 degrees"_s};
    const GeoPoint point{*lat, *lon};
    // The point stays exactly as typed and only the name is rounded to a cell: 52.52, 13.40 is
    // named JO62qm.
    return {Station{point, locator_of(point)}, {}};
}

} // namespace

StationParse parse_station(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return {std::nullopt,
                u"Give a locator, like JO62qm, or a "_s + QLatin1StringView(COORDINATES_EXAMPLE)};
    if (looks_like_coordinates(text))
        return parse_coordinates(text);
    const LocatorParse locator = parse_locator(text);
    if (!locator.centre)
        return {std::nullopt, locator.error};
    // The usual spelling: field and square upper case, subsquare lower case.
    const QString name = text.left(4).toString().toUpper() + text.mid(4).toString().toLower();
    // A 4-character locator has nothing after the square, so the lower-case part is empty.
    return {Station{*locator.centre, name}, {}};
}

QString hf_band_text(std::optional<double> flux, GeoPoint subsolar, GeoPoint where)
{
    if (!flux || !std::isfinite(*flux) || *flux <= 0)
        return u"no reading"_s;
    const std::optional<double> mhz = hf_absorption_mhz_at(*flux, subsolar, where);
    if (!mhz)
        return u"night side, no absorption"_s;
    if (*mhz < HF_MAP_MIN_MHZ)
        return u"HF absorption under "_s + fixed_text(HF_MAP_MIN_MHZ, 0) + u" MHz"_s;
    // Halves round up: 16.5 becomes 17.
    const QString band = fixed_text(std::floor(*mhz + 0.5), 0);
    // Below a radio blackout the band is weakened, as the radio line says.
    if (radio_level(flux) == 0)
        return u"HF below "_s + band + u" MHz weakened"_s;
    // The level depends on the flux and not on the place, so for one flux the day side does not
    // mix "weakened" and "absorbed".
    return u"HF up to "_s + band + u" MHz absorbed"_s;
}

QString station_line_text(const Station &station, std::optional<double> flux, GeoPoint subsolar,
                          std::optional<PolarCapInputs> caps)
{
    const QString at = u"At "_s + station.name + u": "_s;
    if (caps) {
        // The cosine of the zenith angle is the sine of the elevation, so its arcsine is the
        // elevation pca_mhz_at wants.
        const double cos_zenith = cos_solar_zenith(subsolar, station.point);
        const double elevation = std::asin(std::clamp(cos_zenith, -1.0, 1.0)) * 180.0 / std::numbers::pi;
        if (const std::optional<double> pca = pca_mhz_at(*caps, station.point, elevation)) {
            const std::optional<double> xray = flux && std::isfinite(*flux)
                                                   ? hf_absorption_mhz_at(*flux, subsolar, station.point)
                                                   : std::nullopt;
            // X-rays under the map's minimum are left out of both the wording and the sum, so the
            // named causes match the number.
            const bool both = xray && *xray >= HF_MAP_MIN_MHZ;
            const double mhz = combined_mhz(both ? *xray : 0.0, *pca);
            return at + (both ? u"X-rays and polar-cap absorption"_s : u"polar-cap absorption"_s) +
                   u", HF up to "_s + fixed_text(std::floor(mhz + 0.5), 0) + u" MHz"_s;
        }
    }
    // Reached without caps, with the station outside them, or with too few protons.
    return at + hf_band_text(flux, subsolar, station.point);
}

} // namespace vantrel
