/*
 * Checks the arithmetic behind the flux graph without opening a window. A series is cut to its
 * last six hours, points and a plot rectangle make a GraphMapping, and threshold lines, grid lines
 * and time labels are worked out from that mapping; line colour and title need only the class text
 * and the rate. Functions ending in _data fill a table, and Qt Test runs the function of the same
 * name once for each row. Many expected numbers build on one padding rule, so a change to it moves
 * values in several tests.
 */
#include "ui/graphgeometry.h"

#include <QtTest/QTest>

#include <chrono>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::GraphPoint;
using vantrel::UtcTime;

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const UtcTime START = *vantrel::parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));

// Points one minute apart with the given fluxes.
std::vector<GraphPoint> minute_points(const std::vector<double> &fluxes)
{
    std::vector<GraphPoint> points;
    for (std::size_t i = 0; i < fluxes.size(); ++i)
        points.push_back({START + std::chrono::minutes(i), fluxes[i]});
    return points;
}

// The flux grows by 1e-12 per second of offset, so each sample can be told by its flux: the one at
// 8400 s has 1.0084e-06.
vantrel::FluxSeries series_at(const std::vector<std::chrono::seconds> &offsets)
{
    vantrel::FluxSeries series;
    for (const auto offset : offsets) {
        vantrel::FluxSample sample;
        sample.time = START + offset;
        sample.flux = 1e-06 + double(offset.count()) * 1e-12;
        series.push_back(sample);
    }
    return series;
}

const QRectF PLOT_480 = vantrel::graph_plot_rect(QSize(480, 240));

} // namespace

class TestGraphGeometry final : public QObject
{
    Q_OBJECT

private slots:
    void plot_rect_follows_size_data();
    void plot_rect_follows_size();
    void keeps_last_six_hours();
    void empty_series_keeps_nothing();
    void flux_range_data();
    void flux_range();
    void thresholds_strictly_inside_data();
    void thresholds_strictly_inside();
    void c_line_height();
    void mapping_corners();
    void flat_line_runs_through_middle();
    void same_instant_gets_least_span();
    void grid_values_and_labels();
    void time_label_format_data();
    void time_label_format();
    void line_colour_data();
    void line_colour();
    void title_data();
    void title();
};

void TestGraphGeometry::plot_rect_follows_size_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRectF>("plot");
    // The margins are fixed: 56 left, 16 right, 28 above and 36 below, so 480 - 72 = 408 and 240 -
    // 64 = 176.
    QTest::newRow("initial size") << QSize(480, 240) << QRectF(56, 28, 408, 176);
    QTest::newRow("minimum size") << QSize(420, 220) << QRectF(56, 28, 348, 156);
}

void TestGraphGeometry::plot_rect_follows_size()
{
    QFETCH(QSize, window);
    QFETCH(QRectF, plot);
    const QRectF rect = vantrel::graph_plot_rect(window);
    QCOMPARE(rect, plot);
    QCOMPARE(rect.right(), plot.left() + plot.width());
    QCOMPARE(rect.bottom(), plot.top() + plot.height());
}

void TestGraphGeometry::keeps_last_six_hours()
{
    // Newest at 30000 s: the cutoff is 8400 s, and a sample exactly there stays.
    const auto series = series_at({0s, 8399s, 8400s, 20000s, 30000s});
    const auto points = vantrel::graph_window_points(series);
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points.front().time, START + 8400s);
    QCOMPARE(points.front().flux, series[2].flux);
    QCOMPARE(points.back().time, START + 30000s);
}

void TestGraphGeometry::empty_series_keeps_nothing()
{
    QVERIFY(vantrel::graph_window_points({}).empty());
}

void TestGraphGeometry::flux_range_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // A flat series is widened by 10 % of its value on either side: 2e-06 gives 1.8e-06 and
    // 2.2e-06.
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06, 2e-06} << 1.8e-06 << 2.2e-06;
    QTest::newRow("1e-06 to 2e-06, pad 1.2e-07")
        << std::vector<double>{1e-06, 1.5e-06, 2e-06} << 8.8e-07 << 2.12e-06;
    // The span is 9.99e-06 and 12 % of it 1.1988e-06: the high end becomes 1.11988e-05, while the
    // low end would fall below zero and stops at 0.
    QTest::newRow("low end clamped at 0") << std::vector<double>{1e-08, 1e-05} << 0.0 << 1.11988e-05;
    // Ten percent of zero would leave no range at all, so zero flux gets a fixed one.
    QTest::newRow("all zero: the A band") << std::vector<double>{0.0, 0.0} << 0.0 << 1e-07;
    QTest::newRow("below zero: up to the zero line")
        << std::vector<double>{-2e-07, -1e-07} << -2e-07 << 0.0;
}

