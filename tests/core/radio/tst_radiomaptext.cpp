// The Radio Map's title and the cursor's read-out.

#include "core/radio/radiomaptext.h"
#include "core/radio/solarposition.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Compares the map's title and the cursor's read-out with complete expected strings, so
// separators, rounding and order of the parts are fixed too. The title depends on class, time and
// staleness; the read-out on place, flux and the Sun's point.
class TestRadioMapText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void title_data();
    void title();
    void readout_data();
    void readout();
};

void TestRadioMapText::title_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QString>("time"); // empty: no reading yet
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("title");

    QTest::newRow("waiting") << QString() << QString() << false
                             << u"Radio Map \u00b7 waiting for a reading"_s;
    QTest::newRow("reading") << u"X2.3"_s << u"2026-08-12T08:55Z"_s << false
                             << u"Radio Map \u00b7 X2.3 at 2026-08-12 08:55:00 UTC"_s;
    QTest::newRow("stale") << u"M1.0"_s << u"2026-08-12T08:55Z"_s << true
                           << u"Radio Map \u00b7 M1.0 at 2026-08-12 08:55:00 UTC \u00b7 stale reading"_s;
}

void TestRadioMapText::title()
{
    QFETCH(QString, flare_class);
    QFETCH(QString, time);
    QFETCH(bool, stale);
    QFETCH(QString, title);

    // An empty time becomes nullopt, since the title tells a missing reading from one with a time.
    QCOMPARE(radio_map_title(FlareClass::parse(flare_class),
                             time.isEmpty() ? std::nullopt : parse_time_tag(time), stale),
             title);
}

void TestRadioMapText::readout_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("readout");

    // The X2.3 peak at 2026-08-12 08:55 UTC (the Sun over 14.91 N 47.52 E).
    QTest::newRow("Munich, day side")
        << 48.14 << 11.58 << u"48.14\u00b0 N 11.58\u00b0 E \u00b7 JN58sd \u00b7 HF up to 22 MHz absorbed"_s;
    // The signs turn into S and W and the numbers are shown without them.
    QTest::newRow("south and west, night side")
        << -33.87 << -70.65
        << u"33.87\u00b0 S 70.65\u00b0 W \u00b7 FF46qd \u00b7 night side, no absorption"_s;
}

void TestRadioMapText::readout()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, readout);

    const GeoPoint sun = subsolar_point(*parse_time_tag(std::string_view("2026-08-12T08:55Z")));
    // Under the Sun 2.3e-04 gives 28.62 MHz. Munich sees the Sun at cos(zenith) = 0.714, so 28.62
    // x 0.714^0.75 = 22.2, shown as 22.
    QCOMPARE(radio_map_readout({lat, lon}, 2.3e-04, sun), readout);
}

QTEST_GUILESS_MAIN(TestRadioMapText)
#include "tst_radiomaptext.moc"
