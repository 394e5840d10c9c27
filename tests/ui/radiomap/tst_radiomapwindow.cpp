// The Radio Map window rendered offscreen with a known flux and time: the
// band shades the day side only, the Sun's mark sits at the subsolar pixel,
// the raster is computed again only when the minute or the flux changes, and
// the cursor and the station read out the band.

#include "ui/radiomap/radiomapwindow.h"

#include "core/display/palette.h"
#include "core/radio/polarcap.h"
#include "core/radio/solarposition.h"
#include "core/radio/station.h"

#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace vantrel;

Q_DECLARE_METATYPE(vantrel::UtcTime)

namespace {

constexpr double DRILL_PEAK_FLUX = 2.3e-04; // X2.3: 28.6 MHz under the Sun

UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

QImage render_map(RadioMapWindow &window, QSize size)
{
    window.resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    window.render(&image);
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether `pixel` is `base`, or `base` with some of the coastline's (or the
// day-night line's) colour drawn over it: on the straight line between the
// two colours, within `tolerance`.
bool base_or_under_line(const QColor &pixel, const QColor &base, int tolerance)
{
    const QColor line(QLatin1StringView(palette::TEXT));
    const double d[3] = {double(line.red() - base.red()), double(line.green() - base.green()),
                         double(line.blue() - base.blue())};
    const double p[3] = {double(pixel.red() - base.red()), double(pixel.green() - base.green()),
                         double(pixel.blue() - base.blue())};
    const double t = std::clamp(
        (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0, 1.0);
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - t * d[i]) > tolerance)
            return false;
    return true;
}

// The day side's shade for a band: the band colour three quarters over the
// day colour.
QColor shaded(double mhz)
{
    const QColor day(QLatin1StringView(palette::BUTTON_HOVER));
    const QColor band = radio_map_band_colour(mhz);
    return QColor(int(day.red() + (band.red() - day.red()) * 0.75),
                  int(day.green() + (band.green() - day.green()) * 0.75),
                  int(day.blue() + (band.blue() - day.blue()) * 0.75));
}

} // namespace

class TestRadioMapWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shades_day_side_only_data();
    void shades_day_side_only();
    void legend_runs_through_radio_colours();
    void raster_follows_minute_and_flux();
    void drawn_for_the_reading_s_time_data();
    void drawn_for_the_reading_s_time();
    void title_says_class_time_and_stale();
    void redraws_every_minute_only_while_shown();
    void cursor_and_station_read_out();
    void close_hides_and_notifies();
    void polar_caps_shade_the_dark_cap_and_the_title_says_pca();
};

void TestRadioMapWindow::shades_day_side_only_data()
{
    QTest::addColumn<UtcTime>("time");
    QTest::addColumn<QSize>("size");

    QTest::newRow("the drill's peak, an August morning") << at("2026-08-12T08:55:00Z") << QSize(760, 470);
    QTest::newRow("June solstice, large") << at("2024-06-20T20:51:00Z") << QSize(1280, 720);
    QTest::newRow("December solstice, small") << at("2024-12-21T09:20:00Z") << QSize(500, 320);
}

void TestRadioMapWindow::shades_day_side_only()
{
    QFETCH(UtcTime, time);
    QFETCH(QSize, size);

    RadioMapWindow window(nullptr, {}, [time] { return time; });
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), time, false);
    const QImage image = render_map(window, size);
    if (qEnvironmentVariableIsSet("VANTREL_SAVE_RADIO_MAP"))
        image.save(qEnvironmentVariable("VANTREL_SAVE_RADIO_MAP"));
    const RadioMapGeometry geometry(size);
    const GeoPoint sun = subsolar_point(time);
    QCOMPARE(window.subsolar().lat, sun.lat);

    // Every 5 degrees, clear of the day-night line: the day side carries
    // the band's colour, the night side none; a coastline crosses some.
    const QColor night(u"#03060b"_s);
    int day_points = 0, night_points = 0, plain = 0;
    for (double lat = -87.5; lat < 90; lat += 5) {
        for (double lon = -177.5; lon < 180; lon += 5) {
            const double zenith = solar_zenith(sun, {lat, lon});
            const QPointF at = geometry.to_pixel({lat, lon});
            const QColor pixel = image.pixelColor(at.toPoint());
            if (std::hypot(at.x() - geometry.to_pixel(sun).x(), at.y() - geometry.to_pixel(sun).y()) < 8)
                continue; // the Sun's mark
            if (zenith < 80) {
                ++day_points;
                const double mhz = 28.617 * std::pow(std::cos(zenith * std::numbers::pi / 180), 0.75);
                QVERIFY2(
                    base_or_under_line(pixel, shaded(mhz), 10),
                    qPrintable(u"%1 at %2, %3 for %4 MHz"_s.arg(pixel.name()).arg(lat).arg(lon).arg(mhz)));
                plain += near(pixel, shaded(mhz), 8);
            } else if (zenith > 92) {
                ++night_points;
                QVERIFY2(base_or_under_line(pixel, night, 10),
                         qPrintable(u"%1 on the night side at %2, %3"_s.arg(pixel.name()).arg(lat).arg(lon)));
                plain += pixel == night;
            }
        }
    }
    QVERIFY(day_points > 500 && night_points > 500);
    // Most points are open ground or sea, away from a line.
    QVERIFY2(plain > 0.8 * (day_points + night_points), qPrintable(QString::number(plain)));

    // The Sun's mark sits on the subsolar pixel.
    QCOMPARE(image.pixelColor(geometry.to_pixel(sun).toPoint()), QColor(QLatin1StringView(palette::C_CLASS)));
}

