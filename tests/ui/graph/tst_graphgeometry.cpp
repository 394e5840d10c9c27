/*
 * Checks the numbers and texts behind the flux graph without opening a window. A test usually
 * builds points counted from START, hands them with a plot rectangle and a scale to a
 * GraphMapping, and passes that mapping on to the function that derives lines, ticks, labels,
 * strokes or the cursor readout. The results are compared with values worked out by hand or with
 * the mapping's own positions. START and PLOT_480 are shared but constant, so no test depends on
 * another having run first.
 */
#include "ui/graph/graphaxes.h"
#include "ui/graph/graphmapping.h"
#include "ui/graph/graphmarks.h"
#include "ui/graph/graphreadout.h"
#include "ui/graph/graphstrokes.h"
#include "ui/graph/graphview.h"

#include "core/text/numbertext.h"

#include <QSet>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::GraphPoint;
using vantrel::UtcTime;

// These types appear as columns in the data tables. A cell is stored and fetched by its exact
// type, so addColumn and QFETCH have to name the same one.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

namespace {

// Expected texts further down are tied to this instant: the first time label 06:00 and the readout
// 06-01 06:01:00 one minute later. Another start means new expected labels.
const UtcTime START = *vantrel::parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));

// Points one minute apart with the given fluxes.
std::vector<GraphPoint> minute_points(const std::vector<double> &fluxes)
{
    std::vector<GraphPoint> points;
    for (std::size_t i = 0; i < fluxes.size(); ++i)
        points.push_back({START + std::chrono::minutes(i), fluxes[i]});
    return points;
}

vantrel::FluxSeries series_at(const std::vector<std::chrono::seconds> &offsets)
{
    vantrel::FluxSeries series;
    for (const auto offset : offsets) {
        vantrel::FluxSample sample;
        sample.time = START + offset;
        // The flux grows by 1e-12 for each second of offset, so samples at different offsets have
        // different fluxes: 8400 s gives 1.0084e-06. A test can tell by the flux which sample it
        // got back.
        sample.flux = 1e-06 + double(offset.count()) * 1e-12;
        series.push_back(sample);
    }
    return series;
}

// Spans x from 56 to 464 and y from 28 to 204. Since y grows downward, the bottom edge at 204 is
// the low end of the flux axis, and a higher flux means a smaller y.
const QRectF PLOT_480 = vantrel::graph_plot_rect(QSize(480, 240));

// `count` points `step` apart from START, every one at `flux` but for a
// single sample at `spike`.
std::vector<GraphPoint> quiet_with_spike(int count, std::size_t spike_at, double spike,
                                         std::chrono::seconds step = std::chrono::minutes(1),
                                         double flux = 1e-07)
{
    std::vector<GraphPoint> points;
    // An index of count or more in spike_at matches no point and leaves the line quiet throughout.
    for (int i = 0; i < count; ++i)
        points.push_back({START + i * step, std::size_t(i) == spike_at ? spike : flux});
    return points;
}

// Minute points from `start` for `minutes` minutes, both ends included.
std::vector<GraphPoint> minutes_from(UtcTime start, int minutes)
{
    std::vector<GraphPoint> points;
    // Counting up to and including minutes gives one point more than the number asked for: 360
    // makes 361 points and a span of exactly six hours. The flux stays the same, as the tests that
    // use these points look at the time axis.
    for (int i = 0; i <= minutes; ++i)
        points.push_back({start + std::chrono::minutes(i), 2e-06});
    return points;
}

} // namespace

// QTest calls these slots itself, and those with a _data partner once per row of its table. The
// class has no fields and no set-up slot: each test builds its own points and mapping.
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
    void flux_ticks_data();
    void flux_ticks();
    void time_label_format_data();
    void time_label_format();
    void line_colour_data();
    void line_colour();
    void title_data();
    void title();

    void log_decades_data();
    void log_decades();
    void log_zero_and_below_break_the_line();
    void class_letters_centred_in_their_bands();
    void no_class_letters_on_the_linear_scale();
    void radio_marks_under_their_levels_data();
    void radio_marks_under_their_levels();
    void no_radio_marks_on_the_linear_scale();
    void thresholds_on_the_log_scale();
    void span_cuts_data();
    void span_cuts();
    void span_texts_data();
    void span_texts();
    void time_ticks_data();
    void time_ticks();
    void time_ticks_never_crowd_data();
    void time_ticks_never_crowd();
    void crowded_columns_keep_a_one_minute_spike_data();
    void crowded_columns_keep_a_one_minute_spike();
    void sparse_points_are_drawn_as_they_are();
    void nearest_sample_data();
    void nearest_sample();
    void readout_text_data();
    void readout_text();
    void readout_only_inside_the_plot();
    void readout_box_stays_in_the_plot_data();
    void readout_box_stays_in_the_plot();
};

// Both rows follow from fixed margins of 56 px left, 28 top, 16 right and 36 bottom. For 420 x 220
// that leaves 420 - 72 = 348 by 220 - 64 = 156.
void TestGraphGeometry::plot_rect_follows_size_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRectF>("plot");
    QTest::newRow("initial size") << QSize(480, 240) << QRectF(56, 28, 408, 176);
    QTest::newRow("minimum size") << QSize(420, 220) << QRectF(56, 28, 348, 156);
}

void TestGraphGeometry::plot_rect_follows_size()
{
    QFETCH(QSize, window);
    QFETCH(QRectF, plot);
    const QRectF rect = vantrel::graph_plot_rect(window);
    QCOMPARE(rect, plot);
    // QRectF puts its right edge at left plus width, here 56 + 408 = 464, without the minus one of
    // the integer QRect.
    QCOMPARE(rect.right(), plot.left() + plot.width());
    QCOMPARE(rect.bottom(), plot.top() + plot.height());
}

void TestGraphGeometry::keeps_last_six_hours()
{
    // Newest at 30000 s: the cutoff is 8400 s, and a sample exactly there stays.
    const auto series = series_at({0s, 8399s, 8400s, 20000s, 30000s});
    // Without a span argument the cut is six hours, 21600 s, counted back from the newest sample
    // and not from the clock: 30000 - 21600 = 8400.
    const auto points = vantrel::graph_window_points(series);
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points.front().time, START + 8400s);
    QCOMPARE(points.front().flux, series[2].flux);
    QCOMPARE(points.back().time, START + 30000s);
}

