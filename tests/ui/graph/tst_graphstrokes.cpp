// The flux line's strokes and colour.

#include "ui/graph/graphstrokes.h"

#include "ui/graph/graphmapping.h"
#include "core/text/numbertext.h"
#include "tests/support/graphfixture.h"

#include <QSet>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::GraphPoint;
using namespace graph_fixture;
using vantrel::UtcTime;

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphStrokes final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_colour_data();
    void line_colour();
    void log_zero_and_below_break_the_line();
    void crowded_columns_keep_a_one_minute_spike_data();
    void crowded_columns_keep_a_one_minute_spike();
    void sparse_points_are_drawn_as_they_are();
};

void TestGraphStrokes::line_colour_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QByteArray>("colour");
    QTest::newRow("B3.2") << u"B3.2"_s << QByteArray("#00e5ff");
    QTest::newRow("no class yet") << QString() << QByteArray("#00e5ff");
    QTest::newRow("C1.0") << u"C1.0"_s << QByteArray("#ffeb3b");
    QTest::newRow("M9.9") << u"M9.9"_s << QByteArray("#ff9800");
    QTest::newRow("X4.9") << u"X4.9"_s << QByteArray("#ff3131");
    QTest::newRow("X5.0") << u"X5.0"_s << QByteArray("#66FF33");
    QTest::newRow("X12.3") << u"X12.3"_s << QByteArray("#66FF33");
    QTest::newRow("X50.0") << u"X50.0"_s << QByteArray("#ff00ff");
    // A class text is read in either case.
    QTest::newRow("lower-case c is a C") << u"c1.0"_s << QByteArray("#ffeb3b");
}

void TestGraphStrokes::line_colour()
{
    QFETCH(QString, flare_class);
    QFETCH(QByteArray, colour);
    QCOMPARE(QByteArray(vantrel::flux_line_color(vantrel::FlareClass::parse(flare_class))), colour);
}

void TestGraphStrokes::log_zero_and_below_break_the_line()
{
    const auto points = minute_points({1e-06, 2e-06, 0.0, 3e-06, -1e-07, 4e-06, 5e-06, 0.0});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    QVERIFY(!mapping.shows(0.0));
    QVERIFY(!mapping.shows(-1e-07));
    QVERIFY(!mapping.shows(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!mapping.shows(std::numeric_limits<double>::infinity()));
    QVERIFY(std::isnan(mapping.y_of(0.0)));

    const auto runs = vantrel::graph_line_strokes(mapping, points);
    QCOMPARE(runs.size(), std::size_t(3));
    QCOMPARE(runs[0].size(), 2);
    QCOMPARE(runs[1].size(), 1); // 3e-06 alone between two gaps
    QCOMPARE(runs[2].size(), 2);
    QCOMPARE(runs[1].front(), mapping.map(points[3].time, 3e-06));
    for (const QPolygonF &run : runs) {
        for (const QPointF &point : run) {
            QVERIFY(std::isfinite(point.y()));
            QVERIFY(point.y() < PLOT_480.bottom()); // nothing lands on the bottom edge
        }
    }

    // The linear scale shows the same points as one unbroken line.
    const vantrel::GraphMapping linear(PLOT_480, points);
    const auto linear_runs = vantrel::graph_line_strokes(linear, points);
    QCOMPARE(linear_runs.size(), std::size_t(1));
    QCOMPARE(linear_runs.front().size(), int(points.size()));
}

void TestGraphStrokes::crowded_columns_keep_a_one_minute_spike_data()
{
    QTest::addColumn<vantrel::GraphScale>("scale");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("step"); // seconds between samples
    QTest::newRow("minutes, linear, 480 x 240") << vantrel::GraphScale::Linear << QSize(480, 240) << 60;
    QTest::newRow("minutes, log, 480 x 240") << vantrel::GraphScale::Logarithmic << QSize(480, 240) << 60;
    QTest::newRow("30 s, log, 1920 x 1080") << vantrel::GraphScale::Logarithmic << QSize(1920, 1080) << 30;
}

void TestGraphStrokes::crowded_columns_keep_a_one_minute_spike()
{
    QFETCH(vantrel::GraphScale, scale);
    QFETCH(QSize, window);
    QFETCH(int, step);
    // Three days at B1.0, a sample every `step` seconds, with one sample at
    // M5.0 and one at A1.0.
    auto points = quiet_with_spike(4321 * 60 / step, 2000, 5e-05, std::chrono::seconds(step));
    points[3001].flux = 1e-08;
    const QRectF plot = vantrel::graph_plot_rect(window);
    const vantrel::GraphMapping mapping(plot, points, scale);
    const auto strokes = vantrel::graph_line_strokes(mapping, points);

    // One unbroken line: a long one comes in pieces that share their joining point.
    QPolygonF line = strokes.front();
    for (std::size_t i = 1; i < strokes.size(); ++i) {
        QVERIFY(strokes[i].size() <= vantrel::GRAPH_STROKE_POINTS + 1);
        QCOMPARE(strokes[i].front(), strokes[i - 1].back());
        line += strokes[i].mid(1);
    }
    QCOMPARE(strokes.size() > 1, line.size() > vantrel::GRAPH_WHOLE_STROKE_POINTS);

    // At most two points per pixel column besides the line's ends, in time order.
    const int columns = int(plot.width()) + 1;
    QVERIFY2(line.size() <= 2 * columns + 2, qPrintable(QString::number(line.size())));
    for (qsizetype i = 1; i < line.size(); ++i)
        QVERIFY(line[i].x() >= line[i - 1].x());
    // The spike's peak and the dip's floor are both still drawn, at their own places.
    QVERIFY(line.contains(mapping.map(points[2000].time, 5e-05)));
    QVERIFY(line.contains(mapping.map(points[3001].time, 1e-08)));
    QCOMPARE(line.front(), mapping.map(points.front().time, points.front().flux));
    QCOMPARE(line.back(), mapping.map(points.back().time, points.back().flux));
}

void TestGraphStrokes::sparse_points_are_drawn_as_they_are()
{
    // Six hours of 30 s samples on the smallest plot: not crowded, so the
    // line runs through every sample in one stroke, as it always has.
    const auto points = quiet_with_spike(721, 100, 3e-06, std::chrono::seconds(30));
    const QRectF plot = vantrel::graph_plot_rect(QSize(420, 220));
    const vantrel::GraphMapping mapping(plot, points);
    const auto runs = vantrel::graph_line_strokes(mapping, points);
    QCOMPARE(runs.size(), std::size_t(1));
    QCOMPARE(runs.front().size(), int(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        QCOMPARE(runs.front()[qsizetype(i)], mapping.map(points[i].time, points[i].flux));
}

QTEST_GUILESS_MAIN(TestGraphStrokes)
#include "tst_graphstrokes.moc"