void TestGraphGeometry::flux_range()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(double, low);
    QFETCH(double, high);
    const auto range = vantrel::graph_flux_range(minute_points(fluxes));
    QCOMPARE(range.low, low);
    QCOMPARE(range.high, high);
    QVERIFY(range.high > range.low);
}

void TestGraphGeometry::thresholds_strictly_inside_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06} << QStringList();
    QTest::newRow("1e-06 to 2e-06") << std::vector<double>{1e-06, 2e-06} << QStringList{u"C"_s};
    QTest::newRow("1e-08 to 1e-05") << std::vector<double>{1e-08, 1e-05} << QStringList{u"C"_s, u"M"_s};
    // The flat rule widens these exactly onto a threshold, which then stays undrawn.
    QTest::newRow("top edge on C") << std::vector<double>{1e-06 / 1.1, 1e-06 / 1.1} << QStringList();
    QTest::newRow("bottom edge on M") << std::vector<double>{1e-05 / 0.9, 1e-05 / 0.9} << QStringList();
    // The padding, 12 % of about 2e-02, pushes the low end to 0, so C at 1e-06 is inside even
    // though the smallest flux is above it.
    QTest::newRow("1e-06 to 2e-02: all six")
        << std::vector<double>{1.1e-06, 2e-02}
        << QStringList{u"C"_s, u"M"_s, u"X"_s, u"X5"_s, u"X10"_s, u"X50"_s};
}

void TestGraphGeometry::thresholds_strictly_inside()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(QStringList, labels);
    const auto points = minute_points(fluxes);
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QStringList drawn;
    for (const auto &line : vantrel::graph_threshold_lines(mapping)) {
        drawn << line.label;
        QVERIFY(line.y > PLOT_480.top() && line.y < PLOT_480.bottom());
    }
    // The lists are compared in order, so the lines must come from the lowest threshold to the
    // highest.
    QCOMPARE(drawn, labels);
}