// An empty series has no newest sample to count back from, so it has to be handled before the
// cutoff is worked out.
void TestGraphGeometry::empty_series_keeps_nothing()
{
    QVERIFY(vantrel::graph_window_points({}).empty());
}

// Padding is 12 % of the spread and a flat line opens by 10 % of its value each way: 2e-06 becomes
// 1.8e-06 to 2.2e-06. For 1e-08 to 1e-05 the pad of 1.1988e-06 would take the low end under 0,
// where it is held. Zero or negative data have ends of their own in the last two rows.
void TestGraphGeometry::flux_range_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06, 2e-06} << 1.8e-06 << 2.2e-06;
    QTest::newRow("1e-06 to 2e-06, pad 1.2e-07")
        << std::vector<double>{1e-06, 1.5e-06, 2e-06} << 8.8e-07 << 2.12e-06;
    QTest::newRow("low end clamped at 0") << std::vector<double>{1e-08, 1e-05} << 0.0 << 1.11988e-05;
    QTest::newRow("all zero: the A band") << std::vector<double>{0.0, 0.0} << 0.0 << 1e-07;
    QTest::newRow("below zero: up to the zero line")
        << std::vector<double>{-2e-07, -1e-07} << -2e-07 << 0.0;
}

// QCOMPARE on doubles allows a tiny relative error, enough for a sum such as 8.8e-07 but of no
// help next to zero: a row that expects 0.0 needs exactly 0.0. The last check rules out an axis
// without height.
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

// A threshold is expected when it lies between the ends of the axis, not when the data cross it.
// Fluxes from 1e-06 to 2e-06 never go below C, yet the axis starts at 5e-07, so the C line at
// 1e-06 is drawn.
void TestGraphGeometry::thresholds_strictly_inside_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06} << QStringList();
    QTest::newRow("1e-06 to 2e-06") << std::vector<double>{1e-06, 2e-06} << QStringList{u"C"_s};
    QTest::newRow("1e-08 to 1e-05") << std::vector<double>{1e-08, 1e-05} << QStringList{u"C"_s, u"M"_s};
    // The flat rule widens these exactly onto a threshold, which then stays undrawn.
    QTest::newRow("top edge on C") << std::vector<double>{1e-06 / 1.1, 1e-06 / 1.1} << QStringList();
    // 1e-05 / 0.9 is about 1.11e-05, and ten per cent less puts the bottom edge back on 1e-05, the
    // M threshold.
    QTest::newRow("bottom edge on M") << std::vector<double>{1e-05 / 0.9, 1e-05 / 0.9} << QStringList();
    // The axis starts at 0, because the pad of about 2.4e-03 is far larger than the lowest flux,
    // and ends above 2.2e-02. That leaves room for the lowest threshold, C at 1e-06, as well as
    // the highest, X50 at 5e-03.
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
        // On this linear scale the labels are expected in one column 18 px from the right edge,
        // each 3 px above its line, even where the lines of the last row lie close together.
        QCOMPARE(line.label_at, QPointF(PLOT_480.right() - 18, line.y - 3));
    }
    QCOMPARE(drawn, labels);
}

