// The flux graph's second line, the 0.05-0.4 nm channel (off at start), and
// how the graph leaves out what a blind satellite sent: the points, the menu
// item and its signal, the paint on both scales and every span, the legend,
// the read-out, and the default graph left exactly as it was.

#include "core/display/palette.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/graph/shortband.h"

#include "tests/support/graphimage.h"

#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

const UtcTime START = *parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));
const QColor LOW_LINE(QLatin1StringView(palette::LOW_FLUX));

// `minutes` + 1 samples a minute apart: the long channel at `long_flux`,
// the short one at `short_flux`.
struct Bands
{
    FluxSeries series;
    ShortBandSeries short_series;
};

Bands bands(int minutes, double long_flux, double short_flux)
{
    Bands made;
    for (int i = 0; i <= minutes; ++i) {
        const UtcTime time = START + std::chrono::minutes(i);
        made.series.push_back({time, long_flux, {}});
        made.short_series.push_back({time, short_flux});
    }
    return made;
}


bool row_has_colour(const QImage &image, int y, int from_x, int to_x, const QColor &colour)
{
    for (int x = from_x; x < to_x; ++x) {
        if (image.pixelColor(x, y) == colour)
            return true;
    }
    return false;
}

// Pixels of `colour` or close to it: thin lines and small text are smoothed,
// so their edges blend with the background.
bool near(const QColor &seen, const QColor &colour)
{
    constexpr int tolerance = 48;
    return qAbs(seen.red() - colour.red()) <= tolerance && qAbs(seen.green() - colour.green()) <= tolerance
           && qAbs(seen.blue() - colour.blue()) <= tolerance;
}

int pixels_of(const QImage &image, const QRect &rect, const QColor &colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += near(image.pixelColor(x, y), colour) ? 1 : 0;
    }
    return count;
}

// Pixels of the short channel's violet, whole or blended with the background:
// its hairline is smoothed over two rows when it falls between them.
int violet_pixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            count += seen.red() > seen.green() + 15 && seen.blue() > seen.green() + 40 && seen.red() < seen.blue()
                         ? 1
                         : 0;
        }
    }
    return count;
}

QAction *menu_action(FluxGraphWindow &window, const QString &text)
{
    for (QAction *action : window.context_menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QList<double> fluxes_of(const std::vector<GraphPoint> &points)
{
    QList<double> fluxes;
    for (const GraphPoint &point : points)
        fluxes << point.flux;
    return fluxes;
}

} // namespace

Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestShortBandGraph final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blind_long_samples_are_gaps();
    void short_points_data();
    void short_points();
    void menu_item_and_signal();
    void default_graph_is_unchanged_by_short_data();
    void short_line_on_both_scales_and_every_span_data();
    void short_line_on_both_scales_and_every_span();
    void legend_names_both_lines();
    void readout_gives_both_values();
    void eclipse_gap_is_not_drawn_on_the_linear_scale();
};

void TestShortBandGraph::blind_long_samples_are_gaps()
{
    FluxSeries series = bands(4, 2e-06, 1e-07).series;
    series[1].flux = 0.0;
    series[2].flux = 1e-09;
    series[3].flux = -5e-08;
    const std::vector<GraphPoint> points = graph_window_points(series);
    QCOMPARE(points.size(), std::size_t(5));
    QCOMPARE(points[0].flux, 2e-06);
    for (std::size_t i = 1; i <= 3; ++i)
        QVERIFY(std::isnan(points[i].flux));
    // The axis is that of the flux seen, not of the zeros.
    const FluxRange range = graph_flux_range(points);
    QCOMPARE(range.low, 2e-06 * 0.9);
    QCOMPARE(range.high, 2e-06 * 1.1);
    const GraphMapping mapping(graph_plot_rect(QSize(480, 240)), points);
    QVERIFY(!mapping.shows(points[1].flux));
    // The line stops before the gap and starts again after it.
    QCOMPARE(graph_line_strokes(mapping, points).size(), std::size_t(2));
}

void TestShortBandGraph::short_points_data()
{
    QTest::addColumn<QList<double>>("long_fluxes");
    QTest::addColumn<QList<double>>("short_fluxes");
    QTest::addColumn<QList<double>>("drawn"); // NaN: a gap

    const double gap = std::nan("");
    QTest::newRow("quiet floor drawn at the floor")
        << QList<double>{2e-07, 2e-07, 2e-07} << QList<double>{1e-09, 3e-09, 1e-09}
        << QList<double>{1e-09, 3e-09, 1e-09};
    QTest::newRow("zero and below drawn at the floor while the long band sees")
        << QList<double>{2e-07, 2e-07, 2e-07} << QList<double>{0.0, -1e-10, 2e-09}
        << QList<double>{1e-09, 1e-09, 2e-09};
    QTest::newRow("a gap where the long band is blind")
        << QList<double>{2e-07, 0.0, 1e-09, 2e-07} << QList<double>{1e-09, 0.0, 1e-09, 4e-09}
        << QList<double>{1e-09, gap, gap, 4e-09};
    QTest::newRow("not finite is a gap")
        << QList<double>{2e-07, 2e-07} << QList<double>{std::numeric_limits<double>::infinity(), 1e-08}
        << QList<double>{gap, 1e-08};
}

