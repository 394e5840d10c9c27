// The read-out under the cursor: the nearest sample, its text and its box.

#include "ui/graph/graphreadout.h"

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

// Checks the path from a cursor position to the read-out. The cursor's x picks the nearest sample,
// whose time and flux make the text, and the box for that text is placed beside the cursor. The
// pieces are tested one by one, and once together through the call that first rejects a cursor
// outside the plot. Positions are derived from the fixture's plot rectangle, so the expectations
// follow its size.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphReadout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearest_sample_data();
    void nearest_sample();
    void readout_text_data();
    void readout_text();
    void readout_only_inside_the_plot();
    void readout_box_stays_in_the_plot_data();
    void readout_box_stays_in_the_plot();
};

void TestGraphReadout::nearest_sample_data()
{
    QTest::addColumn<double>("minute"); // where the cursor is, in minutes after the first sample
    QTest::addColumn<int>("index");
    // Samples at minutes 0, 1, 2, 10, 11, 12: a gap from 2 to 10.
    QTest::newRow("left edge") << 0.0 << 0;
    // The index counts samples, not minutes: minute 12 is the sixth sample, index 5.
    QTest::newRow("right edge") << 12.0 << 5;
    QTest::newRow("on a sample") << 1.0 << 1;
    QTest::newRow("just before the middle") << 1.49 << 1;
    QTest::newRow("just after the middle") << 1.51 << 2;
    QTest::newRow("the middle goes to the older") << 0.5 << 0;
    // The gap's middle is minute 6, so 5.9 belongs to the sample at minute 2 and 6.1 to the one at
    // minute 10. Nearness is measured in time, and a gap gives no empty answer.
    QTest::newRow("in the gap, nearer its start") << 5.9 << 2;
    QTest::newRow("in the gap, nearer its end") << 6.1 << 3;
}

void TestGraphReadout::nearest_sample()
{
    QFETCH(double, minute);
    QFETCH(int, index);
    std::vector<GraphPoint> points;
    for (const int m : {0, 1, 2, 10, 11, 12})
        points.push_back({START + std::chrono::minutes(m), 1e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // Turns minutes into pixels as the mapping does, with the 12 minutes between first and last
    // sample filling the width: minute 1.49 is 1.49 / 12 of the way across.
    const double x = PLOT_480.left() + minute / 12.0 * PLOT_480.width();
    QCOMPARE(int(vantrel::graph_nearest_index(mapping, points, x)), index);
}

void TestGraphReadout::readout_text_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("flux");
    QTest::addColumn<double>("span_sec");
    QTest::addColumn<QString>("text");
    // The date on every span, the six-hour one too.
    QTest::newRow("M2.5 on six hours")
        << u"2012-06-07T06:41:00Z"_s << 2.512e-05 << 6 * 3600.0 << u"06-07 06:41 UTC · M2.5 · 2.512e-05"_s;
    QTest::newRow("on three days") << u"2012-06-07T06:41:00Z"_s << 2.512e-05 << 72 * 3600.0
                                   << u"06-07 06:41 UTC · M2.5 · 2.512e-05"_s;
    QTest::newRow("X1.0 before midnight")
        << u"2026-12-15T23:59:00Z"_s << 1e-04 << 6 * 3600.0 << u"12-15 23:59 UTC · X1.0 · 1.000e-04"_s;
    QTest::newRow("after midnight") << u"2026-12-16T03:27:00Z"_s << 3.1e-07 << 6 * 3600.0
                                    << u"12-16 03:27 UTC · B3.1 · 3.100e-07"_s;
    // Zero has no place on a logarithmic scale, but its text is still well defined: class A with a
    // value of 0.0.
    QTest::newRow("zero flux") << u"2012-06-07T00:00:00Z"_s << 0.0 << 6 * 3600.0
                               << u"06-07 00:00 UTC · A0.0 · 0.000e+00"_s;
    // A span of 600 s is below an hour, so seconds are added; without them, samples less than a
    // minute apart could read the same.
    QTest::newRow("seconds on data under an hour")
        << u"2026-12-16T03:27:30Z"_s << 2e-06 << 600.0 << u"12-16 03:27:30 UTC · C2.0 · 2.000e-06"_s;
}

void TestGraphReadout::readout_text()
{
    QFETCH(QString, time);
    QFETCH(double, flux);
    QFETCH(double, span_sec);
    QFETCH(QString, text);
    // The parsed time is dereferenced unchecked, so each row must hold a valid time text.
    const GraphPoint point{*vantrel::parse_time_tag(time), flux};
    QCOMPARE(vantrel::graph_readout_text(point, span_sec), text);
}

void TestGraphReadout::readout_only_inside_the_plot()
{
    const auto points = minute_points({1e-06, 2e-06, 3e-06, 4e-06, 5e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // Each of these four positions is 1 px beyond one edge while its other coordinate stays
    // inside, so that edge alone decides the result.
    QVERIFY(!vantrel::graph_readout(mapping, points, {PLOT_480.left() - 1, 100}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {PLOT_480.right() + 1, 100}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {200, PLOT_480.top() - 1}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {200, PLOT_480.bottom() + 1}));

    // A quarter of the way across is the second sample; the cursor line sits on it.
    const auto readout = vantrel::graph_readout(mapping, points, {PLOT_480.left() + 100, 100});
    QVERIFY(readout);
    QCOMPARE(readout->index, std::size_t(1));
    // The line snaps to the sample instead of following the cursor: five samples make four equal
    // steps, so the second lies at width / 4.
    QCOMPARE(readout->x, PLOT_480.left() + PLOT_480.width() / 4);
    // Seconds appear because the five samples span only four minutes.
    QCOMPARE(readout->text, u"06-01 06:01:00 UTC · C2.0 · 2.000e-06"_s);
}

void TestGraphReadout::readout_box_stays_in_the_plot_data()
{
    QTest::addColumn<double>("cursor_x");
    QTest::addColumn<bool>("right_of_cursor");
    QTest::newRow("near the left edge") << PLOT_480.left() << true;
    QTest::newRow("middle") << 200.0 << true;
    // Only 10 px remain on the right for a box 170 px wide, so it has to turn to the left of the
    // cursor.
    QTest::newRow("near the right edge") << PLOT_480.right() - 10 << false;
}

void TestGraphReadout::readout_box_stays_in_the_plot()
{
    QFETCH(double, cursor_x);
    QFETCH(bool, right_of_cursor);
    const QRectF box = vantrel::graph_readout_box(PLOT_480, cursor_x, QSizeF(170, 12));
    QVERIFY(PLOT_480.contains(box));
    QCOMPARE(box.left() > cursor_x, right_of_cursor);
    // Together with the line before, this rules out a box lying across the cursor: it would fail
    // one of the two comparisons on either side.
    QCOMPARE(box.right() < cursor_x, !right_of_cursor);
}

// No GUI application is started, which works because the box's size is passed in and not measured
// from a font.
QTEST_GUILESS_MAIN(TestGraphReadout)
#include "tst_graphreadout.moc"
