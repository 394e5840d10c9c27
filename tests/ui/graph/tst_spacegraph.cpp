// The graph window's second plot as painted: the proton line and the Kp
// bars under the X-ray plot on every span, the read-out of both values, and
// the saved image holding both plots.

#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/graphimage.h"

#include <QAction>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::FluxGraphWindow;

namespace {

// Fills a graph window with made-up X-ray, proton and Kp series and checks what it lays out,
// paints, reads out and saves. The series are all placed relative to START and END, so the values
// under a given time are known in advance. To find the pixel to look at, the tests rebuild the
// mappings from the window's own layout and points. Size and span therefore have to be set before
// the layout and the points are read, and a mapping made earlier no longer fits after a change of
// span.
const vantrel::UtcTime START = *vantrel::parse_time_tag(std::string_view("2026-01-01T00:00:00Z"));
// 72 hours is a whole number of 3-hour Kp intervals, so the last interval ends exactly at END,
// where the time axis ends too.
const vantrel::UtcTime END = START + 72h;
const QColor BACKGROUND(u"#0b1019"_s);

// Three days of X-ray minutes ending at END.
vantrel::FluxSeries xray()
{
    vantrel::FluxSeries series;
    // END itself is included, which gives 72 * 60 + 1 = 4321 samples and puts the newest one on
    // the right edge of the plot.
    for (auto time = START; time <= END; time += 1min) {
        vantrel::FluxSample sample;
        sample.time = time;
        sample.flux = 2e-07;
        series.push_back(sample);
    }
    return series;
}

// The last day of 5-minute protons, quiet but for 152 pfu in the last two hours.
vantrel::ProtonSeries protons()
{
    vantrel::ProtonSeries series;
    // Nothing is sent before END - 24h, so on the 72-hour span the first two days have no proton
    // value to read out.
    for (auto time = END - 24h; time <= END; time += 5min)
        series.samples.push_back({time, time >= END - 2h ? 152.0 : 0.3});
    return series;
}

// Three days of quiet 3-hour values; the latest interval's estimate is G3.
vantrel::KpSeries kp()
{
    vantrel::KpSeries series;
    // The last start is END - 6h. The interval from END - 3h is left empty here so that the minute
    // estimate can fill it.
    for (auto start = START; start < END - 3h; start += 3h)
        series.samples.push_back({start, 2.0, false});
    return series;
}

vantrel::KpMinuteSeries kp_minute()
{
    vantrel::KpMinuteSeries series;
    // Ten minutes before END lies in the interval left open by kp(), so this value becomes its
    // estimated bar; Kp 7 is level G3.
    series.samples.push_back({END - 10min, 7.0});
    return series;
}

void fill(FluxGraphWindow &window)
{
    window.update_data(xray(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    const vantrel::ProtonSeries proton_series = protons();
    const vantrel::KpSeries kp_series = kp();
    const vantrel::KpMinuteSeries minute_series = kp_minute();
    window.set_space_weather(&proton_series, &kp_series, &minute_series);
}

void move_mouse(QWidget &widget, QPointF pos)
{
    // Sent straight to the widget and handled before sendEvent returns, so the read-out can be
    // checked on the next line without a real pointer or an event loop.
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

// The bar's fill is see-through over the background: its hue stays the bar colour's.
bool has_hue_of(const QColor &pixel, const char *bar_colour)
{
    const QColor bar(QLatin1StringView{bar_colour});
    // The hues are compared by plain difference, without wrapping at 360 degrees. That suits the
    // colours looked for here, orange near 35 and lime green at 120.
    return pixel != BACKGROUND && qAbs(pixel.hsvHue() - bar.hsvHue()) <= 10;
}

} // namespace

class TestSpaceGraph final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_second_plot_before_its_data();
    void bars_and_line_under_the_xray_plot_data();
    void bars_and_line_under_the_xray_plot();
    void readout_gives_both_values_over_either_plot();
    void saved_image_holds_both_plots();
};

void TestSpaceGraph::no_second_plot_before_its_data()
{
    FluxGraphWindow window;
    window.update_data(xray(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.resize(480, 240);
    QVERIFY(!window.shows_space_plot());
    QCOMPARE(window.layout().flux, vantrel::graph_plot_rect(window.size()));
    // Three null pointers count as no data, so the second plot stays away.
    window.set_space_weather(nullptr, nullptr, nullptr);
    QVERIFY(!window.shows_space_plot());
    const vantrel::KpSeries kp_series = kp();
    // One series is enough to bring the second plot up.
    window.set_space_weather(nullptr, &kp_series, nullptr);
    QVERIFY(window.shows_space_plot());
    QVERIFY(window.layout().space);
}

void TestSpaceGraph::bars_and_line_under_the_xray_plot_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<QSize>("size");
    for (const int hours : vantrel::GRAPH_SPAN_HOURS) {
        QTest::addRow("%d h, first size", hours) << hours << QSize(480, 240);
        QTest::addRow("%d h, 1080p", hours) << hours << QSize(1920, 1080);
    }
}

void TestSpaceGraph::bars_and_line_under_the_xray_plot()
{
    QFETCH(int, hours);
    QFETCH(QSize, size);
    FluxGraphWindow window;
    fill(window);
    window.set_span_hours(hours);
    const QImage image = render_graph(window, size);
    // Read after the painting, so that it belongs to the size of this row.
    const vantrel::GraphLayout layout = window.layout();
    QVERIFY(layout.space);
    const vantrel::GraphMapping time_axis(layout.flux, window.points());
    const vantrel::SpacePlotMapping space(*layout.space, time_axis, window.space_data());
    // Both plots must give the same x for the same time, or the bars and the line would not stand
    // under their X-ray minutes.
    QCOMPARE(space.x_of(END - 2h), time_axis.x_of(END - 2h));

    // The estimate's G3 bar at the right end, a quiet G0 bar before it.
    const std::vector<vantrel::KpBar> bars = space.kp_bars();
    // The bars come in time order, so the last one is the estimate's.
    QCOMPARE(bars.back().level, 3);
    QVERIFY(bars.back().estimated);
    QCOMPARE(bars.back().box.right(), layout.space->right() - 1);
    // Three quarters down the bar. The bar is 7/9 of the plot high, so this point is at about 0.19
    // of the height, well under the proton line at (log10(152) + 1) / 6 = 0.53.
    const QPointF g3 = bars.back().box.center() + QPointF(0, bars.back().box.height() / 4);
    QVERIFY2(has_hue_of(image.pixelColor(g3.toPoint()), "#ff9600"),
             qPrintable(image.pixelColor(g3.toPoint()).name()));
    // The interval from END - 6h to END - 3h, which even the shortest span still shows.
    const vantrel::KpBar &quiet = bars[bars.size() - 2];
    QCOMPARE(quiet.level, 0);
    const QPointF g0(quiet.box.center().x(), quiet.box.bottom() - 3);
    QVERIFY2(has_hue_of(image.pixelColor(g0.toPoint()), "limegreen"),
             qPrintable(image.pixelColor(g0.toPoint()).name()));
    // Nothing of the bars above their Kp.
    QCOMPARE(image.pixelColor(QPointF(quiet.box.center().x(), quiet.box.top() - 4).toPoint()), BACKGROUND);

    // The proton line at 152 pfu over the last two hours: near white, where
    // nothing else of the plot is light.
    const int row = int(space.y_of_pfu(152.0));
    const int x = int(space.x_of(END - 1h));
    // The thin line is smoothed and may fall between two rows, so the lightest of five rows around
    // it counts.
    int lightest = 0;
    for (int y = row - 2; y <= row + 2; ++y)
        lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    QVERIFY2(lightest > 110, qPrintable(QString::number(lightest)));
    // In this column the flux is 152, so no line runs at 0.3. Both rows lie inside the G3 bar, so
    // the difference in lightness comes from the line and not from the bar's fill.
    QVERIFY(image.pixelColor(x, int(space.y_of_pfu(0.3))).lightness() < 100);
}

void TestSpaceGraph::readout_gives_both_values_over_either_plot()
{
    FluxGraphWindow window;
    fill(window);
    window.resize(480, 240);
    const vantrel::GraphLayout layout = window.layout();
    const vantrel::GraphMapping time_axis(layout.flux, window.points());
    const double x = time_axis.x_of(END - 1h);

    move_mouse(window, QPointF(x, layout.flux.center().y()));
    auto readout = window.readout();
    QVERIFY(readout);
    // END - 1h is 23:00 on the third day. The Kp is the estimate, taken at END - 10min but
    // standing for its whole interval.
    QCOMPARE(readout->text, u"01-03 23:00 UTC \u00b7 B2.0 \u00b7 2.000e-07 \u00b7 152 pfu \u00b7 Kp 7.00"_s);

    move_mouse(window, QPointF(x, layout.space->bottom() - 2));
    const auto below = window.readout();
    QVERIFY(below);
    // Only the pointer's x decides what is read, so moving down into the other plot changes
    // neither the text nor the marked place.
    QCOMPARE(below->text, readout->text);
    QCOMPARE(below->x, readout->x);

    // Earlier, the quiet day's values; before the protons' day, the Kp alone.
    move_mouse(window, QPointF(time_axis.x_of(END - 4h), layout.space->center().y()));
    QVERIFY(window.readout()->text.endsWith(u" \u00b7 0.30 pfu \u00b7 Kp 2.00"_s));
    window.set_span_hours(72);
    // The new span changes the window's points and with them the time axis, so x has to come from
    // a new mapping.
    const vantrel::GraphMapping three_days(window.layout().flux, window.points());
    move_mouse(window, QPointF(three_days.x_of(START + 1h), layout.space->center().y()));
    QVERIFY2(window.readout()->text.endsWith(u" \u00b7 2.000e-07 \u00b7 Kp 2.00"_s),
             qPrintable(window.readout()->text));
}

void TestSpaceGraph::saved_image_holds_both_plots()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"both.png"_s);
    vantrel::ModalDialogs dialogs;
    // Stands in for the modal file dialog, which would wait for a user. The lambda holds path by
    // reference, so path has to outlive the call to save_image.
    dialogs.save_file_name = [&](QWidget *, const QString &, const QString &, const QString &) {
        return path;
    };
    dialogs.information = [](QWidget *, const QString &, const QString &) {};
    // QFAIL marks the test as failed but returns from this lambda only; save_image would carry on.
    dialogs.warning = [](QWidget *, const QString &, const QString &) { QFAIL("no warning expected"); };

    FluxGraphWindow window;
    window.set_dialogs(dialogs);
    fill(window);
    window.resize(1920, 1080);
    window.save_image();

    QImageReader reader(path);
    // Images of different formats do not compare equal, so the file's format is first brought to
    // RGB32. PNG loses nothing, which allows an exact comparison with a fresh painting.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(1920, 1080));
    QCOMPARE(image, render_graph(window, QSize(1920, 1080)));
    const vantrel::GraphLayout layout = window.layout();
    const vantrel::SpacePlotMapping space(*layout.space, vantrel::GraphMapping(layout.flux, window.points()),
                                          window.space_data());
    const vantrel::KpBar g3 = space.kp_bars().back();
    QVERIFY(has_hue_of(image.pixelColor(g3.box.center().toPoint()), g3.color));
}

QTEST_MAIN(TestSpaceGraph)
#include "tst_spacegraph.moc"
