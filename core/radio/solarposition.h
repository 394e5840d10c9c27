#pragma once

#include "core/radio/geopoint.h"
#include "core/text/timetag.h"

// Where the Sun stands for a UTC time, by NOAA's low-precision solar
// formulas (good to about 0.01 degrees between 1800 and 2100).

namespace vantrel {

struct SolarPosition
{
    double declination = 0.0;      // degrees
    double equation_of_time = 0.0; // minutes, apparent minus mean solar time
    GeoPoint subsolar;             // the point with the Sun in the zenith
};

SolarPosition solar_position(UtcTime time);

// The point under the Sun at `time`.
GeoPoint subsolar_point(UtcTime time);

// Cosine of the Sun's zenith angle at `where` for the Sun above `subsolar`:
// 1 under the Sun, 0 on the day-night line, negative on the night side.
double cos_solar_zenith(GeoPoint subsolar, GeoPoint where);

// The zenith angle in degrees, 0-180.
double solar_zenith(GeoPoint subsolar, GeoPoint where);

// The latitude of the day-night line (zenith angle 90 degrees) at longitude
// `lon`. At an equinox the line runs along two meridians, and this gives -90
// or +90 beside them.
double terminator_latitude(GeoPoint subsolar, double lon);

} // namespace vantrel