void TestRadioMapWindow::legend_runs_through_radio_colours()
{
    const UtcTime time = at("2026-08-12T08:55:00Z");
    RadioMapWindow window(nullptr, {}, [time] { return time; });
    const QSize size(760, 470);
    const QImage image = render_map(window, size);
    const RadioMapGeometry geometry(size);
    const int y = int(geometry.legend_bar().center().y());
    // Limegreen at 5 MHz, then R1 at 15 MHz (M1), R3 at 25 MHz (X1), R4 at 35 MHz (X10).
    QVERIFY(near(image.pixelColor(int(geometry.legend_x(5)) + 1, y), QColor(u"limegreen"_s), 10));
    QVERIFY(near(image.pixelColor(int(geometry.legend_x(15)), y),
                 QColor(QLatin1StringView(palette::R1_MINOR)), 10));
    QVERIFY(near(image.pixelColor(int(geometry.legend_x(25)), y),
                 QColor(QLatin1StringView(palette::R3_STRONG)), 10));
    QVERIFY(near(image.pixelColor(int(geometry.legend_x(35)) - 1, y),
                 QColor(QLatin1StringView(palette::R4_SEVERE)), 10));
}

void TestRadioMapWindow::raster_follows_minute_and_flux()
{
    auto now = std::make_shared<UtcTime>(at("2026-08-12T08:55:05Z"));
    RadioMapWindow window(nullptr, {}, [now] { return *now; });
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), *now, false);
    render_map(window, QSize(760, 470));
    render_map(window, QSize(760, 470));
    QCOMPARE(window.raster_computations(), 1);
    *now += std::chrono::seconds(50);
    render_map(window, QSize(760, 470));
    QCOMPARE(window.raster_computations(), 1);
    // The next minute the Sun has moved a quarter of a degree west.
    const GeoPoint before = window.subsolar();
    *now += std::chrono::seconds(10);
    render_map(window, QSize(760, 470));
    QCOMPARE(window.raster_computations(), 2);
    QVERIFY(std::abs(std::remainder(before.lon - window.subsolar().lon, 360.0) - 0.25) < 0.01);
    window.set_reading(1e-05, FlareClass::parse(u"M1.0"), *now, false);
    render_map(window, QSize(760, 470));
    QCOMPARE(window.raster_computations(), 3);
}

void TestRadioMapWindow::drawn_for_the_reading_s_time_data()
{
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("two_minutes_on"); // the time drawn when the clock has moved on
    QTest::newRow("current: turns on with the clock") << false << u"2026-01-01T01:16:00Z"_s;
    QTest::newRow("stale: stays at its time") << true << u"2026-01-01T01:14:00Z"_s;
}

// The drill's peak replayed on an afternoon: the map, its station line and
// its title tell of 01:14 UTC, not of the computer's 17:05.
void TestRadioMapWindow::drawn_for_the_reading_s_time()
{
    QFETCH(bool, stale);
    QFETCH(QString, two_minutes_on);
    auto clock = std::make_shared<UtcTime>(at("2027-01-02T17:05:30Z"));
    RadioMapWindow window(nullptr, {}, [clock] { return *clock; });
    window.resize(760, 470);
    const UtcTime peak = at("2026-01-01T01:14:00Z");
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), peak, stale);
    window.set_station(parse_station(u"FN31"_s).station);

    const GeoPoint sun = subsolar_point(peak);
    QCOMPARE(window.subsolar().lat, sun.lat);
    QCOMPARE(window.subsolar().lon, sun.lon);
    QVERIFY(window.windowTitle().contains(u"2026-01-01 01:14:00 UTC"_s));
    // At 01:14 UTC it is evening in Connecticut: no absorption there.
    QVERIFY2(window.status_text().endsWith(u"At FN31: night side, no absorption"_s), qPrintable(window.status_text()));

    *clock += std::chrono::minutes(2);
    const GeoPoint later = subsolar_point(*parse_time_tag(two_minutes_on));
    QCOMPARE(window.subsolar().lon, later.lon);
}