void TestGraphGeometry::c_line_height()
{
    const auto points = minute_points({1e-06, 2e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto lines = vantrel::graph_threshold_lines(mapping);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(QByteArray(lines[0].color), QByteArray("#ffeb3b"));
    // Screen y grows downwards, so the height is counted up from the bottom: (1e-06 - 8.8e-07) /
    // 1.24e-06 = 0.0968. The tolerance of 0.0005 is less than a tenth of a pixel on a height of
    // 176.
    const double share = (PLOT_480.bottom() - lines[0].y) / PLOT_480.height();
    QVERIFY2(qAbs(share - 0.0968) < 0.0005, qPrintable(QString::number(share)));
}

void TestGraphGeometry::mapping_corners()
{
    // Lowest and highest flux give the range 0 to 1.11988e-05, as in flux_range_data(). The first
    // time at the low end must land bottom left, the newest at the high end top right.
    const auto points = minute_points({1e-08, 5e-06, 1e-05});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QCOMPARE(mapping.span_sec(), 120.0);
    QCOMPARE(mapping.map(points.front().time, 0.0), PLOT_480.bottomLeft());
    QCOMPARE(mapping.map(points.back().time, 1.11988e-05), PLOT_480.topRight());
    QCOMPARE(mapping.map(points[1].time, 1.11988e-05 / 2).x(), PLOT_480.center().x());
    QVERIFY(qAbs(mapping.y_of(1.11988e-05 / 2) - PLOT_480.center().y()) < 1e-9);
}

// Ten percent on either side puts a flat value in the centre of its range, so at y = 116. The
// window tests look for their flat line there.
void TestGraphGeometry::flat_line_runs_through_middle()
{
    const auto points = minute_points({2e-06, 2e-06, 2e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QVERIFY(qAbs(mapping.y_of(2e-06) - PLOT_480.center().y()) < 1e-6);
}

void TestGraphGeometry::same_instant_gets_least_span()
{
    const std::vector<GraphPoint> points{{START, 1e-06}, {START, 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // The true span is 0 and would leave no scale for the time axis. It is raised to 1 s, which
    // puts both points on the left edge and, being under an hour, selects labels with seconds.
    QCOMPARE(mapping.span_sec(), 1.0);
    QCOMPARE(mapping.map(points[0].time, 1e-06).x(), PLOT_480.left());
    QCOMPARE(mapping.map(points[1].time, 2e-06).x(), PLOT_480.left());
    QCOMPARE(vantrel::graph_time_label(points[0].time, mapping.span_sec()), u"06:00:00"_s);
}

void TestGraphGeometry::grid_values_and_labels()
{
    const auto points = minute_points({1e-08, 1e-05});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto grid = vantrel::graph_grid_lines(mapping);
    QStringList labels;
    for (const auto &line : grid)
        labels << line.label;
    // Five lines split 0 to 1.11988e-05 into quarters of 2.7997e-06, from the bottom up; labels
    // are rounded to one decimal, values are not.
    QCOMPARE(labels, (QStringList{u"0.0e+00"_s, u"2.8e-06"_s, u"5.6e-06"_s, u"8.4e-06"_s, u"1.1e-05"_s}));
    QCOMPARE(grid.front().y, PLOT_480.bottom());
    QCOMPARE(grid.back().y, PLOT_480.top());
    QCOMPARE(grid[2].y, PLOT_480.center().y());
    QCOMPARE(grid.back().value, 1.11988e-05);
    QCOMPARE(vantrel::graph_axis_value(1.2e-06), u"1.2e-06"_s);
}

void TestGraphGeometry::time_label_format_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // An hour is the first span labelled without seconds; one second less still shows them.
    QTest::newRow("3600 s: minutes") << 3600 << u"06:00"_s << u"07:00"_s;
    QTest::newRow("3599 s: seconds") << 3599 << u"06:00:00"_s << u"06:59:59"_s;
    QTest::newRow("six hours past midnight") << 21600 << u"06:00"_s << u"12:00"_s;
    // 72005 s after 06:00:00 is 02:00:05 on the next day; the label carries neither the date nor
    // the seconds.
    QTest::newRow("across midnight") << 20 * 3600 + 5 << u"06:00"_s << u"02:00"_s;
}

void TestGraphGeometry::time_label_format()
{
    QFETCH(int, span);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const std::vector<GraphPoint> points{{START, 1e-06}, {START + std::chrono::seconds(span), 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QCOMPARE(vantrel::graph_time_label(mapping.t0(), mapping.span_sec()), first);
    QCOMPARE(vantrel::graph_time_label(mapping.t1(), mapping.span_sec()), last);
}

void TestGraphGeometry::line_colour_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QByteArray>("colour");
    QTest::newRow("B3.2") << u"B3.2"_s << QByteArray("#00e5ff");
    QTest::newRow("no class yet") << u"-"_s << QByteArray("#00e5ff");
    QTest::newRow("C1.0") << u"C1.0"_s << QByteArray("#ffeb3b");
    QTest::newRow("M9.9") << u"M9.9"_s << QByteArray("#ff9800");
    // Within X the number counts too: the colour changes at 5, X12.3 still has that of X5.0, and
    // X50.0 has another.
    QTest::newRow("X4.9") << u"X4.9"_s << QByteArray("#ff3131");
    QTest::newRow("X5.0") << u"X5.0"_s << QByteArray("#66FF33");
    QTest::newRow("X12.3") << u"X12.3"_s << QByteArray("#66FF33");
    QTest::newRow("X50.0") << u"X50.0"_s << QByteArray("#ff00ff");
    // The letter is matched by case; this text falls back to the colour used for B and for no
    // class.
    QTest::newRow("lower-case c is not C") << u"c1.0"_s << QByteArray("#00e5ff");
}

void TestGraphGeometry::line_colour()
{
    QFETCH(QString, flare_class);
    QFETCH(QByteArray, colour);
    QCOMPARE(QByteArray(vantrel::flux_line_color(flare_class)), colour);
}

void TestGraphGeometry::title_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<std::optional<double>>("rate");
    QTest::addColumn<QString>("title");
    QTest::newRow("no data yet") << u"-"_s << std::optional<double>() << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class -"_s;
    // The rise part is left out for an empty rate; 0.0 is a value like any other and is shown,
    // with its plus sign.
    QTest::newRow("zero rate still shown")
        << u"B3.2"_s << std::optional<double>(0.0)
        << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class B3.2  \u00b7  Rise +0.00e+00/s"_s;
    QTest::newRow("rising") << u"M2.3"_s << std::optional<double>(4e-07)
                            << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class M2.3  \u00b7  Rise +4.00e-07/s"_s;
}

void TestGraphGeometry::title()
{
    QFETCH(QString, flare_class);
    QFETCH(std::optional<double>, rate);
    QFETCH(QString, title);
    QCOMPARE(vantrel::graph_title(flare_class, rate), title);
}

// No QGuiApplication is made: the functions need no display, so this test also runs without one.
QTEST_GUILESS_MAIN(TestGraphGeometry)
#include "tst_graphgeometry.moc"
