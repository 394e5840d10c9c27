// Polar-cap absorption: D-RAP's day, night and twilight relations against
// values worked out by hand, the cutoff moving with Kp, cells inside and
// outside both caps, and the caps added to the X-ray band on the map's raster.

#include "core/radio/hfabsorptionmap.h"
#include "core/radio/polarcap.h"
#include "core/radio/solarposition.h"

#include <QtTest/QTest>

#include <cmath>
#include <numbers>

using namespace vantrel;

// Checks polar-cap absorption in two stages: the single relations against fixed numbers, then a
// whole raster rebuilt cell by cell from those relations. The raster test shows that cells are
// placed and combined consistently, while the numbers themselves rest on the table rows. Qt Test
// runs each _data slot first, then its partner once per row. No slot keeps state in the class, so
// each can run alone.
class TestPolarCap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void band_by_solar_elevation_data();
    void band_by_solar_elevation();
    void cutoff_moves_with_kp_data();
    void cutoff_moves_with_kp();
    void xrays_and_protons_add();
    void raster_adds_both_caps();
    void no_caps_below_s1();
};

void TestPolarCap::band_by_solar_elevation_data()
{
    QTest::addColumn<double>("pfu");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("db30");
    QTest::addColumn<double>("mhz");
    // 0.115·sqrt(100) = 1.15 dB, 30·1.15^(2/3) = 32.93 MHz.
    QTest::newRow("day") << 100.0 << 40.0 << 1.15 << 32.93;
    // At exactly +10 the full day value holds, at -10 the full night value. Between them the day
    // share is (elevation + 10) / 20, so +5 gives 0.75 and the blend meets both ends without a
    // jump.
    QTest::newRow("day at +10") << 100.0 << 10.0 << 1.15 << 32.93;
    // 0.020·sqrt(100) = 0.2 dB, 30·0.2^(2/3) = 10.26 MHz.
    QTest::newRow("night") << 100.0 << -30.0 << 0.2 << 10.26;
    QTest::newRow("night at -10") << 100.0 << -10.0 << 0.2 << 10.26;
    // Halfway: (1.15 + 0.2) / 2 = 0.675 dB, 23.09 MHz.
    QTest::newRow("twilight, Sun on the horizon") << 100.0 << 0.0 << 0.675 << 23.09;
    // 1.15·0.75 + 0.2·0.25 = 0.9125 dB, 28.23 MHz.
    QTest::newRow("twilight at +5") << 100.0 << 5.0 << 0.9125 << 28.23;
    // 0.115·sqrt(10000) = 11.5 dB: 30·11.5^(2/3) = 152.85 MHz, far above HF.
    QTest::newRow("S4 by day") << 1e4 << 50.0 << 11.5 << 152.85;
}

void TestPolarCap::band_by_solar_elevation()
{
    QFETCH(double, pfu);
    QFETCH(double, elevation);
    QFETCH(double, db30);
    QFETCH(double, mhz);
    // The frequency below is worked out from the table's db30, not from this call's result, so
    // each relation is checked alone.
    QVERIFY(std::abs(pca_db_at_elevation(pfu, elevation) - db30) < 1e-9);
    QVERIFY2(std::abs(pca_one_db_mhz(db30) - mhz) < 0.01, qPrintable(QString::number(pca_one_db_mhz(db30))));
}

void TestPolarCap::cutoff_moves_with_kp_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("kp");
    QTest::addColumn<bool>("inside");
    // On the dipole pole's meridian the geomagnetic latitude is 90 - |lat - 80.8|.
    QTest::newRow("north, deep inside") << 75.0 << -72.7 << 0.0 << true;
    QTest::newRow("north, 59.2 geomagnetic, quiet") << 50.0 << -72.7 << 0.0 << false;
    // 59.2 lies between the cutoffs for Kp 0 (65) and Kp 7 (58), so the same place changes sides
    // by Kp alone.
    QTest::newRow("north, 59.2 geomagnetic, Kp 7") << 50.0 << -72.7 << 7.0 << true;
    QTest::newRow("south, deep inside") << -75.0 << 107.3 << 0.0 << true;
    QTest::newRow("south, 59.2 geomagnetic, Kp 7") << -50.0 << 107.3 << 7.0 << true;
    QTest::newRow("equator") << 0.0 << 0.0 << 9.0 << false;
    QTest::newRow("Berlin, Kp 9") << 52.5 << 13.4 << 9.0 << false;
}

