/*
 * Draws the flux graph window into a 480 by 240 image and checks single pixels of it, next to
 * tests of the state the window keeps and of how it closes. A drawing test builds a series with
 * ramp(), hands it over with update_data() and reads the colours from the image render() returns.
 * The pixel positions follow from the plot rectangle at that size, left 56, top 28, 408 wide and
 * 176 high, so new margins or another size mean new positions.
 */
#include "ui/fluxgraphwindow.h"

#include <QCloseEvent>
#include <QImage>
#include <QtTest/QTest>

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vantrel::FluxGraphWindow;

namespace {

const vantrel::UtcTime START = *vantrel::parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));
const QColor BACKGROUND(u"#0b1019"_s);
const QColor FRAME(u"#1e2a3a"_s);

// One sample a minute with a flux that moves linearly from `first` to `last`.
vantrel::FluxSeries ramp(double first, double last, int samples = 61)
{
    vantrel::FluxSeries series;
    for (int i = 0; i < samples; ++i) {
        vantrel::FluxSample sample;
        sample.time = START + std::chrono::minutes(i);
        sample.flux = first + (last - first) * i / (samples - 1);
        series.push_back(sample);
    }
    return series;
}

QImage render(FluxGraphWindow &window)
{
    window.resize(480, 240);
    QImage image(480, 240, QImage::Format_RGB32);
    // Black is none of the expected colours, so a spot the window leaves unpainted fails its
    // check. The image has one pixel per widget pixel, so widget coordinates apply to it directly.
    image.fill(Qt::black);
    window.render(&image);
    return image;
}

QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

bool row_has_colour(const QImage &image, int y, int from_x, int to_x, const QColor &colour)
{
    for (int x = from_x; x < to_x; ++x) {
        if (image.pixelColor(x, y) == colour)
            return true;
    }
    return false;
}

} // namespace

class TestFluxGraphWindow final : public QObject
{
    Q_OBJECT

private slots:
    void window_settings();
    void update_data_stores_last_six_hours();
    void empty_class_becomes_dash();
    void waiting_text_without_frame();
    void background_and_frame();
    void threshold_line_at_its_height();
    void line_colour_by_class_data();
    void line_colour_by_class();
    void close_hides_and_notifies();
    void failing_notification_is_ignored();
};

void TestFluxGraphWindow::window_settings()
{
    FluxGraphWindow window;
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 6 hours"_s);
    QCOMPARE(window.minimumSize(), QSize(420, 220));
    QCOMPARE(window.size(), QSize(480, 240));
    QCOMPARE(window.styleSheet(), u"background-color: #0b1019; color: #c8d4e8;"_s);
    QVERIFY(window.isWindow());
    QVERIFY(window.isHidden());
    QCOMPARE(window.flare_class(), u"-"_s);
    QVERIFY(!window.rise_rate());
}

void TestFluxGraphWindow::update_data_stores_last_six_hours()
{
    FluxGraphWindow window;
    // Seven hours of minutes: the last 360 minutes and the sample exactly 6 h old stay.
    window.update_data(ramp(1e-07, 2e-07, 7 * 60 + 1), 0.0, u"B2.0"_s);
    // 421 samples cover minutes 0 to 420; the cutoff lies 360 minutes before the newest, at minute
    // 60, so minutes 60 to 420 remain: 361 samples.
    QCOMPARE(window.points().size(), std::size_t(361));
    QCOMPARE(window.points().front().time, START + std::chrono::hours(1));
    QCOMPARE(window.rise_rate(), std::optional<double>(0.0));
    QCOMPARE(window.flare_class(), u"B2.0"_s);

    window.update_data({});
    QVERIFY(window.points().empty());
    QVERIFY(!window.rise_rate());
}

void TestFluxGraphWindow::empty_class_becomes_dash()
{
    FluxGraphWindow window;
    window.update_data(ramp(1e-06, 2e-06), 1e-08, QString());
    QCOMPARE(window.flare_class(), u"-"_s);
}

void TestFluxGraphWindow::waiting_text_without_frame()
{
    FluxGraphWindow window;
    window.update_data(ramp(1e-06, 1e-06, 1), std::nullopt, u"C1.0"_s);
    const QImage image = render(window);
    // The same two spots show the frame in background_and_frame(), so background here means that
    // the frame was not drawn.
    QCOMPARE(pixel(image, 56, 60), BACKGROUND);
    QCOMPARE(pixel(image, 464, 60), BACKGROUND);
    // The waiting text is drawn in the muted colour around the plot's centre.
    bool text_drawn = false;
    for (int x = 150; x < 370 && !text_drawn; ++x)
        text_drawn = image.pixelColor(x, 116) != BACKGROUND || image.pixelColor(x, 112) != BACKGROUND;
    QVERIFY(text_drawn);
}

