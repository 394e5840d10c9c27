// The graph's second plot worked out without a display: where it goes, the
// proton axis and its S lines, the Kp bars and their colours, the read-out.

#include "ui/graph/spaceplot.h"

#include "tests/support/graphfixture.h"

#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace graph_fixture;
using vantrel::GraphMapping;
using vantrel::KpInterval;
using vantrel::SpacePlotData;
using vantrel::SpacePlotMapping;

namespace {

// Checks the geometry and the texts of the second plot by numbers alone, with no window and no
// painting. A test fills SpacePlotData with protons or Kp intervals, makes the time axis from six
// hours of X-ray points in the upper rectangle, and hands both to a SpacePlotMapping over the
// lower one. The mapping then gives the strokes, bars, lines and values that are compared. Protons
// lie on a logarithmic axis that can grow with the data, Kp on a fixed one from 0 to 9. The proton
// axis depends on the data given at construction, so changed data need a new mapping.
const QSize SIZE(480, 240);

// Six hours of X-ray minutes from START: the time axis the second plot shares.
std::vector<GraphPoint> six_hours()
{
    return minutes_from(START, 6 * 60);
}

QRectF space_rect()
{
    return *vantrel::graph_layout(SIZE, true).space;
}

// Makes the points directly, without proton_points(), so the values reach the mapping exactly as
// the test wrote them.
std::vector<GraphPoint> protons(const std::vector<std::pair<std::chrono::minutes, double>> &samples)
{
    std::vector<GraphPoint> points;
    for (const auto &[offset, pfu] : samples)
        points.push_back({START + offset, pfu});
    return points;
}

} // namespace

class TestSpacePlot final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_splits_the_plot_only_with_the_second();
    void empty_series_leave_the_axes_and_all_s_lines();
    void pfu_at_thresholds_data();
    void pfu_at_thresholds();
    void axis_grows_to_the_data();
    void proton_line_breaks_at_gaps_and_no_flux();
    void kp_bars_by_g_level_data();
    void kp_bars_by_g_level();
    void kp_bars_are_cut_to_the_time_axis();
    void estimate_stands_for_the_latest_interval();
    void readout_reads_both_values();
};

void TestSpacePlot::layout_splits_the_plot_only_with_the_second()
{
    const QRectF whole = vantrel::graph_plot_rect(SIZE);
    QCOMPARE(vantrel::graph_layout(SIZE, false).flux, whole);
    QVERIFY(!vantrel::graph_layout(SIZE, false).space);

    const vantrel::GraphLayout both = vantrel::graph_layout(SIZE, true);
    QVERIFY(both.space);
    // Same columns, so the time axis is one; the X-ray plot on top.
    QCOMPARE(both.flux.left(), whole.left());
    QCOMPARE(both.flux.width(), whole.width());
    QCOMPARE(both.space->left(), whole.left());
    QCOMPARE(both.space->width(), whole.width());
    QCOMPARE(both.flux.top(), whole.top());
    QCOMPARE(both.space->bottom(), whole.bottom());
    // The gap is taken out of the old plot's height: top and bottom stay where the single plot had
    // them.
    QCOMPARE(both.space->top() - both.flux.bottom(), vantrel::SPACE_PLOT_GAP);
    QVERIFY(both.space->height() < both.flux.height());
    QVERIFY(both.space->height() > 0.3 * whole.height());
}

void TestSpacePlot::empty_series_leave_the_axes_and_all_s_lines()
{
    const SpacePlotData data;
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    QVERIFY(space.kp_bars().empty());
    QVERIFY(space.proton_strokes().empty());
    // The decades are powers of ten. With no data the axis runs from 0.1 to 100000 pfu, six
    // decades, which is enough for all five S lines.
    QCOMPARE(space.decades().low, -1);
    QCOMPARE(space.decades().high, 5);
    const auto lines = space.scale_lines();
    QCOMPARE(lines.size(), std::size_t(5));
    QCOMPARE(lines.front().label, u"S1"_s);
    QCOMPARE(lines.back().label, u"S5"_s);
    // S5 lies on the top edge, its label under it, inside the plot.
    QCOMPARE(lines.back().y, space_rect().top());
    // y grows downwards, so a larger y is lower on the screen.
    QVERIFY(lines.back().label_at.y() > space_rect().top());
    // Without data there is no value at all, which is not the same as a value of zero.
    QVERIFY(!space.pfu_at(START));
    QVERIFY(!space.kp_at(START));
    QCOMPARE(vantrel::space_readout_text(std::nullopt, std::nullopt), QString());
}