void TestGraphGeometry::c_line_height()
{
    const auto points = minute_points({1e-06, 2e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto lines = vantrel::graph_threshold_lines(mapping);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(QByteArray(lines[0].color), QByteArray("#ffeb3b"));
    // 8.8e-07 to 2.12e-06 rounded out to the ticks: 5e-07 to 2.5e-06.
    const double share = (PLOT_480.bottom() - lines[0].y) / PLOT_480.height();
    // The axis is 2e-06 high and C lies 5e-07 above its low end, hence a quarter of the height.
    // The margin of 0.0005 is less than a tenth of a pixel on 176 px.
    QVERIFY2(qAbs(share - 0.25) < 0.0005, qPrintable(QString::number(share)));
}

// Ties the corners of the data to the corners of the plot: first time and lowest axis value at the
// bottom left, last time and highest at the top right. Three minute points span 120 s, so the
// second one, at 60 s, falls on the centre.
void TestGraphGeometry::mapping_corners()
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

// A flat 2e-06 gets the ends 1.8e-06 and 2.2e-06, which are already ticks. Rounding outward moves
// neither, so the line stays at half height; moving just one end would push it off centre.
void TestGraphGeometry::flat_line_runs_through_middle()
{
    const auto points = minute_points({2e-06, 2e-06, 2e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QVERIFY(qAbs(mapping.y_of(2e-06) - PLOT_480.center().y()) < 1e-6);
}

// Two samples at the same instant have a span of 0, and placing a time on the axis would divide by
// it. The span is raised to 1 s instead: both points land on the left edge, and the label shows
// seconds because the span is under an hour.
void TestGraphGeometry::same_instant_gets_least_span()
{
    const std::vector<GraphPoint> points{{START, 1e-06}, {START, 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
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
    QCOMPARE(labels, (QStringList{u"0"_s, u"2e-06"_s, u"4e-06"_s, u"6e-06"_s, u"8e-06"_s, u"1.0e-05"_s,
                                  u"1.2e-05"_s}));
    QCOMPARE(grid.front().y, PLOT_480.bottom());
    QCOMPARE(grid.back().y, PLOT_480.top());
    // The seven lines run from 0 to 1.2e-05 in steps of 2e-06. Index 3 is the middle one, 6e-06,
    // and has to meet the centre of the plot.
    QCOMPARE(grid[3].y, PLOT_480.center().y());
    QCOMPARE(grid.back().value, 1.2e-05);
}

// To check a linear row by hand, pad its data as in flux_range_data and round both ends outward to
// a 1, 2 or 5 step that leaves four to eight ticks. For 3.0e-07 to 3.1e-07 the padded ends are
// 2.988e-07 and 3.112e-07, and steps of 1e-08 widen them to 2.9e-07 and 3.2e-07.
void TestGraphGeometry::flux_ticks_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<vantrel::GraphScale>("scale");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QStringList>("labels"); // bottom first
    const auto linear = vantrel::GraphScale::Linear;
    const auto log = vantrel::GraphScale::Logarithmic;
    // Two digits read best and fit the margin: a coarser step that still
    // gives four ticks wins over the finest one ("2.95e-07" to "3.15e-07").
    QTest::newRow("3.0e-07 to 3.1e-07")
        << std::vector<double>{3.0e-07, 3.05e-07, 3.1e-07} << linear << QSize(480, 240)
        << QStringList{u"2.9e-07"_s, u"3.0e-07"_s, u"3.1e-07"_s, u"3.2e-07"_s};
    // The plot is now 1016 px tall and has room for many more lines, but the expected labels do
    // not change: more height alone brings no finer step.
    QTest::newRow("3.0e-07 to 3.1e-07 at 1080p")
        << std::vector<double>{3.0e-07, 3.1e-07} << linear << QSize(1920, 1080)
        << QStringList{u"2.9e-07"_s, u"3.0e-07"_s, u"3.1e-07"_s, u"3.2e-07"_s};
    // Steps of 1e-08 would leave three ticks, one too few, and 5e-10 would need a fourth digit, as
    // in 2.995e-07. Steps of 1e-09 give five ticks with three digits.
    QTest::newRow("3.00e-07 to 3.02e-07: three digits, never four")
        << std::vector<double>{3.0e-07, 3.02e-07} << linear << QSize(480, 240)
        << QStringList{u"2.99e-07"_s, u"3.00e-07"_s, u"3.01e-07"_s, u"3.02e-07"_s, u"3.03e-07"_s};
    QTest::newRow("1e-06 to 9e-06") << std::vector<double>{1e-06, 9e-06} << linear << QSize(480, 240)
                                    << QStringList{u"0"_s,     u"2e-06"_s, u"4e-06"_s,
                                                   u"6e-06"_s, u"8e-06"_s, u"1.0e-05"_s};
    QTest::newRow("2e-05 to 8e-05") << std::vector<double>{2e-05, 8e-05} << linear << QSize(480, 240)
                                    << QStringList{u"0"_s,     u"2e-05"_s, u"4e-05"_s,
                                                   u"6e-05"_s, u"8e-05"_s, u"1.0e-04"_s};
    QTest::newRow("1e-04 to 2.5e-03") << std::vector<double>{1e-04, 2.5e-03} << linear << QSize(480, 240)
                                      << QStringList{u"0"_s,       u"5e-04"_s,   u"1.0e-03"_s, u"1.5e-03"_s,
                                                     u"2.0e-03"_s, u"2.5e-03"_s, u"3.0e-03"_s};
    // Seven ticks on a plot 156 px tall would be 26 px apart, against about 29 px at 176 px in the
    // row above. The expected step doubles to 1e-03.
    QTest::newRow("1e-04 to 2.5e-03 at the smallest size")
        << std::vector<double>{1e-04, 2.5e-03} << linear << QSize(420, 220)
        << QStringList{u"0"_s, u"1e-03"_s, u"2e-03"_s, u"3e-03"_s};
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06} << linear << QSize(480, 240)
                                   << QStringList{u"1.8e-06"_s, u"1.9e-06"_s, u"2.0e-06"_s, u"2.1e-06"_s,
                                                  u"2.2e-06"_s};
    // The padded ends 1.76e-07 and 4.24e-07 are rounded out to multiples of 5e-08, which gives
    // seven ticks from 1.5e-07 to 4.5e-07.
    QTest::newRow("B2 to B4, 2.5e-07 needs its digit")
        << std::vector<double>{2e-07, 4e-07} << linear << QSize(480, 240)
        << QStringList{u"1.5e-07"_s, u"2.0e-07"_s, u"2.5e-07"_s, u"3.0e-07"_s,
                       u"3.5e-07"_s, u"4.0e-07"_s, u"4.5e-07"_s};
    QTest::newRow("log, quiet sun") << std::vector<double>{3e-08, 2e-07} << log << QSize(480, 240)
                                    << QStringList{u"1e-09"_s, u"1e-08"_s, u"1e-07"_s, u"1e-06"_s,
                                                   u"1e-05"_s, u"1e-04"_s, u"1e-03"_s, u"1e-02"_s};
    QTest::newRow("log, from 5e-10 to X20")
        << std::vector<double>{5e-10, 2e-03} << log << QSize(1920, 1080)
        << QStringList{u"1e-10"_s, u"1e-09"_s, u"1e-08"_s, u"1e-07"_s, u"1e-06"_s,
                       u"1e-05"_s, u"1e-04"_s, u"1e-03"_s, u"1e-02"_s};
}

// Compares the labels first, then checks each line in three ways: its text reads back as its
// value, its value is a whole multiple of the step, and its position lies in the plot. Decade
// lines skip the checks on the step, since their values grow tenfold and not by equal amounts.
void TestGraphGeometry::flux_ticks()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(vantrel::GraphScale, scale);
    QFETCH(QSize, window);
    QFETCH(QStringList, labels);
    const QRectF plot = vantrel::graph_plot_rect(window);
    const auto points = minute_points(fluxes);
    const vantrel::GraphMapping mapping(plot, points, scale);
    const auto lines = scale == vantrel::GraphScale::Linear ? vantrel::graph_grid_lines(mapping)
                                                            : vantrel::graph_decade_lines(mapping);
    QStringList drawn;
    for (const auto &line : lines)
        drawn << line.label;
    QCOMPARE(drawn, labels);
    // A set drops duplicates, so equal sizes mean that no two ticks were rounded to the same text.
    QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size());
    if (scale == vantrel::GraphScale::Linear) {
        QVERIFY2(lines.size() >= 4 && lines.size() <= 8, qPrintable(drawn.join(u' ')));
        // No two closer than a label's height.
        QVERIFY((plot.height() / double(lines.size() - 1)) >= 16);
    }

    // Evenly spaced multiples of a 1, 2 or 5 step, the edges of the axis the
    // first and last of them, each label read back as its value.
    const double step = scale == vantrel::GraphScale::Linear ? lines[1].value - lines[0].value : 0.0;
    // Dividing by the power of ten below the step leaves its leading digit: 5e-07 / 1e-07 = 5. The
    // 1e-9 keeps a step that is itself a power of ten from being floored one decade too low, which
    // would leave 10. The logarithmic scale has a step of 0 here and never uses the result.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    if (scale == vantrel::GraphScale::Linear)
        QVERIFY2(qAbs(mantissa - 1) < 1e-9 || qAbs(mantissa - 2) < 1e-9 || qAbs(mantissa - 5) < 1e-9,
                 qPrintable(QString::number(step)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto &line = lines[i];
        const auto read = vantrel::parse_number(line.label);
        // The optional is tested before it is read, so a label that does not parse fails here. For
        // a tick at 0 the relative margin is 0 as well, and the text has to read back as exactly
        // 0.
        QVERIFY2(read && qAbs(*read - line.value) <= 1e-12 * qAbs(line.value), qPrintable(line.label));
        if (scale == vantrel::GraphScale::Linear) {
            const double multiple = line.value / step;
            // Multiples count from 0 and not from the lowest flux: 1.8e-06 with a step of 1e-07 is
            // multiple 18. The margin absorbs the rounding of the division.
            QVERIFY2(qAbs(multiple - std::round(multiple)) < 1e-6, qPrintable(line.label));
            if (i > 0)
                QVERIFY(qAbs(line.value - lines[i - 1].value - step) < 1e-9 * step);
        }
        QVERIFY(line.value >= mapping.range().low && line.value <= mapping.range().high);
        QVERIFY(line.y >= plot.top() - 1e-9 && line.y <= plot.bottom() + 1e-9);
    }
    QCOMPARE(lines.front().y, plot.bottom());
    QVERIFY(qAbs(lines.back().y - plot.top()) < 1e-9);
    // The data stay inside the rounded-out axis.
    for (const double flux : fluxes)
        QVERIFY(mapping.range().low <= flux && flux <= mapping.range().high);
}

// The rows sit on both sides of 3600 s, where the seconds disappear from the labels. The last one
// ends at 02:00:05 on the following day and is still expected as plain 02:00, without seconds or
// date.
void TestGraphGeometry::time_label_format_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("3600 s: minutes") << 3600 << u"06:00"_s << u"07:00"_s;
    QTest::newRow("3599 s: seconds") << 3599 << u"06:00:00"_s << u"06:59:59"_s;
    QTest::newRow("six hours past midnight") << 21600 << u"06:00"_s << u"12:00"_s;
    QTest::newRow("across midnight") << 20 * 3600 + 5 << u"06:00"_s << u"02:00"_s;
}

void TestGraphGeometry::time_label_format()
{
    QFETCH(int, span);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const std::vector<GraphPoint> points{{START, 1e-06}, {START + std::chrono::seconds(span), 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // Both ends get the span of the whole axis as the second argument. The span decides the form,
    // so the two labels match whatever their own times are.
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
    QTest::newRow("X4.9") << u"X4.9"_s << QByteArray("#ff3131");
    QTest::newRow("X5.0") << u"X5.0"_s << QByteArray("#66FF33");
    QTest::newRow("X12.3") << u"X12.3"_s << QByteArray("#66FF33");
    QTest::newRow("X50.0") << u"X50.0"_s << QByteArray("#ff00ff");
    // A class text is read in either case.
    QTest::newRow("lower-case c is a C") << u"c1.0"_s << QByteArray("#ffeb3b");
}

void TestGraphGeometry::line_colour()
{
    QFETCH(QString, flare_class);
    QFETCH(QByteArray, colour);
    QCOMPARE(QByteArray(vantrel::flux_line_color(flare_class)), colour);
}

// The Rise part depends on whether a rate exists, not on its size: an empty optional leaves it
// out, while 0.0 is written as +0.00e+00/s. Testing the rate for non-zero would lose the second
// row.
void TestGraphGeometry::title_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<std::optional<double>>("rate");
    QTest::addColumn<QString>("title");
    QTest::newRow("no data yet") << u"-"_s << std::optional<double>() << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class -"_s;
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

// The axis runs from 1e-09 to 1e-02 for ordinary data and gains whole decades at either end as
// needed: 2e-02 takes it to 1e-01, and 0.3 to 1e+00.
void TestGraphGeometry::log_decades_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("bottom_label");
    QTest::addColumn<QString>("top_label");
    QTest::newRow("quiet sun: 1e-09 to 1e-02")
        << std::vector<double>{3e-08, 2e-07} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
    // The logarithm of 1e-02 is exactly -2 on paper. If rounding put it a hair above, rounding up
    // would add a decade that no data need.
    QTest::newRow("exactly 1e-02 stays")
        << std::vector<double>{1e-07, 1e-02} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
    QTest::newRow("beyond 1e-02 adds a decade")
        << std::vector<double>{1e-07, 2e-02} << -9 << -1 << u"1e-09"_s << u"1e-01"_s;
    QTest::newRow("beyond 1e-01 adds two")
        << std::vector<double>{1e-07, 0.3} << -9 << 0 << u"1e-09"_s << u"1e+00"_s;
    QTest::newRow("below 1e-09 adds one below")
        << std::vector<double>{5e-10, 1e-06} << -10 << -2 << u"1e-10"_s << u"1e-02"_s;
    // Zero and negative fluxes have no logarithm, so they take no part in finding the lowest
    // decade.
    QTest::newRow("zero and below leave it alone")
        << std::vector<double>{0.0, -1e-03, 1e-06} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
}

void TestGraphGeometry::log_decades()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, bottom_label);
    QFETCH(QString, top_label);
    const auto points = minute_points(fluxes);
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    QCOMPARE(mapping.decades().low, low);
    QCOMPARE(mapping.decades().high, high);

    // One grid line per decade, evenly spaced from the bottom edge to the top edge.
    const auto lines = vantrel::graph_decade_lines(mapping);
    // There is one line more than there are gaps: -9 to -2 makes eight lines and seven gaps of 176
    // / 7, about 25.1 px each.
    QCOMPARE(int(lines.size()), high - low + 1);
    const double step = PLOT_480.height() / (high - low);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int exponent = low + int(i);
        QCOMPARE(lines[i].value, vantrel::graph_decade_flux(exponent));
        QVERIFY2(qAbs(lines[i].y - (PLOT_480.bottom() - double(i) * step)) < 1e-9, qPrintable(lines[i].label));
    }
    QCOMPARE(lines.front().label, bottom_label);
    QCOMPARE(lines.back().label, top_label);
    QCOMPARE(lines.front().y, PLOT_480.bottom());
    QVERIFY(qAbs(lines.back().y - PLOT_480.top()) < 1e-9);
    // Between decades the axis is logarithmic: 3.162e-07 sits half a decade above 1e-07.
    QVERIFY(qAbs(mapping.y_of(std::sqrt(1e-07 * 1e-06)) - (mapping.y_of(1e-07) - step / 2)) < 1e-6);
}

