// The station value the Settings dialog takes (a locator or a latitude and
// longitude) and the line that says what the map means there.

#include "core/radio/solarposition.h"
#include "core/radio/station.h"

#include <QtTest/QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestStation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void station_line_data();
    void station_line();
    void station_line_in_a_polar_cap_data();
    void station_line_in_a_polar_cap();
};

void TestStation::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("locator") << u"JO62qm"_s << u"JO62qm"_s << 52.520833 << 13.375;
    QTest::newRow("locator, usual case made") << u" jo62QM"_s << u"JO62qm"_s << 52.520833 << 13.375;
    QTest::newRow("square") << u"jo62"_s << u"JO62"_s << 52.5 << 13.0;
    QTest::newRow("latitude, longitude") << u"52.52, 13.40"_s << u"JO62qm"_s << 52.52 << 13.40;
    QTest::newRow("south and west, no blank") << u"-33.87,-70.65"_s << u"FF46qd"_s << -33.87 << -70.65;
    QTest::newRow("whole degrees, signs") << u"+90 , -180"_s << u"AR09ax"_s << 90.0 << -180.0;
}

void TestStation::parses()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(double, lat);
    QFETCH(double, lon);

    const StationParse parse = parse_station(text);
    QVERIFY2(parse.station, qPrintable(parse.error));
    QCOMPARE(parse.station->name, name);
    QVERIFY(std::abs(parse.station->point.lat - lat) < 1e-5);
    QVERIFY(std::abs(parse.station->point.lon - lon) < 1e-5);
}

void TestStation::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString coordinates = u"Give the latitude and longitude in degrees, like 52.52, 13.40"_s;
    QTest::newRow("empty")
        << u"  "_s
        << u"Give a locator, like JO62qm, or a latitude and longitude in degrees, like 52.52, 13.40"_s;
    QTest::newRow("latitude alone") << u"52.52"_s << coordinates;
    QTest::newRow("decimal commas") << u"52,52, 13,40"_s << coordinates;
    QTest::newRow("words") << u"52.52, east"_s << coordinates;
    QTest::newRow("latitude past the pole") << u"90.5, 13.4"_s << u"The latitude is from -90 to 90 degrees"_s;
    QTest::newRow("longitude past 180")
        << u"52.5, -180.01"_s << u"The longitude is from -180 to 180 degrees"_s;
    QTest::newRow("field past R") << u"SA00"_s
                                  << u"A locator starts with two letters from A to R, like JO62"_s;
    QTest::newRow("five characters") << u"JO62q"_s
                                     << u"A locator has 4 or 6 characters, like JO62 or JO62qm"_s;
}

void TestStation::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    const StationParse parse = parse_station(text);
    QVERIFY(!parse.station);
    QCOMPARE(parse.error, error);
}

void TestStation::station_line_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("flux"); // NaN: no reading
    QTest::addColumn<QString>("line");

    // 2026-08-12 08:55 UTC the Sun stands over 14.91 N 47.52 E; JO62's
    // centre, 52.5 N 13.0 E, sees it at cos(zenith) = sin 52.5 sin 14.91 +
    // cos 52.5 cos 14.91 cos 34.52 = 0.6888, so the X2.3 peak's 28.62 MHz
    // falls to 28.62 x 0.6888^0.75 = 21.64 MHz there. At 22:00 UTC Berlin is
    // on the night side.
    QTest::newRow("day side, X2.3") << u"2026-08-12T08:55Z"_s << 2.3e-04
                                    << u"At JO62: HF up to 22 MHz absorbed"_s;
    // A C5 gives 11.99 MHz under the Sun, 9.07 MHz there: no blackout, so
    // the band is weakened, as the radio line says below M1.
    QTest::newRow("day side, C5") << u"2026-08-12T08:55Z"_s << 5e-06 << u"At JO62: HF below 9 MHz weakened"_s;
    QTest::newRow("night side") << u"2026-08-12T22:00Z"_s << 2.3e-04
                                << u"At JO62: night side, no absorption"_s;
    QTest::newRow("day side, below the map's scale")
        << u"2026-08-12T08:55Z"_s << 1e-06 << u"At JO62: HF absorption under 5 MHz"_s;
    QTest::newRow("no reading") << u"2026-08-12T08:55Z"_s << std::nan("") << u"At JO62: no reading"_s;
}

void TestStation::station_line()
{
    QFETCH(QString, time);
    QFETCH(double, flux);
    QFETCH(QString, line);

    const Station station = *parse_station(u"JO62"_s).station;
    const GeoPoint sun = subsolar_point(*parse_time_tag(time));
    const std::optional<double> reading = std::isnan(flux) ? std::nullopt : std::optional<double>(flux);
    QCOMPARE(station_line_text(station, reading, sun), line);
}

void TestStation::station_line_in_a_polar_cap_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("pfu");
    QTest::addColumn<double>("kp");
    QTest::addColumn<QString>("line");
    // JQ78's centre (78.5 N 15 E) lies at 75.6 degrees geomagnetic, in the cap.
    // 2026-08-12 08:55 UTC the Sun stands 24.5 degrees above it: by day, 100 pfu
    // absorb 1.15 dB at 30 MHz, 32.93 MHz at 1 dB; the X2.3 adds 14.79 MHz
    // there: (14.79^1.5 + 32.93^1.5)^(2/3) = 39.25 MHz.
    QTest::newRow("day, both absorb") << u"JQ78"_s << u"2026-08-12T08:55Z"_s << 100.0 << 2.0
                                      << u"At JQ78: X-rays and polar-cap absorption, HF up to 39 MHz"_s;
    // 2026-12-21 12:00 UTC the Sun is 12.3 degrees below its horizon: the
    // night value, 0.2 dB, 10.26 MHz; the X-rays absorb nothing at night.
    QTest::newRow("polar night") << u"JQ78"_s << u"2026-12-21T12:00Z"_s << 100.0 << 2.0
                                 << u"At JQ78: polar-cap absorption, HF up to 10 MHz"_s;
    // Below S1 no cap absorbs; JO62 (52.2 degrees geomagnetic) lies outside
    // the cap even at Kp 9 (cutoff 56 degrees).
    QTest::newRow("below S1") << u"JQ78"_s << u"2026-12-21T12:00Z"_s << 9.0 << 2.0
                              << u"At JQ78: night side, no absorption"_s;
    QTest::newRow("outside the cap") << u"JO62"_s << u"2026-08-12T08:55Z"_s << 1e4 << 9.0
                                     << u"At JO62: HF up to 22 MHz absorbed"_s;
}

void TestStation::station_line_in_a_polar_cap()
{
    QFETCH(QString, station);
    QFETCH(QString, time);
    QFETCH(double, pfu);
    QFETCH(double, kp);
    QFETCH(QString, line);
    const Station place = *parse_station(station).station;
    const GeoPoint sun = subsolar_point(*parse_time_tag(time));
    QCOMPARE(station_line_text(place, 2.3e-04, sun, PolarCapInputs{pfu, kp}), line);
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