void TestSpacePlot::pfu_at_thresholds_data()
{
    QTest::addColumn<double>("pfu");
    QTest::addColumn<QString>("line"); // the S line the value lies on
    QTest::addColumn<QString>("colour");
    QTest::newRow("S1 at 10") << 10.0 << u"S1"_s << u"#f6eb14"_s;
    QTest::newRow("S2 at 100") << 100.0 << u"S2"_s << u"#ffc800"_s;
    QTest::newRow("S3 at 1e3") << 1e3 << u"S3"_s << u"#ff9600"_s;
    QTest::newRow("S4 at 1e4") << 1e4 << u"S4"_s << u"#ff3131"_s;
    // 1e5 is the upper end of the smallest axis, so this sample lies on the plot's top edge.
    QTest::newRow("S5 at 1e5") << 1e5 << u"S5"_s << u"#ff00ff"_s;
}

void TestSpacePlot::pfu_at_thresholds()
{
    QFETCH(double, pfu);
    QFETCH(QString, line);
    QFETCH(QString, colour);
    SpacePlotData data;
    // The value under test is the middle one of three samples five minutes apart. They form a
    // single stroke, so it is point 1 of the first stroke.
    data.protons = protons({{60min, 0.3}, {65min, pfu}, {70min, 0.3}});
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    const auto lines = space.scale_lines();
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const auto &scale) { return scale.label == line; });
    // Has to come before found is dereferenced: a label that is not there gives the end iterator.
    QVERIFY(found != lines.end());
    QCOMPARE(QString::fromLatin1(found->color), colour);
    // The sample sits on its line, which lies a whole decade per level up the axis.
    QCOMPARE(space.proton_strokes().front()[1].y(), found->y);
    // Six decades, from 10^-1 to 10^5; the samples in the table do not widen the axis.
    const double decade = space_rect().height() / 6;
    // The axis starts at 10^-1, hence the + 1: 10 pfu lies 1 + 1 = 2 decades up, a third of the
    // height, and 1e5 all 6. The small tolerance allows for floating-point rounding.
    QVERIFY(qAbs(space_rect().bottom() - found->y - decade * (std::log10(pfu) + 1)) < 1e-9);
    // The value comes back as it was sent, not worked out again from its height in the plot.
    QCOMPARE(space.pfu_at(START + 65min), pfu);
    QCOMPARE(space.pfu_at(START + 66min), pfu); // nearest sample
}

void TestSpacePlot::axis_grows_to_the_data()
{
    SpacePlotData data;
    // One sample beyond each end of the smallest axis: log10(0.05) is about -1.3 and goes down to
    // -2, log10(2e5) is about 5.3 and goes up to 6.
    data.protons = protons({{0min, 0.05}, {5min, 2e5}});
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    QCOMPARE(space.decades().low, -2);
    QCOMPARE(space.decades().high, 6);
    // Now S5 is inside; the decade labels thin out on the short axis.
    QCOMPARE(space.scale_lines().back().y, space.y_of_pfu(1e5));
    QVERIFY(space.scale_lines().back().y > space_rect().top());
    const auto decades = space.decade_lines();
    // Lines at both ends count: -2 to 6 makes nine.
    QCOMPARE(decades.size(), std::size_t(9));
    QCOMPARE(decades.front().label, u"1e-02"_s);
    // A decade whose label is dropped keeps its line, with an empty text.
    QVERIFY(
        std::any_of(decades.begin(), decades.end(), [](const auto &line) { return line.label.isEmpty(); }));
    // Samples outside the time axis take no part.
    data.protons.front().time = START - 1h;
    // With 0.05 moved before the axis, 2e5 is the only sample left to count, so the lower end is
    // back at its usual -1.
    QCOMPARE(SpacePlotMapping(space_rect(), time_axis, data).decades().low, -1);
}