void TestPolarCap::cutoff_moves_with_kp()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, kp);
    QFETCH(bool, inside);
    // 100 pfu is enough for absorption and -30 degrees is full night, so a missing value here
    // means outside the cap.
    QCOMPARE(pca_mhz_at({100.0, kp}, {lat, lon}, -30.0).has_value(), inside);
    QCOMPARE(pca_cutoff_deg(0.0), 65.0);
    QCOMPARE(pca_cutoff_deg(7.0), 58.0);
    QVERIFY(std::abs(geomagnetic_latitude_deg({0.0, 0.0}) - 2.726) < 0.01);
}

void TestPolarCap::xrays_and_protons_add()
{
    QCOMPARE(combined_mhz(20.0, 0.0), 20.0);
    QCOMPARE(combined_mhz(0.0, 10.0), 10.0);
    // (20^1.5 + 10^1.5)^(2/3) = 121.07^(2/3) = 24.47.
    QVERIFY(std::abs(combined_mhz(20.0, 10.0) - 24.47) < 0.01);
}

void TestPolarCap::raster_adds_both_caps()
{
    using namespace std::chrono;
    // June solstice noon at Greenwich: the northern cap by day, the southern by night.
    const auto minute = floor<minutes>(sys_days(year(2026) / 6 / 21) + hours(12));
    const QSize size(72, 36);
    const PolarCapInputs caps{100.0, 2.0};
    const HfAbsorptionRaster plain = hf_absorption_raster(1e-5, minute, size);
    const HfAbsorptionRaster raster = hf_absorption_raster(1e-5, minute, size, caps);
    QVERIFY(!plain.shows_pca());
    QVERIFY(raster.shows_pca());
    int north = 0, south = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const GeoPoint centre = raster_cell_centre(size, x, y);
            // The sine of the elevation is the cosine of the zenith angle.
            const double elevation =
                std::asin(cos_solar_zenith(raster.subsolar, centre)) * 180.0 / std::numbers::pi;
            const auto pca = pca_mhz_at(caps, centre, elevation);
            const std::size_t cell = std::size_t(y) * std::size_t(size.width()) + std::size_t(x);
            QCOMPARE(bool(raster.in_cap[cell]), pca.has_value());
            if (!pca) {
                QCOMPARE(raster.mhz[cell], plain.mhz[cell]);
                continue;
            }
            // HF_RASTER_NIGHT is a marker, not a frequency, and must become 0 before the sum. A
            // dark cell in the cap then keeps the proton value alone.
            const double xray = plain.mhz[cell] == HF_RASTER_NIGHT ? 0.0 : plain.mhz[cell];
            QVERIFY(std::abs(raster.mhz[cell] - combined_mhz(xray, *pca)) < 1e-3);
            (centre.lat > 0 ? north : south) += 1;
        }
    }
    // Without this, a raster with only one cap filled could still pass the loop.
    QVERIFY(north > 0 && south > 0);
    // A cell of the dark southern cap: the night value alone (10.26 MHz at 100 pfu).
    const int x = int((107.3 + 180.0) / 5.0), y = int((90.0 + 80.0) / 5.0);
    // x = int(57.46) = 57 and y = 34, the cell centred on 82.5 S 107.5 E. The Sun is some 25
    // degrees below its horizon, well past the twilight band.
    QVERIFY(std::abs(raster.at(x, y) - 10.26) < 0.01);
}

void TestPolarCap::no_caps_below_s1()
{
    using namespace std::chrono;
    const auto minute = floor<minutes>(sys_days(year(2026) / 6 / 21) + hours(12));
    // 9.9 pfu is just under S1's 10, and Kp 9 makes the caps wide, so the flux alone must switch
    // them off.
    QVERIFY(!hf_absorption_raster(1e-5, minute, QSize(72, 36), PolarCapInputs{9.9, 9.0}).shows_pca());
    QVERIFY(!pca_mhz_at({std::nan(""), 5.0}, {85.0, 0.0}, 20.0));
}

QTEST_GUILESS_MAIN(TestPolarCap)
#include "tst_polarcap.moc"