// A logarithmic axis has no place for 0 or less, so such a sample ends the current stroke and the
// next positive one starts another. The eight points split into indexes 0 and 1, then 3 alone,
// then 5 and 6.
void TestGraphGeometry::log_zero_and_below_break_the_line()
{
    const auto points = minute_points({1e-06, 2e-06, 0.0, 3e-06, -1e-07, 4e-06, 5e-06, 0.0});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    QVERIFY(!mapping.shows(0.0));
    QVERIFY(!mapping.shows(-1e-07));
    QVERIFY(!mapping.shows(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!mapping.shows(std::numeric_limits<double>::infinity()));
    // The result is not a number, rather than some position at the edge. Code that maps a flux
    // without asking shows() first would carry that value into its points.
    QVERIFY(std::isnan(mapping.y_of(0.0)));

    const auto runs = vantrel::graph_line_strokes(mapping, points);
    // The zero at the end of the data closes the third stroke and must not leave an empty fourth
    // one behind.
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
    // Zero and -1e-07 have their place on a linear axis, so the same eight points stay joined in
    // one stroke.
    const auto linear_runs = vantrel::graph_line_strokes(linear, points);
    QCOMPARE(linear_runs.size(), std::size_t(1));
    QCOMPARE(linear_runs.front().size(), int(points.size()));
}

// The letters belong to decades and not to the data: fluxes of 1e-07 and 2e-07 lie in band B, yet
// five bands are expected. Band X is counted as the single decade from 1e-04 to 1e-03, although
// the axis goes on to 1e-02.
void TestGraphGeometry::class_letters_centred_in_their_bands()
{
    const auto points = minute_points({1e-07, 2e-07});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    const auto bands = vantrel::graph_class_bands(mapping);
    QCOMPARE(bands.size(), std::size_t(5));
    const QStringList letters{u"A"_s, u"B"_s, u"C"_s, u"M"_s, u"X"_s};
    const QList<QByteArray> colours{"#00e5ff", "#00e5ff", "#ffeb3b", "#ff9800", "#ff3131"};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto &band = bands[i];
        QCOMPARE(band.letter, letters[qsizetype(i)]);
        QCOMPARE(QByteArray(band.color), colours[qsizetype(i)]);
        // A's band is 1e-08..1e-07, each letter one decade above the one before.
        const int lower = -8 + int(i);
        // Averages the two edges in pixels and not in flux. On this scale the pixel middle of a
        // decade is about 3.16 times its lower flux, while the mean of the two fluxes would sit
        // well above it.
        const double middle = (mapping.y_of(vantrel::graph_decade_flux(lower))
                               + mapping.y_of(vantrel::graph_decade_flux(lower + 1))) / 2;
        QVERIFY(qAbs(band.box.center().y() - middle) < 1e-6);
        // In the right margin, clear of the plot and inside the window.
        QVERIFY(band.box.left() > PLOT_480.right() + 4);
        // The plot ends at 464 and the window at 480, so together with the check above the box has
        // to fit between x = 468 and x = 480.
        QVERIFY(band.box.right() <= 480);
    }
}

