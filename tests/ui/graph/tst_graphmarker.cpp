// The jump marker's geometry: which span shows an event, and where its line
// and label go.

#include "ui/graph/graphmarker.h"

#include <QtTest/QTest>

#include <chrono>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::GraphPoint;
using vantrel::UtcTime;

namespace {

// Checks two separate steps of showing an event on the graph: choosing the shortest span that
// still reaches back to it, and placing its line and label on a plot already mapped. The placement
// tests share one hourly series ending at the newest sample, so an event's place follows from its
// age alone. The label's width is handed in as a number, which lets the geometry be tested without
// measuring text.
const UtcTime NEWEST = *vantrel::parse_time_tag(std::string_view("2026-01-01T06:00:00Z"));
const QRectF PLOT = vantrel::graph_plot_rect(QSize(480, 240));

// One point an hour over the six hours up to NEWEST.
std::vector<GraphPoint> six_hours()
{
    std::vector<GraphPoint> points;
    // Counting down puts the oldest point first, so the times ascend; both ends are included,
    // which makes seven points for six hours.
    for (int hour = 6; hour >= 0; --hour)
        points.push_back({NEWEST - std::chrono::hours(hour), 1e-06});
    return points;
}

} // namespace

class TestGraphMarker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void span_containing_data();
    void span_containing();
    void line_at_the_event_time();
    void label_turns_left_at_the_plot_edge();
    void outside_the_plotted_range_nothing_is_drawn_data();
    void outside_the_plotted_range_nothing_is_drawn();
};

void TestGraphMarker::span_containing_data()
{
    QTest::addColumn<qint64>("seconds_before"); // negative: after the newest sample
    QTest::addColumn<int>("hours");             // 0: no span holds it
    QTest::newRow("the newest sample") << qint64(0) << 6;
    QTest::newRow("after the newest sample") << qint64(-600) << 6;
    // Each span includes its far end: 21600 s still fits six hours, while 21601 s needs the
    // 24-hour span.
    QTest::newRow("exactly six hours") << qint64(6 * 3600) << 6;
    QTest::newRow("a second past six hours") << qint64(6 * 3600 + 1) << 24;
    QTest::newRow("exactly a day") << qint64(24 * 3600) << 24;
    QTest::newRow("a second past a day") << qint64(24 * 3600 + 1) << 72;
    QTest::newRow("exactly three days") << qint64(72 * 3600) << 72;
    QTest::newRow("a second past three days") << qint64(72 * 3600 + 1) << 0;
}

void TestGraphMarker::span_containing()
{
    QFETCH(qint64, seconds_before);
    QFETCH(int, hours);
    const std::optional<int> span =
        vantrel::graph_span_containing(NEWEST, NEWEST - std::chrono::seconds(seconds_before));
    // An empty result becomes 0, which is not a span on offer, so the last row can share the int
    // column with the others.
    QCOMPARE(span.value_or(0), hours);
}

void TestGraphMarker::line_at_the_event_time()
{
    const auto points = six_hours();
    const vantrel::GraphMapping mapping(PLOT, points);
    // Three of the six plotted hours back is half the width: 56 + 408 / 2 = 260. The label then
    // starts at 264, and its 24 px end well before the right edge at 464.
    const UtcTime event = NEWEST - 3h;
    const auto line = vantrel::graph_marker_line(mapping, {event, vantrel::FlareClass::parse(u"X2.3")}, 24);
    QVERIFY(line);
    QCOMPARE(line->x, PLOT.left() + PLOT.width() / 2);
    QCOMPARE(QLatin1StringView(line->color), "#ff3131"_L1);
    QCOMPARE(line->label, u"X2.3"_s);
    QCOMPARE(line->label_at, QPointF(line->x + 4, PLOT.top() + 12));
    // Below class C the line takes the low-flux colour.
    QCOMPARE(
        QLatin1StringView(
            vantrel::graph_marker_line(mapping, {event, vantrel::FlareClass::parse(u"B4.0")}, 24)->color),
        "#00e5ff"_L1);
}

void TestGraphMarker::label_turns_left_at_the_plot_edge()
{
    const auto points = six_hours();
    const vantrel::GraphMapping mapping(PLOT, points);
    // The newest sample's line is on the right edge: no room on its right.
    const auto line = vantrel::graph_marker_line(mapping, {NEWEST, vantrel::FlareClass::parse(u"M1.0")}, 24);
    QVERIFY(line);
    QCOMPARE(line->x, PLOT.right());
    // The same 4 px gap is kept on the other side, and the label's width is taken off as well: 464
    // - 4 - 24 = 436.
    QCOMPARE(line->label_at.x(), PLOT.right() - 4 - 24);
}

void TestGraphMarker::outside_the_plotted_range_nothing_is_drawn_data()
{
    QTest::addColumn<qint64>("seconds_before");
    // Both rows miss the plotted range by a single second, so an event is dropped as soon as it
    // leaves the range and is not pulled onto the nearest edge.
    QTest::newRow("before the oldest point") << qint64(6 * 3600 + 1);
    QTest::newRow("after the newest point") << qint64(-1);
}

void TestGraphMarker::outside_the_plotted_range_nothing_is_drawn()
{
    QFETCH(qint64, seconds_before);
    const auto points = six_hours();
    const vantrel::GraphMapping mapping(PLOT, points);
    QVERIFY(!vantrel::graph_marker_line(
        mapping, {NEWEST - std::chrono::seconds(seconds_before), vantrel::FlareClass::parse(u"C1.0")}, 24));
}

// Runs without a GUI application, so the geometry called here must not depend on fonts or windows.
QTEST_GUILESS_MAIN(TestGraphMarker)
#include "tst_graphmarker.moc"