void TestFluxGraphWindow::background_and_frame()
{
    FluxGraphWindow window;
    window.update_data(ramp(2e-06, 2e-06), std::nullopt, u"C2.0"_s);
    const QImage image = render(window);
    QCOMPARE(pixel(image, 472, 120), BACKGROUND); // right margin
    QCOMPARE(pixel(image, 300, 236), BACKGROUND); // below the time labels
    QCOMPARE(pixel(image, 200, 60), BACKGROUND);  // inside the plot, off every line
    QCOMPARE(pixel(image, 56, 60), FRAME);        // left edge
    QCOMPARE(pixel(image, 464, 60), FRAME);       // right edge, at left + width
}

void TestFluxGraphWindow::threshold_line_at_its_height()
{
    FluxGraphWindow window;
    // 1e-06 .. 2e-06 with the class falling back again, so the line stays
    // clear of the C line over the middle of the plot.
    vantrel::FluxSeries series = ramp(1e-06, 2e-06, 31);
    const vantrel::FluxSeries down = ramp(2e-06, 1.5e-06, 31);
    // The peak at minute 30 is already in the series, so the falling half starts at its second
    // sample; 31 and 30 samples make one every minute from 0 to 60.
    for (std::size_t i = 1; i < down.size(); ++i) {
        vantrel::FluxSample sample = down[i];
        sample.time += std::chrono::minutes(30);
        series.push_back(sample);
    }
    // Class B9.0 gives the flux line another colour, so yellow in the scanned rows stands for the
    // C threshold and not for the curve.
    window.update_data(series, std::nullopt, u"B9.0"_s);
    const QImage image = render(window);

    const QRectF plot = vantrel::graph_plot_rect(QSize(480, 240));
    const vantrel::GraphMapping mapping(plot, window.points());
    const double y = mapping.y_of(1e-06);
    // The range 1e-06 to 2e-06 is padded by 12 % of its span to 8.8e-07 and 2.12e-06, so C lies at
    // 1.2e-07 / 1.24e-06 = 0.0968 of the height, about 17 pixels above the bottom.
    QVERIFY(qAbs((plot.bottom() - y) / plot.height() - 0.0968) < 0.001);
    const QColor c_colour(u"#ffeb3b"_s);
    QVERIFY(row_has_colour(image, int(y), 150, 400, c_colour));
    QVERIFY(!row_has_colour(image, int(y) - 4, 150, 400, c_colour));
    QVERIFY(!row_has_colour(image, int(y) + 4, 150, 400, c_colour));
}

void TestFluxGraphWindow::line_colour_by_class_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("B3.2") << u"B3.2"_s << QColor(u"#00e5ff"_s);
    QTest::newRow("C2.0") << u"C2.0"_s << QColor(u"#ffeb3b"_s);
    QTest::newRow("M2.0") << u"M2.0"_s << QColor(u"#ff9800"_s);
    QTest::newRow("X4.9") << u"X4.9"_s << QColor(u"#ff3131"_s);
    QTest::newRow("X12.3") << u"X12.3"_s << QColor(u"#66FF33"_s);
    QTest::newRow("X50.0") << u"X50.0"_s << QColor(u"#ff00ff"_s);
}

// The flux is the same for each row and only the class text changes, so this shows that the colour
// follows the text handed in, not the flux.
void TestFluxGraphWindow::line_colour_by_class()
{
    QFETCH(QString, flare_class);
    QFETCH(QColor, colour);
    FluxGraphWindow window;
    // A flat series: the 2 px line covers rows 115 and 116 across the plot.
    window.update_data(ramp(2e-06, 2e-06), std::nullopt, flare_class);
    const QImage image = render(window);
    // The plot's centre is at 28 + 176 / 2 = 116; a 2 px line centred there covers one row on
    // either side of that edge.
    QCOMPARE(pixel(image, 157, 115), colour);
    QCOMPARE(pixel(image, 157, 116), colour);
    // The end dot on the newest point, at the plot's right edge.
    QCOMPARE(pixel(image, 462, 114), colour);
    QCOMPARE(pixel(image, 465, 118), colour);
    QCOMPARE(pixel(image, 464, 110), FRAME); // above the dot the frame shows again
}

void TestFluxGraphWindow::close_hides_and_notifies()
{
    int notified = 0;
    FluxGraphWindow window(nullptr, [&notified] { ++notified; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // close() returns false because the window turns the close event down and hides itself
    // instead, so the object lives on and can take data and be shown again, as the lines below do.
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    QCOMPARE(notified, 1);
    window.update_data(ramp(1e-06, 2e-06), std::nullopt, u"C1.0"_s);
    window.show();
    QVERIFY(window.isVisible());
}

void TestFluxGraphWindow::failing_notification_is_ignored()
{
    // The exception must end inside the window, since Qt does not support exceptions that leave
    // event handlers, and the window still has to be hidden.
    FluxGraphWindow window(nullptr, [] { throw std::runtime_error("monitor gone"); });
    window.show();
    window.close();
    QVERIFY(window.isHidden());
}

QTEST_MAIN(TestFluxGraphWindow)
#include "tst_fluxgraphwindow.moc"
