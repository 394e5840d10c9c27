// The point under the Sun and the day-night line at the solstices and
// equinoxes of 2024, two extremes of the equation of time and one ordinary
// date, to 0.1 degrees.
//
// The expected values are not our own formulas run again: they come from the
// Astronomical Almanac's low-precision formulas for the Sun (good to 0.01
// degrees in declination, a few seconds in the equation of time), worked
// through for each row with n = JD - 2451545.0:
//   L = 280.460 + 0.9856474 n, g = 357.528 + 0.9856003 n,
//   lambda = L + 1.915 sin g + 0.020 sin 2g, eps = 23.439 - 0.0000004 n,
//   RA = atan2(cos eps sin lambda, cos lambda), dec = asin(sin eps sin lambda),
//   EoT = 4 (L - RA) minutes, subsolar longitude = -(UTC minutes + EoT - 720) / 4.
// For example the June solstice, 2024-06-20 20:51 UTC (USNO's instant):
//   n = 8937.3687, L = 89.5543, g = 166.2013, lambda = 90.0018 (the solstice),
//   dec = +23.4354, EoT = -1.791 min, longitude = -(1251 - 1.791 - 720) / 4 = -132.302.
// The equinoxes' instants give a declination of 0.00, and the equation of
// time at 12:00 UTC on 2024-02-11 (-14.20 min) and 2024-11-03 (+16.44 min)
// matches the almanacs' yearly extremes (-14 min 12 s, +16 min 26 s).

#include "core/radio/solarposition.h"

#include <QtTest/QTest>

#include <cmath>

using namespace vantrel;

Q_DECLARE_METATYPE(vantrel::UtcTime)

namespace {

UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

double longitude_difference(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

} // namespace

class TestSolarPosition final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void point_under_the_sun_data();
    void point_under_the_sun();
    void zenith_angle_data();
    void zenith_angle();
    void day_night_line_data();
    void day_night_line();
};

void TestSolarPosition::point_under_the_sun_data()
{
    QTest::addColumn<UtcTime>("time");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("March equinox") << at("2024-03-20T03:06Z") << 0.0015 << 135.358;
    QTest::newRow("June solstice") << at("2024-06-20T20:51Z") << 23.4354 << -132.302;
    QTest::newRow("September equinox") << at("2024-09-22T12:44Z") << -0.0012 << -12.869;
    QTest::newRow("December solstice") << at("2024-12-21T09:20Z") << -23.4354 << 39.563;
    QTest::newRow("equation of time lowest") << at("2024-02-11T12:00Z") << -14.0934 << 3.550;
    QTest::newRow("equation of time highest") << at("2024-11-03T12:00Z") << -15.2987 << -4.111;
    QTest::newRow("an ordinary morning") << at("2026-08-12T08:55Z") << 14.9119 << 47.519;
}

void TestSolarPosition::point_under_the_sun()
{
    QFETCH(UtcTime, time);
    QFETCH(double, lat);
    QFETCH(double, lon);

    const GeoPoint sun = vantrel::subsolar_point(time);
    QVERIFY2(std::abs(sun.lat - lat) <= 0.1, qPrintable(QString::number(sun.lat)));
    QVERIFY2(std::abs(longitude_difference(sun.lon, lon)) <= 0.1, qPrintable(QString::number(sun.lon)));
    QVERIFY(sun.lon >= -180.0 && sun.lon <= 180.0);
}

void TestSolarPosition::zenith_angle_data()
{
    QTest::addColumn<UtcTime>("time");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon_from_sun"); // degrees east of the subsolar meridian
    QTest::addColumn<double>("zenith");

    // At the June solstice the North Pole sees the Sun at 23.44 degrees, the
    // South Pole not at all; at an equinox the poles sit on the line.
    QTest::newRow("under the Sun") << at("2024-06-20T20:51Z") << 23.4354 << 0.0 << 0.0;
    QTest::newRow("north pole in June") << at("2024-06-20T20:51Z") << 90.0 << 0.0 << 66.5646;
    QTest::newRow("south pole in June") << at("2024-06-20T20:51Z") << -90.0 << 0.0 << 113.4354;
    QTest::newRow("equator, quarter of a turn, equinox") << at("2024-03-20T03:06Z") << 0.0 << 90.0 << 90.0;
    QTest::newRow("north pole at the equinox") << at("2024-09-22T12:44Z") << 90.0 << 0.0 << 90.0;
    QTest::newRow("antipode at the equinox") << at("2024-09-22T12:44Z") << 0.0 << 180.0 << 180.0;
    QTest::newRow("60 degrees along the equator") << at("2024-03-20T03:06Z") << 0.0 << -60.0 << 60.0;
}

void TestSolarPosition::zenith_angle()
{
    QFETCH(UtcTime, time);
    QFETCH(double, lat);
    QFETCH(double, lon_from_sun);
    QFETCH(double, zenith);

    const GeoPoint sun = vantrel::subsolar_point(time);
    const double measured = solar_zenith(sun, {lat, sun.lon + lon_from_sun});
    QVERIFY2(std::abs(measured - zenith) <= 0.1, qPrintable(QString::number(measured)));
}

void TestSolarPosition::day_night_line_data()
{
    QTest::addColumn<UtcTime>("time");
    QTest::addColumn<double>("lon_from_sun");
    QTest::addColumn<double>("lat");

    // June: the line reaches 66.56 N on the night meridian (the Arctic
    // Circle's midnight Sun) and 66.56 S under the Sun; it crosses the
    // equator a quarter of a turn from the Sun on every date.
    QTest::newRow("June, night meridian") << at("2024-06-20T20:51Z") << 180.0 << 66.5646;
    QTest::newRow("June, noon meridian") << at("2024-06-20T20:51Z") << 0.0 << -66.5646;
    QTest::newRow("June, evening") << at("2024-06-20T20:51Z") << 90.0 << 0.0;
    QTest::newRow("December, night meridian") << at("2024-12-21T09:20Z") << 180.0 << -66.5646;
    QTest::newRow("December, morning") << at("2024-12-21T09:20Z") << -90.0 << 0.0;
    QTest::newRow("an ordinary morning, night meridian") << at("2026-08-12T08:55Z") << 180.0 << 75.0881;
}

void TestSolarPosition::day_night_line()
{
    QFETCH(UtcTime, time);
    QFETCH(double, lon_from_sun);
    QFETCH(double, lat);

    const GeoPoint sun = vantrel::subsolar_point(time);
    const double lon = std::remainder(sun.lon + lon_from_sun, 360.0);
    const double line = terminator_latitude(sun, lon);
    QVERIFY2(std::abs(line - lat) <= 0.1, qPrintable(QString::number(line)));
    // On the line the Sun stands on the horizon.
    QVERIFY(std::abs(solar_zenith(sun, {line, lon}) - 90.0) < 1e-6);
}

QTEST_GUILESS_MAIN(TestSolarPosition)
#include "tst_solarposition.moc"
