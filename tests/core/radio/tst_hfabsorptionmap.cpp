// The absorbed HF band over the Earth: under the Sun, at 60 degrees from it,
// past the day-night line; the raster over a grid and when it is computed.

#include "core/radio/hfabsorptionmap.h"
#include "core/radio/solarposition.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace vantrel;

namespace {

UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

constexpr double DRILL_PEAK_FLUX = 2.3e-04; // X2.3

} // namespace

class TestHfAbsorptionMap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void band_at_zenith_angle_data();
    void band_at_zenith_angle();
    void band_under_the_sun_data();
    void band_under_the_sun();
    void raster_follows_the_sun();
    void raster_computed_again_only_on_change();
};

void TestHfAbsorptionMap::band_at_zenith_angle_data()
{
    QTest::addColumn<double>("lat"); // on the subsolar meridian, the Sun over the equator
    QTest::addColumn<double>("mhz"); // -1: none

    const double f0 = 10 * std::log10(DRILL_PEAK_FLUX) + 65;
    QTest::newRow("under the Sun") << 0.0 << f0;
    QTest::newRow("60 degrees away") << 60.0 << f0 * std::pow(0.5, 0.75);
    QTest::newRow("60 degrees south") << -60.0 << f0 * std::pow(0.5, 0.75);
    QTest::newRow("just before the line")
        << 89.9 << f0 * std::pow(std::cos(89.9 * std::numbers::pi / 180), 0.75);
    QTest::newRow("on the line") << 90.0 << -1.0;
}

void TestHfAbsorptionMap::band_at_zenith_angle()
{
    QFETCH(double, lat);
    QFETCH(double, mhz);

    const std::optional<double> band = hf_absorption_mhz_at(DRILL_PEAK_FLUX, {0.0, 30.0}, {lat, 30.0});
    if (mhz < 0) {
        QVERIFY(!band);
        return;
    }
    QVERIFY(band);
    QVERIFY2(std::abs(*band - mhz) < 1e-9, qPrintable(QString::number(*band)));
    // The night side, a quarter of a turn and more away along the equator.
    QVERIFY(!hf_absorption_mhz_at(DRILL_PEAK_FLUX, {0.0, 30.0}, {0.0, 30.0 + 90.0 + 1e-6}));
    QVERIFY(!hf_absorption_mhz_at(DRILL_PEAK_FLUX, {0.0, 30.0}, {0.0, 30.0 - 150.0}));
}

void TestHfAbsorptionMap::band_under_the_sun_data()
{
    QTest::addColumn<double>("flux");
    QTest::addColumn<double>("mhz");

    QTest::newRow("the drill's X2.3 peak") << DRILL_PEAK_FLUX << 28.617;
    QTest::newRow("C1") << 1e-06 << 5.0;
    QTest::newRow("X10") << 1e-03 << 35.0;
    QTest::newRow("far below the scale, not below 0") << 1e-09 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestHfAbsorptionMap::band_under_the_sun()
{
    QFETCH(double, flux);
    QFETCH(double, mhz);

    QVERIFY2(std::abs(hf_subsolar_mhz(flux) - mhz) < 0.001,
             qPrintable(QString::number(hf_subsolar_mhz(flux))));
}

void TestHfAbsorptionMap::raster_follows_the_sun()
{
    // A cell a degree wide: the Sun's own cell holds about f0, the cells on
    // the far side are night, and the day side is half the Earth's surface.
    const UtcTime time = at("2026-08-12T08:55:00Z");
    const QSize size(360, 180);
    const HfAbsorptionRaster raster =
        hf_absorption_raster(DRILL_PEAK_FLUX, std::chrono::floor<std::chrono::minutes>(time), size);
    QCOMPARE(raster.size, size);
    QCOMPARE(raster.mhz.size(), std::size_t(360 * 180));

    const GeoPoint sun = subsolar_point(time);
    QCOMPARE(raster.subsolar.lat, sun.lat);
    const int sun_x = int(std::floor(sun.lon + 180));
    const int sun_y = int(std::floor(90 - sun.lat));
    QVERIFY(std::abs(raster.at(sun_x, sun_y) - 28.617) < 0.1);
    const int far_x = (sun_x + 180) % 360;
    QCOMPARE(raster.at(far_x, 179 - sun_y), HF_RASTER_NIGHT);

    double day_area = 0;
    double area = 0;
    for (int y = 0; y < size.height(); ++y) {
        const double weight = std::cos(raster_cell_centre(size, 0, y).lat * std::numbers::pi / 180);
        for (int x = 0; x < size.width(); ++x) {
            const float mhz = raster.at(x, y);
            area += weight;
            if (mhz != HF_RASTER_NIGHT) {
                day_area += weight;
                QVERIFY(mhz >= 0 && mhz <= 28.62);
                // Each cell holds the band at its centre.
                const std::optional<double> expected =
                    hf_absorption_mhz_at(DRILL_PEAK_FLUX, raster.subsolar, raster_cell_centre(size, x, y));
                QVERIFY(expected && std::abs(*expected - mhz) < 1e-4);
            }
        }
    }
    QVERIFY2(std::abs(day_area / area - 0.5) < 0.005, qPrintable(QString::number(day_area / area)));
}

void TestHfAbsorptionMap::raster_computed_again_only_on_change()
{
    HfAbsorptionMapCache cache;
    const UtcTime time = at("2026-08-12T08:55:10Z");
    const QSize size(200, 100);
    const GeoPoint first_sun = cache.raster(DRILL_PEAK_FLUX, time, size).subsolar;
    QCOMPARE(cache.computations(), 1);

    // Repaints within the minute reuse it.
    cache.raster(DRILL_PEAK_FLUX, time + std::chrono::seconds(49), size);
    QCOMPARE(cache.computations(), 1);
    // The next minute, a new flux or a new size computes it again.
    const GeoPoint next_sun = cache.raster(DRILL_PEAK_FLUX, time + std::chrono::seconds(50), size).subsolar;
    QCOMPARE(cache.computations(), 2);
    QVERIFY(std::abs(std::remainder(first_sun.lon - next_sun.lon, 360.0) - 0.25) < 0.01);
    cache.raster(1e-05, time + std::chrono::seconds(50), size);
    QCOMPARE(cache.computations(), 3);
    const HfAbsorptionRaster &resized = cache.raster(1e-05, time + std::chrono::seconds(50), QSize(100, 50));
    QCOMPARE(cache.computations(), 4);
    QCOMPARE(resized.size, QSize(100, 50));
    // A missing reading is the same missing reading on the next repaint.
    cache.raster(std::numeric_limits<double>::quiet_NaN(), time, size);
    cache.raster(std::numeric_limits<double>::quiet_NaN(), time, size);
    QCOMPARE(cache.computations(), 5);
}

QTEST_GUILESS_MAIN(TestHfAbsorptionMap)
#include "tst_hfabsorptionmap.moc"