// R2 and R3, like R4 and R5, are a factor of two apart, 0.301 of a decade. With seven decades on
// 420 px that is about 18 px, and on 176 px about 7.6 px, too little for marks one above the
// other.
void TestGraphGeometry::radio_marks_under_their_levels_data()
{
    QTest::addColumn<QRectF>("plot");
    QTest::addColumn<bool>("crowded");

    QTest::newRow("roomy, 420 px tall") << QRectF(56, 28, 420, 420) << false;
    QTest::newRow("the window's default height") << QRectF(56, 28, 420, 176) << true;
}

void TestGraphGeometry::radio_marks_under_their_levels()
{
    QFETCH(QRectF, plot);
    QFETCH(bool, crowded);

    const auto points = minute_points({1e-07, 2e-07});
    const vantrel::GraphMapping mapping(plot, points, vantrel::GraphScale::Logarithmic);
    const auto marks = vantrel::graph_radio_marks(mapping);
    const QStringList labels{u"R1"_s, u"R2"_s, u"R3"_s, u"R4"_s, u"R5"_s};
    const QList<double> fluxes{1e-05, 5e-05, 1e-04, 1e-03, 2e-03};
    const QList<QByteArray> colours{"#f6eb14", "#ffc800", "#ff9600", "#ff3131", "#ff00ff"};
    QCOMPARE(marks.size(), std::size_t(5));
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto &mark = marks[i];
        QCOMPARE(mark.label, labels[qsizetype(i)]);
        QCOMPARE(QByteArray(mark.color), colours[qsizetype(i)]);
        // Just under the level's flux, inside the plot near its left edge.
        const double y = mapping.y_of(fluxes[qsizetype(i)]);
        // A box that hangs less than 2 px below its level keeps that height even when the marks
        // crowd. Room has to come from moving sideways, which the next check limits to the 80 px
        // beside the left edge.
        QVERIFY(mark.box.top() > y && mark.box.top() < y + 2);
        QVERIFY(mark.box.left() > plot.left() && mark.box.right() < plot.left() + 80);
        // No mark covers another.
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!mark.box.intersects(marks[j].box), qPrintable(labels[qsizetype(i)]));
    }
    // R1 never needs to step: it is the first.
    const bool stepped = std::any_of(marks.begin(), marks.end(),
                                     [&](const auto &mark) { return mark.box.left() > marks.front().box.left(); });
    // Asks whether some mark stands further right than the first one. That must be so on the low
    // plot and must not be so on the tall one, where there is no reason to move.
    QCOMPARE(stepped, crowded);
}

// A mapping made without a scale is linear, and there the marks are left out altogether rather
// than placed at their fluxes.
void TestGraphGeometry::no_radio_marks_on_the_linear_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    QVERIFY(vantrel::graph_radio_marks(vantrel::GraphMapping(PLOT_480, points)).empty());
}

void TestGraphGeometry::no_class_letters_on_the_linear_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    QVERIFY(vantrel::graph_class_bands(vantrel::GraphMapping(PLOT_480, points)).empty());
}