void TestRadioMapWindow::title_says_class_time_and_stale()
{
    RadioMapWindow window;
    QCOMPARE(window.windowTitle(), u"Radio Map \u00b7 waiting for a reading"_s);
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), at("2026-08-12T08:55:00Z"), false);
    QCOMPARE(window.windowTitle(), u"Radio Map \u00b7 X2.3 at 2026-08-12 08:55:00 UTC"_s);
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), at("2026-08-12T08:55:00Z"), true);
    QCOMPARE(window.windowTitle(),
             u"Radio Map \u00b7 X2.3 at 2026-08-12 08:55:00 UTC \u00b7 stale reading"_s);
    QCOMPARE(window.title(), window.windowTitle());
}

void TestRadioMapWindow::redraws_every_minute_only_while_shown()
{
    // Shown at 08:55:20 the map redraws as the minute turns, 40 s later (a
    // coarse timer, within 5%).
    const UtcTime time = at("2026-08-12T08:55:20Z");
    RadioMapWindow window(nullptr, {}, [time] { return time; });
    QVERIFY(!window.redraw_timer_active());
    window.show();
    QVERIFY(window.redraw_timer_active());
    QVERIFY2(window.redraw_in_ms() > 39000 && window.redraw_in_ms() <= 42100,
             qPrintable(QString::number(window.redraw_in_ms())));
    window.hide();
    QVERIFY(!window.redraw_timer_active());
}

void TestRadioMapWindow::cursor_and_station_read_out()
{
    const UtcTime time = at("2026-08-12T08:55:00Z");
    RadioMapWindow window(nullptr, {}, [time] { return time; });
    window.resize(760, 470);
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), time, false);
    const RadioMapGeometry geometry(window.size());

    // JO62's centre, 52.5 N 13.0 E: 21.6 MHz (see tst_station).
    const QPointF berlin = geometry.to_pixel({52.5, 13.0});
    QMouseEvent move(QEvent::MouseMove, berlin, window.mapToGlobal(berlin), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QVERIFY2(window.status_text().startsWith(u"52.5"_s), qPrintable(window.status_text()));
    QVERIFY2(window.status_text().endsWith(u" \u00b7 JO62mm \u00b7 HF up to 22 MHz absorbed"_s),
             qPrintable(window.status_text()));

    window.set_station(parse_station(u"JO62"_s).station);
    QVERIFY(window.status_text().endsWith(u"   At JO62: HF up to 22 MHz absorbed"_s));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    QCOMPARE(window.status_text(), u"Point at the map to read a place   At JO62: HF up to 22 MHz absorbed"_s);
    window.set_station(std::nullopt);
    QCOMPARE(window.status_text(), u"Point at the map to read a place"_s);
}

void TestRadioMapWindow::close_hides_and_notifies()
{
    int closed = 0;
    RadioMapWindow window(nullptr, [&closed] { ++closed; });
    window.show();
    QVERIFY(window.close() == false);
    QVERIFY(!window.isVisible());
    QCOMPARE(closed, 1);
}

void TestRadioMapWindow::polar_caps_shade_the_dark_cap_and_the_title_says_pca()
{
    // December solstice: the northern cap lies in the polar night, where the
    // X-rays absorb nothing; 100 pfu absorb 0.2 dB at 30 MHz there, 10.26 MHz
    // at 1 dB, inside the cutoff (65 - 2 = 63 degrees geomagnetic).
    const UtcTime time = at("2024-12-21T09:20:00Z");
    const QSize size(760, 470);
    RadioMapWindow window(nullptr, {}, [time] { return time; });
    window.set_reading(DRILL_PEAK_FLUX, FlareClass::parse(u"X2.3"), time, false);
    const RadioMapGeometry geometry(size);
    const QPoint cap = geometry.to_pixel({84.0, -72.7}).toPoint();
    const QPoint outside = geometry.to_pixel({50.0, -100.0}).toPoint();
    const QColor night(u"#03060b"_s);
    QImage image = render_map(window, size);
    QCOMPARE(image.pixelColor(cap), night);

    window.set_polar_caps(PolarCapInputs{100.0, 2.0});
    QCOMPARE(window.windowTitle(), u"Radio Map \u00b7 X2.3 at 2024-12-21 09:20:00 UTC \u00b7 PCA"_s);
    image = render_map(window, size);
    QVERIFY2(near(image.pixelColor(cap), shaded(10.26), 8), qPrintable(image.pixelColor(cap).name()));
    QCOMPARE(image.pixelColor(outside), night);

    Station svalbard = *parse_station(u"JQ78"_s).station;
    window.set_station(svalbard);
    QVERIFY2(window.status_text().endsWith(u"At JQ78: polar-cap absorption, HF up to 10 MHz"_s),
             qPrintable(window.status_text()));

    // Below S1 the caps go, and "PCA" with them.
    window.set_polar_caps(PolarCapInputs{4.0, 2.0});
    QCOMPARE(window.windowTitle(), u"Radio Map \u00b7 X2.3 at 2024-12-21 09:20:00 UTC"_s);
    QCOMPARE(render_map(window, size).pixelColor(cap), night);
}

QTEST_MAIN(TestRadioMapWindow)
#include "tst_radiomapwindow.moc"
