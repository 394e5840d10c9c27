// Where a point goes on the plot: the plot rectangle and the mapping onto it.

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

// Checks how a window's size becomes the plot rectangle, and how a sample's time and flux become a
// position inside it. A mapping is built from a rectangle and a set of points: their times set the
// x axis, their fluxes the y axis. The axis ranges are tested through the pixels they give,
// against the rectangle's own edges and centre.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphMapping final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plot_rect_follows_size_data();
    void plot_rect_follows_size();
    void mapping_corners();
    void flat_line_runs_through_middle();
    void same_instant_gets_least_span();
};

void TestGraphMapping::plot_rect_follows_size_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRectF>("plot");
    // Margins are fixed at 56 left, 28 above, 16 right and 36 below: 480 - 56 - 16 = 408 wide and
    // 240 - 28 - 36 = 176 high.
    QTest::newRow("initial size") << QSize(480, 240) << QRectF(56, 28, 408, 176);
    QTest::newRow("minimum size") << QSize(420, 220) << QRectF(56, 28, 348, 156);
}

void TestGraphMapping::plot_rect_follows_size()
{
    QFETCH(QSize, window);
    QFETCH(QRectF, plot);
    const QRectF rect = vantrel::graph_plot_rect(window);
    QCOMPARE(rect, plot);
    QCOMPARE(rect.right(), plot.left() + plot.width());
    QCOMPARE(rect.bottom(), plot.top() + plot.height());
}

void TestGraphMapping::mapping_corners()
{
    const auto points = minute_points({1e-08, 5e-06, 1e-05});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QCOMPARE(mapping.span_sec(), 120.0);
    QCOMPARE(mapping.map(points.front().time, 0.0), PLOT_480.bottomLeft());
    // The data's 0 to 1.11988e-05 rounded out to the ticks' step of 2e-06.
    QCOMPARE(mapping.map(points.back().time, 1.2e-05), PLOT_480.topRight());
    QCOMPARE(mapping.map(points[1].time, 1.2e-05 / 2).x(), PLOT_480.center().x());
    QVERIFY(qAbs(mapping.y_of(1.2e-05 / 2) - PLOT_480.center().y()) < 1e-9);
}

void TestGraphMapping::flat_line_runs_through_middle()
{
    const auto points = minute_points({2e-06, 2e-06, 2e-06});
    // Equal fluxes give no range, so the axis is widened to 0.9 and 1.1 times the value: 1.8e-06
    // to 2.2e-06, with 2e-06 halfway.
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QVERIFY(qAbs(mapping.y_of(2e-06) - PLOT_480.center().y()) < 1e-6);
}

void TestGraphMapping::same_instant_gets_least_span()
{
    const std::vector<GraphPoint> points{{START, 1e-06}, {START, 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // The samples are zero seconds apart; the least span of one second keeps x defined, and both
    // land on the left edge.
    QCOMPARE(mapping.span_sec(), 1.0);
    QCOMPARE(mapping.map(points[0].time, 1e-06).x(), PLOT_480.left());
    QCOMPARE(mapping.map(points[1].time, 2e-06).x(), PLOT_480.left());
    QCOMPARE(vantrel::graph_time_label(points[0].time, mapping.span_sec()), u"06:00:00"_s);
}

QTEST_GUILESS_MAIN(TestGraphMapping)
#include "tst_graphmapping.moc"