// The axis covers 1e-09 to 1e-02 whatever the data, so the six thresholds are drawn although the
// highest flux is just 2e-07. On the linear scale such data would show none of them.
void TestGraphGeometry::thresholds_on_the_log_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    QStringList drawn;
    QStringList stepped_left;
    for (const auto &line : vantrel::graph_threshold_lines(mapping)) {
        drawn << line.label;
        QCOMPARE(line.y, mapping.y_of(line.flux));
        QCOMPARE(line.label_at.y(), line.y - 3);
        // Labels normally start 18 px from the right edge; one that starts further left has been
        // moved. Its height above the line was checked just before, so it may move sideways and
        // not upward.
        if (line.label_at.x() < PLOT_480.right() - 18)
            stepped_left << line.label;
    }
    QCOMPARE(drawn, (QStringList{u"C"_s, u"M"_s, u"X"_s, u"X5"_s, u"X10"_s, u"X50"_s}));
    // X10 sits 7.5 px above X5 at this size: its label steps aside rather than overlap.
    QCOMPARE(stepped_left, QStringList{u"X10"_s});

    // With room enough every label keeps its place.
    const QRectF large = vantrel::graph_plot_rect(QSize(1920, 1080));
    // The plot is now 1016 px tall, about 145 px for a decade, which puts X5 and X10 some 44 px
    // apart.
    const vantrel::GraphMapping roomy(large, points, vantrel::GraphScale::Logarithmic);
    for (const auto &line : vantrel::graph_threshold_lines(roomy))
        QCOMPARE(line.label_at.x(), large.right() - 18);
}

// The extra one in each count is the sample at the cutoff itself: six hours of minutes are 360
// steps but 361 samples.
void TestGraphGeometry::span_cuts_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<std::size_t>("kept");
    // Seventy-three hours of minutes: each cut keeps the sample exactly its span old.
    QTest::newRow("6 hours") << 6 << std::size_t(6 * 60 + 1);
    QTest::newRow("24 hours") << 24 << std::size_t(24 * 60 + 1);
    QTest::newRow("3 days") << 72 << std::size_t(72 * 60 + 1);
}

void TestGraphGeometry::span_cuts()
{
    QFETCH(int, hours);
    QFETCH(std::size_t, kept);
    vantrel::FluxSeries series;
    // The series is an hour longer than the longest cut, so the three-day row also has samples to
    // drop: 4381 go in and 4321 stay.
    for (int i = 0; i <= 73 * 60; ++i)
        series.push_back({START + std::chrono::minutes(i), 1e-06, {}, {}});
    const UtcTime newest = series.back().time;

    const auto cut = vantrel::graph_window_points(series, hours * 3600);
    QCOMPARE(cut.size(), kept);
    QCOMPARE(cut.front().time, newest - std::chrono::hours(hours));
    QCOMPARE(cut.back().time, newest);
    // Cutting the three days already kept gives the same points.
    const auto three_days = vantrel::graph_window_points(series, vantrel::GRAPH_LONGEST_SPAN_SECONDS);
    // The shorter spans are cut from points already reduced to three days. This has to equal the
    // cut made from the full series, or switching spans would change which samples are shown.
    QCOMPARE(vantrel::graph_span_points(three_days, hours * 3600), cut);
}

// These functions take hours, while the cutting functions above take seconds. The 72-hour span is
// worded as 3 days, but 24 hours is not turned into a day.
void TestGraphGeometry::span_texts_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("window_title");
    QTest::addColumn<QString>("action");
    QTest::newRow("6") << 6 << u"GOES Flux - last 6 hours"_s << u"Last 6 hours"_s;
    QTest::newRow("24") << 24 << u"GOES Flux - last 24 hours"_s << u"Last 24 hours"_s;
    QTest::newRow("72") << 72 << u"GOES Flux - last 3 days"_s << u"Last 3 days"_s;
}

void TestGraphGeometry::span_texts()
{
    QFETCH(int, hours);
    QFETCH(QString, window_title);
    QFETCH(QString, action);
    QCOMPARE(vantrel::graph_window_title(hours), window_title);
    QCOMPARE(vantrel::graph_span_action_text(hours), action);
}

// Ticks are counted from midnight UTC in steps that grow with the span: 1 hour for six hours, 3
// for a day and 12 for three days. At midnight the label is the date of the day that begins, so
// 2026-12-31 is followed by 01-01.
void TestGraphGeometry::time_ticks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("step_hours");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("6 h across midnight: every hour")
        << u"2026-12-15T21:27:00Z"_s << 360 << 1
        << QStringList{u"22:00"_s, u"23:00"_s, u"12-16"_s, u"01:00"_s, u"02:00"_s, u"03:00"_s};
    // Seven ticks for six hours, as a tick exactly on the first or last sample is kept.
    QTest::newRow("6 h within a day, both ends on the hour")
        << u"2012-06-07T06:00:00Z"_s << 360 << 1
        << QStringList{u"06:00"_s, u"07:00"_s, u"08:00"_s, u"09:00"_s, u"10:00"_s, u"11:00"_s, u"12:00"_s};
    QTest::newRow("6 h into the new year")
        << u"2026-12-31T21:27:00Z"_s << 360 << 1
        << QStringList{u"22:00"_s, u"23:00"_s, u"01-01"_s, u"01:00"_s, u"02:00"_s, u"03:00"_s};
    QTest::newRow("24 h across midnight: every 3 hours")
        << u"2026-12-15T03:27:00Z"_s << 1440 << 3
        << QStringList{u"06:00"_s, u"09:00"_s, u"12:00"_s, u"15:00"_s,
                       u"18:00"_s, u"21:00"_s, u"12-16"_s, u"03:00"_s};
    QTest::newRow("3 days across the month: every 12 hours")
        << u"2026-11-29T03:27:00Z"_s << 4320 << 12
        << QStringList{u"12:00"_s, u"11-30"_s, u"12:00"_s, u"12-01"_s, u"12:00"_s, u"12-02"_s};
    QTest::newRow("3 days from midnight to midnight")
        << u"2026-12-13T00:00:00Z"_s << 4320 << 12
        << QStringList{u"12-13"_s, u"12:00"_s, u"12-14"_s, u"12:00"_s, u"12-15"_s, u"12:00"_s, u"12-16"_s};
}