void TestSpacePlot::proton_line_breaks_at_gaps_and_no_flux()
{
    vantrel::ProtonSeries series;
    // Covers the ways a line can break: a zero, a NaN and a negative value, and the silence
    // between minutes 20 and 40.
    const std::vector<std::pair<int, double>> samples = {
        {0, 1.0}, {5, 2.0}, {10, 0.0}, {15, 3.0}, {20, 4.0}, {40, 5.0}, {45, std::nan("")}, {50, -1.0}};
    for (const auto &[minute, pfu] : samples)
        series.samples.push_back({START + std::chrono::minutes(minute), pfu});
    SpacePlotData data;
    data.protons = vantrel::proton_points(series);
    // A sample without flux is kept as NaN instead of being dropped, so the break stays at its own
    // time.
    QCOMPARE(data.protons.size(), samples.size());
    QVERIFY(std::isnan(data.protons[2].flux));
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    const auto strokes = space.proton_strokes();
    // 0-5, then 15-20, then 40 alone after a 20-minute silence.
    QCOMPARE(strokes.size(), std::size_t(3));
    QCOMPARE(strokes[0].size(), 2);
    QCOMPARE(strokes[1].size(), 2);
    // A sample with no neighbour to join still gets a stroke, of one point.
    QCOMPARE(strokes[2].size(), 1);
    QCOMPARE(strokes[1][0].x(), time_axis.x_of(START + 15min));
    // The nearest sample is the one without flux, so nothing is read; the values five minutes to
    // either side must not stand in for it.
    QVERIFY(!space.pfu_at(START + 10min));
    // Halfway between two samples the older one is read.
    QCOMPARE(space.pfu_at(START + 30min), 4.0);
    // The last flux is 80 minutes back by then, too old to be read as the present value.
    QVERIFY(!space.pfu_at(START + 2h));
}

void TestSpacePlot::kp_bars_by_g_level_data()
{
    QTest::addColumn<double>("kp");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("colour");
    // A Kp of 0 still makes a bar, only one without height, so a quiet interval differs from a
    // missing one.
    QTest::newRow("0: no height") << 0.0 << 0 << u"limegreen"_s;
    QTest::newRow("4.33: G0") << 4.33 << 0 << u"limegreen"_s;
    // The level changes between a third below and a third above a whole Kp: 4.33 still belongs to
    // 4, while 4.67 already counts as 5 and gives G1. In the same way 5.33 is G1 and 5.67 is G2.
    QTest::newRow("4.67: G1") << 4.67 << 1 << u"#f6eb14"_s;
    QTest::newRow("5.33: G1") << 5.33 << 1 << u"#f6eb14"_s;
    QTest::newRow("5.67: G2") << 5.67 << 2 << u"#ffc800"_s;
    QTest::newRow("6.67: G3") << 6.67 << 3 << u"#ff9600"_s;
    QTest::newRow("7.00: G3") << 7.0 << 3 << u"#ff9600"_s;
    QTest::newRow("8.33: G4") << 8.33 << 4 << u"#ff3131"_s;
    // The exception to that: 8.67 would round to 9, yet it stays G4. In this table the full 9.00
    // alone reaches G5.
    QTest::newRow("8.67: G4") << 8.67 << 4 << u"#ff3131"_s;
    QTest::newRow("9.00: G5, full height") << 9.0 << 5 << u"#ff00ff"_s;
}

void TestSpacePlot::kp_bars_by_g_level()
{
    QFETCH(double, kp);
    QFETCH(int, level);
    QFETCH(QString, colour);
    SpacePlotData data;
    data.kp = {{START, START + 3h, kp, false}};
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    const auto bars = space.kp_bars();
    QCOMPARE(bars.size(), std::size_t(1));
    QCOMPARE(bars[0].level, level);
    QCOMPARE(QString::fromLatin1(bars[0].color), colour);
    QCOMPARE(bars[0].box.bottom(), space_rect().bottom());
    // The axis ends at Kp 9, so 4.67 fills 4.67 / 9, about 0.52 of the height, and 9.00 all of it.
    QVERIFY(qAbs(bars[0].box.height() - kp / 9.0 * space_rect().height()) < 1e-9);
    // The first half of the six hours, a pixel clear of its neighbour.
    QCOMPARE(bars[0].box.left(), space_rect().left() + 1);
    QCOMPARE(bars[0].box.right(), time_axis.x_of(START + 3h) - 1);
    QCOMPARE(space.kp_at(START + 2h), kp);
    // An interval holds its start but not its end, so two neighbours never both answer for the
    // moment they share.
    QVERIFY(!space.kp_at(START + 3h));
}