void TestShortBandGraph::short_points()
{
    QFETCH(QList<double>, long_fluxes);
    QFETCH(QList<double>, short_fluxes);
    QFETCH(QList<double>, drawn);
    Bands made = bands(int(long_fluxes.size()) - 1, 0.0, 0.0);
    for (qsizetype i = 0; i < long_fluxes.size(); ++i) {
        made.series[std::size_t(i)].flux = long_fluxes[i];
        made.short_series[std::size_t(i)].flux = short_fluxes[i];
    }
    const QList<double> got = fluxes_of(graph_short_points(made.short_series, made.series));
    QCOMPARE(got.size(), drawn.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (std::isnan(drawn[i]))
            QVERIFY2(std::isnan(got[i]), qPrintable(QString::number(i)));
        else
            QCOMPARE(got[i], drawn[i]);
    }
}

void TestShortBandGraph::menu_item_and_signal()
{
    FluxGraphWindow window;
    QAction *action = menu_action(window, u"Show 0.05-0.4 nm"_s);
    QVERIFY(action);
    QVERIFY(action->isCheckable());
    QVERIFY(!action->isChecked());
    QVERIFY(!window.short_band_shown());

    QSignalSpy changed(&window, &FluxGraphWindow::short_band_shown_changed);
    action->trigger();
    QVERIFY(window.short_band_shown());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    // Set from outside (a stored setting), the menu follows; the same value again says nothing.
    window.set_short_band_shown(false);
    QVERIFY(!action->isChecked());
    window.set_short_band_shown(false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), false);
}

void TestShortBandGraph::default_graph_is_unchanged_by_short_data()
{
    // Off by default: the short channel's data change not a pixel.
    const Bands made = bands(6 * 60, 2e-07, 3e-08);
    for (const GraphScale scale : {GraphScale::Linear, GraphScale::Logarithmic}) {
        FluxGraphWindow without;
        without.set_scale(scale);
        without.update_data(made.series, 1e-10, FlareClass::parse(u"B2.0"));
        FluxGraphWindow with;
        with.set_scale(scale);
        with.update_data(made.series, 1e-10, FlareClass::parse(u"B2.0"), made.short_series);
        const QImage image = render_graph(with);
        QVERIFY(image == render_graph(without));
        QCOMPARE(violet_pixels(image, image.rect()), 0);
    }
}

void TestShortBandGraph::short_line_on_both_scales_and_every_span_data()
{
    QTest::addColumn<GraphScale>("scale");
    QTest::addColumn<int>("hours");
    for (const int hours : GRAPH_SPAN_HOURS) {
        QTest::addRow("linear, %d h", hours) << GraphScale::Linear << hours;
        QTest::addRow("log, %d h", hours) << GraphScale::Logarithmic << hours;
    }
}

void TestShortBandGraph::short_line_on_both_scales_and_every_span()
{
    QFETCH(GraphScale, scale);
    QFETCH(int, hours);
    // Three days: the long channel at B2.0, the short one a decade lower.
    const Bands made = bands(72 * 60, 2e-07, 2e-08);
    FluxGraphWindow window;
    window.update_data(made.series, std::nullopt, FlareClass::parse(u"B2.0"), made.short_series);
    window.set_scale(scale);
    window.set_span_hours(hours);
    window.set_short_band_shown(true);
    QCOMPARE(window.short_points().size(), std::size_t(hours * 60 + 1));
    const QImage image = render_graph(window);

    // Both lines at their own height, the short one below.
    const QRectF plot = graph_plot_rect(QSize(480, 240));
    const GraphMapping mapping(plot, window.points(), scale, window.short_points());
    const int short_row = int(mapping.y_of(2e-08));
    const int long_row = int(mapping.y_of(2e-07));
    QVERIFY(short_row > long_row);
    const int from = int(plot.center().x());
    const int to = int(plot.right()) - 8;
    bool short_seen = false;
    bool long_seen = false;
    for (int dy = -1; dy <= 1; ++dy) {
        short_seen = short_seen || violet_pixels(image, QRect(from, short_row + dy, to - from, 1)) > 0;
        long_seen = long_seen || row_has_colour(image, long_row + dy, from, to, LOW_LINE);
    }
    QVERIFY(short_seen);
    QVERIFY(long_seen);
}