void TestGraphGeometry::time_ticks()
{
    QFETCH(QString, start);
    QFETCH(int, minutes);
    QFETCH(int, step_hours);
    QFETCH(QStringList, labels);
    const auto points = minutes_from(*vantrel::parse_time_tag(start), minutes);
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto ticks = vantrel::graph_time_ticks(mapping);
    QStringList drawn;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto &tick = ticks[i];
        drawn << tick.label;
        // At whole UTC hours of the step, in the plot, where the data's time maps.
        const auto since_midnight = tick.time - std::chrono::floor<std::chrono::days>(tick.time);
        // A step of three hours allows 06:00 and 09:00. Ticks counted from a start at 03:27 would
        // leave a remainder of 27 minutes.
        QCOMPARE(since_midnight % std::chrono::hours(step_hours), std::chrono::microseconds(0));
        QVERIFY(tick.time >= mapping.t0() && tick.time <= mapping.t1());
        QCOMPARE(tick.x, mapping.x_of(tick.time));
        QCOMPARE(tick.midnight, since_midnight == std::chrono::microseconds(0));
        if (i > 0)
            QCOMPARE(tick.time - ticks[i - 1].time, std::chrono::hours(step_hours));
        // The label is centred under its tick and stays inside the window.
        const QRectF box = vantrel::graph_time_label_box(PLOT_480, tick.x, 40, 480);
        QVERIFY(box.left() >= 0 && box.right() <= 480);
        QCOMPARE(box.top(), PLOT_480.bottom() + 4);
        // The label is taken as 40 px wide in a 480 px window. In the row from midnight to
        // midnight the last tick is at x = 464, where a centred box would end at 484; it has to
        // move inward, so centring is not asked of it.
        if (tick.x - 20 >= 0 && tick.x + 20 <= 480)
            QCOMPARE(box.center().x(), tick.x);
    }
    QCOMPARE(drawn, labels);
}

// A width of 0 keeps the default plot. There, five-minute ticks over 59 minutes would be about 35
// px apart; hourly ticks over six hours on a 200 px plot would be about 33 px apart.
void TestGraphGeometry::time_ticks_never_crowd_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("plot_width");
    // An hour of data (a replay's first hour) would tick every 5 minutes:
    // twelve labels in 410 px run into each other.
    QTest::newRow("an hour in the default window") << 59 << 0;
    QTest::newRow("an hour, narrow") << 59 << 200;
    QTest::newRow("6 h, narrow") << 360 << 200;
    QTest::newRow("3 days, narrow") << 4320 << 250;
}

void TestGraphGeometry::time_ticks_never_crowd()
{
    QFETCH(int, minutes);
    QFETCH(int, plot_width);
    QRectF plot = PLOT_480;
    // setWidth moves the right edge and leaves the left one in place, so the same span of time is
    // squeezed into fewer pixels.
    if (plot_width > 0)
        plot.setWidth(plot_width);
    const auto points = minutes_from(*vantrel::parse_time_tag(u"2026-01-01T00:00:00Z"_s), minutes);
    const vantrel::GraphMapping mapping(plot, points);
    const auto ticks = vantrel::graph_time_ticks(mapping);
    // Guards the loop below, which would pass without comparing anything if there were fewer than
    // two ticks.
    QVERIFY(ticks.size() >= 2);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        QVERIFY2(ticks[i].x - ticks[i - 1].x >= vantrel::GRAPH_MIN_TIME_TICK_SPACING,
                 qPrintable(ticks[i - 1].label + u" "_s + ticks[i].label));
}

// The tables crowd the line by different amounts: 4321 samples on 408 px are about 10.6 per pixel
// column, and 8642 samples on 1848 px about 4.7.
void TestGraphGeometry::crowded_columns_keep_a_one_minute_spike_data()
{
    QTest::addColumn<vantrel::GraphScale>("scale");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("step"); // seconds between samples
    QTest::newRow("minutes, linear, 480 x 240") << vantrel::GraphScale::Linear << QSize(480, 240) << 60;
    QTest::newRow("minutes, log, 480 x 240") << vantrel::GraphScale::Logarithmic << QSize(480, 240) << 60;
    QTest::newRow("30 s, log, 1920 x 1080") << vantrel::GraphScale::Logarithmic << QSize(1920, 1080) << 30;
}

void TestGraphGeometry::crowded_columns_keep_a_one_minute_spike()
{
    QFETCH(vantrel::GraphScale, scale);
    QFETCH(QSize, window);
    QFETCH(int, step);
    // Three days at B1.0, a sample every `step` seconds, with one sample at
    // M5.0 and one at A1.0.
    auto points = quiet_with_spike(4321 * 60 / step, 2000, 5e-05, std::chrono::seconds(step));
    // One sample sticks out downward as well as upward, so thinning that kept just the highest
    // point of each column would fail on this one.
    points[3001].flux = 1e-08;
    const QRectF plot = vantrel::graph_plot_rect(window);
    const vantrel::GraphMapping mapping(plot, points, scale);
    const auto strokes = vantrel::graph_line_strokes(mapping, points);

    // One unbroken line: a long one comes in pieces that share their joining point.
    QPolygonF line = strokes.front();
    for (std::size_t i = 1; i < strokes.size(); ++i) {
        // A later piece begins with the last point of the piece before it, hence one point more
        // than GRAPH_STROKE_POINTS. Without that shared point there would be a gap between two
        // pieces.
        QVERIFY(strokes[i].size() <= vantrel::GRAPH_STROKE_POINTS + 1);
        QCOMPARE(strokes[i].front(), strokes[i - 1].back());
        // Leaves out the shared point, so that the rejoined line has each joint once and its size
        // can be held against the limits below.
        line += strokes[i].mid(1);
    }
    // Compares two yes-or-no answers: a line longer than GRAPH_WHOLE_STROKE_POINTS must come in
    // pieces, and a shorter one or one of exactly that length must not.
    QCOMPARE(strokes.size() > 1, line.size() > vantrel::GRAPH_WHOLE_STROKE_POINTS);

    // At most two points per pixel column besides the line's ends, in time order.
    const int columns = int(plot.width()) + 1;
    // Two points suffice for the lowest and highest sample of a column. On 408 px that allows 2 *
    // 409 + 2 = 820 points for 4321 samples.
    QVERIFY2(line.size() <= 2 * columns + 2, qPrintable(QString::number(line.size())));
    // Equal x values are allowed, since two points may share a column, but the line must not run
    // backwards in time.
    for (qsizetype i = 1; i < line.size(); ++i)
        QVERIFY(line[i].x() >= line[i - 1].x());
    // The spike's peak and the dip's floor are both still drawn, at their own places.
    QVERIFY(line.contains(mapping.map(points[2000].time, 5e-05)));
    // Looks for the exact mapped position of the sample, so an average over the column or a point
    // moved to the column's middle would not count.
    QVERIFY(line.contains(mapping.map(points[3001].time, 1e-08)));
    QCOMPARE(line.front(), mapping.map(points.front().time, points.front().flux));
    QCOMPARE(line.back(), mapping.map(points.back().time, points.back().flux));
}

