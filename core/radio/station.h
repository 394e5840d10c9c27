#pragma once

#include "core/radio/geopoint.h"
#include "core/radio/polarcap.h"

#include <QString>
#include <QStringView>

#include <optional>

// The user's station on the Radio Map: where it is and what the map calls it.

namespace vantrel {

struct Station
{
    GeoPoint point;
    QString name; // the locator as given ("JO62qm"), or the 6-character locator of a latitude and longitude
};

struct StationParse
{
    std::optional<Station> station;
    QString error; // why not, when there is no station
};

// A locator ("JO62qm", "jo62", see core/radio/maidenhead.h) or a latitude and
// longitude in degrees with a "." point, north and east positive, separated
// by a comma ("52.52, 13.40", "-33.9,18.4"), the same in every locale.
// Empty text is an error: the caller decides whether it means no station.
StationParse parse_station(QStringView text);

// The band at `where`: "HF up to 17 MHz absorbed" in a radio blackout, "HF
// below 9 MHz weakened" short of one, "night side, no absorption", "HF
// absorption under 5 MHz" on the day side below the map's scale, "no
// reading" without a usable flux.
QString hf_band_text(std::optional<double> flux, GeoPoint subsolar, GeoPoint where);

// "At JO62: HF up to 17 MHz absorbed", "At JO62: night side, no absorption".
// With `caps` and the station inside a polar cap, the protons are named:
// "At JO62: polar-cap absorption, HF up to 12 MHz", or with the X-rays
// absorbing there too, "At JO62: X-rays and polar-cap absorption, HF up to 31 MHz".
QString station_line_text(const Station &station, std::optional<double> flux, GeoPoint subsolar,
                          std::optional<PolarCapInputs> caps = std::nullopt);

} // namespace vantrel