void TestShortBandGraph::legend_names_both_lines()
{
    const Bands made = bands(6 * 60, 2e-07, 2e-08);
    FluxGraphWindow window;
    window.update_data(made.series, std::nullopt, FlareClass::parse(u"M1.0"), made.short_series);
    window.set_short_band_shown(true);
    const QImage image = render_graph(window);
    const QRectF plot = graph_plot_rect(QSize(480, 240));
    // The graph's label font, as the window measures it.
    const QFontMetricsF metrics(QFont(u"Consolas"_s, 8));
    const auto width = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    const auto legend = graph_legend(plot, flux_line_color(FlareClass::parse(u"M1.0")), width, 14);
    QCOMPARE(legend[0].text, u"\u2014 0.1-0.8 nm"_s);
    QCOMPARE(legend[1].text, u"\u2014 0.05-0.4 nm"_s);
    QCOMPARE(QByteArray(legend[0].color), QByteArray(palette::M_CLASS));
    QCOMPARE(QByteArray(legend[1].color), QByteArray(palette::SHORT_BAND));
    QVERIFY(legend[0].box.right() < legend[1].box.left());
    // Under the row of time labels, which runs across the plot, and inside
    // the window at the smallest size.
    const QRectF smallest = graph_plot_rect(QSize(420, 220));
    const auto at_smallest = graph_legend(smallest, palette::M_CLASS, width, 14);
    QVERIFY(at_smallest[0].box.left() > smallest.left());
    QVERIFY(at_smallest[1].box.right() < smallest.right());
    for (const auto &tick : graph_time_ticks(GraphMapping(smallest, window.points()))) {
        const QRectF label = graph_time_label_box(smallest, tick.x, width(tick.label), 420);
        QVERIFY(at_smallest[0].box.top() >= label.bottom());
    }
    QVERIFY(at_smallest[0].box.bottom() <= 220);
    // Drawn: the strip under the plot holds both colours, which it did not without it.
    const QRect strip(int(plot.left()) + 80, int(plot.bottom()) + 2, int(plot.width()) - 160, 30);
    QVERIFY(violet_pixels(image, strip) > 0);
    QVERIFY(pixels_of(image, strip, QColor(QLatin1StringView(palette::M_CLASS))) > 0);
    window.set_short_band_shown(false);
    QCOMPARE(violet_pixels(render_graph(window), strip), 0);
}

void TestShortBandGraph::readout_gives_both_values()
{
    const Bands made = bands(6 * 60, 2.512e-05, 3.1e-06);
    FluxGraphWindow window;
    window.resize(480, 240);
    window.update_data(made.series, std::nullopt, FlareClass::parse(u"M2.5"), made.short_series);
    const QRectF plot = graph_plot_rect(window.size());
    const QPointF at(plot.center().x(), plot.bottom() - 10);
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QVERIFY(window.readout());
    QVERIFY2(!window.readout()->text.contains(u"0.05-0.4"_s), qPrintable(window.readout()->text));
    window.set_short_band_shown(true);
    QVERIFY2(window.readout()->text.endsWith(u" \u00b7 M2.5 \u00b7 2.512e-05 \u00b7 0.05-0.4 nm 3.100e-06"_s),
             qPrintable(window.readout()->text));
}

void TestShortBandGraph::eclipse_gap_is_not_drawn_on_the_linear_scale()
{
    // Forty minutes of eclipse zeros in six hours of B2.0 to B4.0: the
    // linear axis is that of the flux seen, and nothing is drawn at zero.
    FluxSeries series;
    for (int i = 0; i <= 6 * 60; ++i)
        series.push_back({START + std::chrono::minutes(i), 2e-07 + 2e-07 * i / 360.0, {}});
    for (int i = 100; i < 140; ++i)
        series[std::size_t(i)].flux = 0.0;
    FluxGraphWindow window;
    window.update_data(series, std::nullopt, FlareClass::parse(u"B4.0"));
    const QImage image = render_graph(window);
    const QRectF plot = graph_plot_rect(QSize(480, 240));
    const GraphMapping mapping(plot, window.points());
    QVERIFY(mapping.range().low > 1e-07);
    const int gap_left = int(mapping.x_of(series[100].time)) + 3;
    const int gap_right = int(mapping.x_of(series[139].time)) - 3;
    QCOMPARE(pixels_of(image, QRect(QPoint(gap_left, int(plot.top()) + 1), QPoint(gap_right, int(plot.bottom()) - 1)),
                       LOW_LINE),
             0);
    QVERIFY(row_has_colour(image, int(mapping.y_of(series[50].flux)), int(mapping.x_of(series[48].time)),
                           int(mapping.x_of(series[52].time)), LOW_LINE));
}

QTEST_MAIN(TestShortBandGraph)
#include "tst_shortbandgraph.moc"