void TestGraphGeometry::sparse_points_are_drawn_as_they_are()
{
    // Six hours of 30 s samples on the smallest plot: not crowded, so the
    // line runs through every sample in one stroke, as it always has.
    const auto points = quiet_with_spike(721, 100, 3e-06, std::chrono::seconds(30));
    // 720 steps of 30 s are six hours, and 721 samples on 348 px are about two per column. At that
    // density the thinning must leave the line alone, which the loop below checks point by point.
    const QRectF plot = vantrel::graph_plot_rect(QSize(420, 220));
    const vantrel::GraphMapping mapping(plot, points);
    const auto runs = vantrel::graph_line_strokes(mapping, points);
    QCOMPARE(runs.size(), std::size_t(1));
    QCOMPARE(runs.front().size(), int(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        QCOMPARE(runs.front()[qsizetype(i)], mapping.map(points[i].time, points[i].flux));
}

void TestGraphGeometry::nearest_sample_data()
{
    QTest::addColumn<double>("minute"); // where the cursor is, in minutes after the first sample
    QTest::addColumn<int>("index");
    // Samples at minutes 0, 1, 2, 10, 11, 12: a gap from 2 to 10.
    QTest::newRow("left edge") << 0.0 << 0;
    QTest::newRow("right edge") << 12.0 << 5;
    QTest::newRow("on a sample") << 1.0 << 1;
    QTest::newRow("just before the middle") << 1.49 << 1;
    QTest::newRow("just after the middle") << 1.51 << 2;
    QTest::newRow("the middle goes to the older") << 0.5 << 0;
    QTest::newRow("in the gap, nearer its start") << 5.9 << 2;
    QTest::newRow("in the gap, nearer its end") << 6.1 << 3;
}

void TestGraphGeometry::nearest_sample()
{
    QFETCH(double, minute);
    QFETCH(int, index);
    std::vector<GraphPoint> points;
    for (const int m : {0, 1, 2, 10, 11, 12})
        points.push_back({START + std::chrono::minutes(m), 1e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    // Turns the minute into a cursor position by hand: twelve minutes on 408 px make 34 px for
    // each.
    const double x = PLOT_480.left() + minute / 12.0 * PLOT_480.width();
    QCOMPARE(int(vantrel::graph_nearest_index(mapping, points, x)), index);
}

// The text joins date and time, class and flux. The class is derived from the flux with one
// decimal and the flux itself keeps three: 2.512e-05 gives M2.5 and 2.512e-05. A flux of zero
// still gets a class, A0.0.
void TestGraphGeometry::readout_text_data()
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
    QTest::newRow("zero flux") << u"2012-06-07T00:00:00Z"_s << 0.0 << 6 * 3600.0
                               << u"06-07 00:00 UTC · A0.0 · 0.000e+00"_s;
    // The span argument decides whether seconds are shown, and 600 s is under an hour. In the rows
    // above the span is six hours or more and the time stops at minutes.
    QTest::newRow("seconds on data under an hour")
        << u"2026-12-16T03:27:30Z"_s << 2e-06 << 600.0 << u"12-16 03:27:30 UTC · C2.0 · 2.000e-06"_s;
}

void TestGraphGeometry::readout_text()
{
    QFETCH(QString, time);
    QFETCH(double, flux);
    QFETCH(double, span_sec);
    QFETCH(QString, text);
    const GraphPoint point{*vantrel::parse_time_tag(time), flux};
    QCOMPARE(vantrel::graph_readout_text(point, span_sec), text);
}

// Takes the cursor one pixel beyond each of the four sides in turn, with the other coordinate well
// inside, so each side is tested by itself. Outside there is no readout at all, not one for the
// nearest sample.
void TestGraphGeometry::readout_only_inside_the_plot()
{
    const auto points = minute_points({1e-06, 2e-06, 3e-06, 4e-06, 5e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QVERIFY(!vantrel::graph_readout(mapping, points, {PLOT_480.left() - 1, 100}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {PLOT_480.right() + 1, 100}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {200, PLOT_480.top() - 1}));
    QVERIFY(!vantrel::graph_readout(mapping, points, {200, PLOT_480.bottom() + 1}));

    // A quarter of the way across is the second sample; the cursor line sits on it.
    const auto readout = vantrel::graph_readout(mapping, points, {PLOT_480.left() + 100, 100});
    QVERIFY(readout);
    QCOMPARE(readout->index, std::size_t(1));
    // The cursor is at 156, but x is the position of the sample it found: 56 + 408 / 4 = 158. The
    // points span 240 s, which is why the text below shows seconds.
    QCOMPARE(readout->x, PLOT_480.left() + PLOT_480.width() / 4);
    QCOMPARE(readout->text, u"06-01 06:01:00 UTC · C2.0 · 2.000e-06"_s);
}

// The box is 170 px wide. From a cursor at 200 it fits on the right; from 454 it would reach past
// 464, the right edge of the plot, and goes to the left instead.
void TestGraphGeometry::readout_box_stays_in_the_plot_data()
{
    QTest::addColumn<double>("cursor_x");
    QTest::addColumn<bool>("right_of_cursor");
    QTest::newRow("near the left edge") << PLOT_480.left() << true;
    QTest::newRow("middle") << 200.0 << true;
    QTest::newRow("near the right edge") << PLOT_480.right() - 10 << false;
}

void TestGraphGeometry::readout_box_stays_in_the_plot()
{
    QFETCH(double, cursor_x);
    QFETCH(bool, right_of_cursor);
    const QRectF box = vantrel::graph_readout_box(PLOT_480, cursor_x, QSizeF(170, 12));
    QVERIFY(PLOT_480.contains(box));
    QCOMPARE(box.left() > cursor_x, right_of_cursor);
    // With the line above, this places the whole box on one side. A box lying across the cursor
    // would fail one of the two, although it might be inside the plot.
    QCOMPARE(box.right() < cursor_x, !right_of_cursor);
}

// Starts with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGraphGeometry)
#include "tst_graphgeometry.moc"
