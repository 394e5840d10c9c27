/*
 * Computes where the Sun stands for a UTC time and the geometry that follows from it.
 * solar_position does the astronomy; the zenith and terminator functions need just the subsolar
 * point it yields, so one result can serve many places at the same time. Angles pass between
 * functions in degrees and become radians for the trigonometric calls.
 */
#include "core/radio/solarposition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double UNIX_EPOCH_JULIAN_DAY = 2440587.5;
constexpr double J2000_JULIAN_DAY = 2451545.0;
constexpr double DAYS_PER_JULIAN_CENTURY = 36525.0;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr double MINUTES_PER_DAY = 1440.0;
constexpr double MINUTES_PER_DEGREE = 4.0; // the Earth turns a degree in 4 minutes

double wrap_longitude(double lon)
{
    // fmod keeps the sign of its first argument, hence the correction below. The result runs from
    // -180 up to but not including 180: 190 becomes -170, and 180 becomes -180.
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0)
        lon += 360.0;
    return lon - 180.0;
}

} // namespace

SolarPosition solar_position(UtcTime time)
{
    const double unix_seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    const double julian_day = unix_seconds / SECONDS_PER_DAY + UNIX_EPOCH_JULIAN_DAY;
    // Julian centuries since J2000, negative for earlier times; the polynomials below are written
    // for this unit.
    const double t = (julian_day - J2000_JULIAN_DAY) / DAYS_PER_JULIAN_CENTURY;

    // NOAA's solar calculator, column by column.
    const double mean_longitude = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double mean_anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = mean_anomaly * DEG;
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double omega = (125.04 - 1934.136 * t) * DEG;
    const double apparent_longitude = (mean_longitude + centre - 0.00569 - 0.00478 * std::sin(omega)) * DEG;
    // Degrees, minutes and seconds nested: at t = 0 this is 23° 26' 21.448", about 23.4393
    // degrees.
    const double mean_obliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = (mean_obliquity + 0.00256 * std::cos(omega)) * DEG;

    SolarPosition position;
    position.declination = std::asin(std::sin(obliquity) * std::sin(apparent_longitude)) / DEG;

    const double y = std::pow(std::tan(obliquity / 2), 2);
    const double l0 = mean_longitude * DEG;
    // The bracket is in radians; dividing by DEG makes degrees, and 4 minutes a degree makes
    // minutes.
    position.equation_of_time =
        MINUTES_PER_DEGREE / DEG *
        (y * std::sin(2 * l0) - 2 * eccentricity * std::sin(m) +
         4 * eccentricity * y * std::sin(m) * std::cos(2 * l0) - 0.5 * y * y * std::sin(4 * l0) -
         1.25 * eccentricity * eccentricity * std::sin(2 * m));

    // Apparent noon is where the apparent solar time is 12:00.
    const double utc_minutes = std::fmod(unix_seconds / 60.0, MINUTES_PER_DAY);
    position.subsolar.lat = position.declination;
    // With an equation of time of 0, 18:00 UTC gives -(1080 - 720) / 4 = -90, the Sun above 90 W.
    // Times before 1970 have negative minutes, which the wrap absorbs because a day is a full
    // turn.
    position.subsolar.lon =
        wrap_longitude(-(utc_minutes + position.equation_of_time - MINUTES_PER_DAY / 2) / MINUTES_PER_DEGREE);
    return position;
}

GeoPoint subsolar_point(UtcTime time)
{
    return solar_position(time).subsolar;
}

double cos_solar_zenith(GeoPoint subsolar, GeoPoint where)
{
    return std::sin(where.lat * DEG) * std::sin(subsolar.lat * DEG) +
           std::cos(where.lat * DEG) * std::cos(subsolar.lat * DEG) *
               std::cos((where.lon - subsolar.lon) * DEG);
}

double solar_zenith(GeoPoint subsolar, GeoPoint where)
{
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    return std::acos(std::clamp(cos_solar_zenith(subsolar, where), -1.0, 1.0)) / DEG;
}

double terminator_latitude(GeoPoint subsolar, double lon)
{
    // sin(lat) sin(dec) + cos(lat) cos(dec) cos(dlon) = 0, so tan(lat) =
    // -cos(dlon) cos(dec) / sin(dec); atan2 keeps a declination of 0 finite.
    double lat = std::atan2(-std::cos((lon - subsolar.lon) * DEG) * std::cos(subsolar.lat * DEG),
                            std::sin(subsolar.lat * DEG)) /
                 DEG;
    // A southern declination makes atan2's second argument negative, so the angle leaves the
    // latitude range. Half a turn keeps the tangent: for declination -20 at the Sun's own
    // longitude, -110 becomes 70.
    if (lat > 90.0)
        lat -= 180.0;
    else if (lat < -90.0)
        lat += 180.0;
    return lat;
}

} // namespace vantrel
