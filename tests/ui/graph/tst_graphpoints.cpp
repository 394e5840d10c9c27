// The points the graph keeps: the window of the series and the cut of a span.

#include "ui/graph/graphpoints.h"
#include "ui/graph/graphview.h"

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

class TestGraphPoints final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keeps_last_six_hours();
    void empty_series_keeps_nothing();
    void span_cuts_data();
    void span_cuts();
};

void TestGraphPoints::keeps_last_six_hours()
{
    // Newest at 30000 s: the cutoff is 8400 s, and a sample exactly there stays.
    const auto series = series_at({0s, 8399s, 8400s, 20000s, 30000s});
    const auto points = vantrel::graph_window_points(series);
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points.front().time, START + 8400s);
    QCOMPARE(points.front().flux, series[2].flux);
    QCOMPARE(points.back().time, START + 30000s);
}

void TestGraphPoints::empty_series_keeps_nothing()
{
    QVERIFY(vantrel::graph_window_points({}).empty());
}

void TestGraphPoints::span_cuts_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<std::size_t>("kept");
    // Seventy-three hours of minutes: each cut keeps the sample exactly its span old.
    QTest::newRow("6 hours") << 6 << std::size_t(6 * 60 + 1);
    QTest::newRow("24 hours") << 24 << std::size_t(24 * 60 + 1);
    QTest::newRow("3 days") << 72 << std::size_t(72 * 60 + 1);
}

void TestGraphPoints::span_cuts()
{
    QFETCH(int, hours);
    QFETCH(std::size_t, kept);
    vantrel::FluxSeries series;
    for (int i = 0; i <= 73 * 60; ++i)
        series.push_back({START + std::chrono::minutes(i), 1e-06, {}});
    const UtcTime newest = series.back().time;

    const auto cut = vantrel::graph_window_points(series, hours * 3600);
    QCOMPARE(cut.size(), kept);
    QCOMPARE(cut.front().time, newest - std::chrono::hours(hours));
    QCOMPARE(cut.back().time, newest);
    // Cutting the three days already kept gives the same points.
    const auto three_days = vantrel::graph_window_points(series, vantrel::GRAPH_LONGEST_SPAN_SECONDS);
    QCOMPARE(vantrel::graph_span_points(three_days, hours * 3600), cut);
}

QTEST_GUILESS_MAIN(TestGraphPoints)
#include "tst_graphpoints.moc"