void TestSpacePlot::kp_bars_are_cut_to_the_time_axis()
{
    SpacePlotData data;
    // The first interval ends before the axis begins and gives no bar. The second begins two hours
    // too early and the third ends an hour too late; both are cut at the edge. Kp 12 lies beyond
    // the axis.
    data.kp = {{START - 6h, START - 3h, 2.0, false},
               {START - 2h, START + 1h, 3.0, false},
               {START + 4h, START + 7h, 12.0, true}};
    const GraphMapping time_axis(vantrel::graph_layout(SIZE, true).flux, six_hours());
    const SpacePlotMapping space(space_rect(), time_axis, data);
    const auto bars = space.kp_bars();
    QCOMPARE(bars.size(), std::size_t(2));
    QVERIFY(bars[0].box.left() >= space_rect().left());
    QVERIFY(bars[1].box.right() <= space_rect().right());
    // Being cut does not lose the mark of an estimate.
    QVERIFY(bars[1].estimated);
    // A value beyond the axis stays inside the plot.
    QCOMPARE(bars[1].box.top(), space_rect().top());
}

void TestSpacePlot::estimate_stands_for_the_latest_interval()
{
    vantrel::KpSeries three_hour;
    three_hour.samples = {{START - 3h, 2.0, false}, {START, 2.33, false}};
    vantrel::KpMinuteSeries minute;
    // Both estimates lie in the interval that starts at START. The later one, 7.0, is to win over
    // 6.67 and also over the three-hour value 2.33.
    minute.samples = {{START + 80min, 6.67}, {START + 93min, 7.0}};
    const auto intervals = vantrel::kp_intervals(&three_hour, &minute);
    QCOMPARE(intervals.size(), std::size_t(2));
    // The outer brackets are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(intervals[0], (KpInterval{START - 3h, START, 2.0, false}));
    QCOMPARE(intervals[1], (KpInterval{START, START + 3h, 7.0, true}));

    // An estimate of the next interval adds one; an older one is passed over.
    minute.samples = {{START + 3h + 5min, 5.0}};
    // The estimate of 3 h 5 min is widened to the whole three-hour interval it falls in.
    QCOMPARE(vantrel::kp_intervals(&three_hour, &minute).back(),
             (KpInterval{START + 3h, START + 6h, 5.0, true}));
    QCOMPARE(vantrel::kp_intervals(&three_hour, &minute).size(), std::size_t(3));
    minute.samples = {{START - 1h, 8.0}};
    // One hour before START belongs to the interval before the latest, so the estimate is ignored,
    // although 8.0 is higher than both values there.
    QCOMPARE(vantrel::kp_intervals(&three_hour, &minute).size(), std::size_t(2));
    QCOMPARE(vantrel::kp_intervals(&three_hour, &minute).back().kp, 2.33);
    // Either alone, or neither.
    QCOMPARE(vantrel::kp_intervals(nullptr, &minute).size(), std::size_t(1));
    QCOMPARE(vantrel::kp_intervals(&three_hour, nullptr).size(), std::size_t(2));
    QVERIFY(vantrel::kp_intervals(nullptr, nullptr).empty());
}

void TestSpacePlot::readout_reads_both_values()
{
    // The text opens with the separator because it is added to the end of the X-ray read-out. 152
    // is written without decimals, 0.31 with two.
    QCOMPARE(vantrel::space_readout_text(152.0, 7.0), u" \u00b7 152 pfu \u00b7 Kp 7.00"_s);
    // A missing value takes its separator with it, so no empty place is left in the text.
    QCOMPARE(vantrel::space_readout_text(0.31, std::nullopt), u" \u00b7 0.31 pfu"_s);
    QCOMPARE(vantrel::space_readout_text(std::nullopt, 4.67), u" \u00b7 Kp 4.67"_s);
}

QTEST_GUILESS_MAIN(TestSpacePlot)
#include "tst_spaceplot.moc"
