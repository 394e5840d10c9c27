// The axes: the flux range and its ticks, the decades, the grid lines and the time ticks and labels.

#include "ui/graph/graphaxes.h"

#include "ui/graph/graphmapping.h"
#include "core/text/numbertext.h"
#include "tests/support/graphfixture.h"

#include <QRegularExpression>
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

// QTest keeps the cells of a data table through Qt's meta-type system, so the flux vectors and the
// scale used as columns below are registered under their full type names.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphAxes final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs a slot once for each row filled in by the slot of the same name plus _data;
    // grid_values_and_labels has no such partner and runs once. Renaming one of a pair cuts the
    // link.
    void flux_range_data();
    void flux_range();
    void grid_values_and_labels();
    void flux_ticks_data();
    void flux_ticks();
    void time_label_format_data();
    void time_label_format();
    void log_decades_data();
    void log_decades();
    void time_ticks_data();
    void time_ticks();
    void time_ticks_never_crowd_data();
    void time_ticks_never_crowd();
};

// The expected ends can be worked out by hand: a spread is padded by 12 % on both sides, a flat
// line opens by 10 % of its value, and a low end that the padding pushes below 0 is held at 0. The
// last two rows take data at or under zero, which get ends of their own.
void TestGraphAxes::flux_range_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06, 2e-06} << 1.8e-06 << 2.2e-06;
    // The spread is 1e-06 and 12 % of it 1.2e-07, so the ends are 1e-06 - 1.2e-07 = 8.8e-07 and
    // 2e-06 + 1.2e-07 = 2.12e-06.
    QTest::newRow("1e-06 to 2e-06, pad 1.2e-07")
        << std::vector<double>{1e-06, 1.5e-06, 2e-06} << 8.8e-07 << 2.12e-06;
    // The pad is 0.12 * 9.99e-06 = 1.1988e-06, more than the lowest flux of 1e-08. The low end
    // would go negative and stops at 0, while the high end becomes 1e-05 + 1.1988e-06.
    QTest::newRow("low end clamped at 0") << std::vector<double>{1e-08, 1e-05} << 0.0 << 1.11988e-05;
    // Ten per cent of zero is zero, so the rule for flat lines would give an axis without height;
    // 1e-07 is the expected top instead.
    QTest::newRow("all zero: the A band") << std::vector<double>{0.0, 0.0} << 0.0 << 1e-07;
    QTest::newRow("below zero: up to the zero line")
        << std::vector<double>{-2e-07, -1e-07} << -2e-07 << 0.0;
}

void TestGraphAxes::flux_range()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(double, low);
    QFETCH(double, high);
    const auto range = vantrel::graph_flux_range(minute_points(fluxes));
    QCOMPARE(range.low, low);
    QCOMPARE(range.high, high);
    QVERIFY(range.high > range.low);
}

// The padded range of these two fluxes, 0 to 1.11988e-05, is rounded outward to whole steps of
// 2e-06. That ends the axis at 1.2e-05 and gives seven lines, the first on the plot's bottom edge
// and the last on its top edge.
void TestGraphAxes::grid_values_and_labels()
{
    const auto points = minute_points({1e-08, 1e-05});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto grid = vantrel::graph_grid_lines(mapping);
    QStringList labels;
    for (const auto &line : grid)
        labels << line.label;
    QCOMPARE(labels, (QStringList{u"0.0e+00"_s, u"2.0e-06"_s, u"4.0e-06"_s, u"6.0e-06"_s, u"8.0e-06"_s,
                                  u"1.0e-05"_s, u"1.2e-05"_s}));
    QCOMPARE(grid.front().y, PLOT_480.bottom());
    QCOMPARE(grid.back().y, PLOT_480.top());
    QCOMPARE(grid[3].y, PLOT_480.center().y());
    QCOMPARE(grid.back().value, 1.2e-05);
}

// A linear row can be checked by hand: pad the data as in flux_range_data, then round both ends
// outward to a 1, 2 or 5 step that leaves four to eight ticks. The list runs from the bottom up,
// so its first and last entries are the ends of the axis.
void TestGraphAxes::flux_ticks_data()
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
    QTest::newRow("3.0e-07 to 3.1e-07 at 1080p")
        << std::vector<double>{3.0e-07, 3.1e-07} << linear << QSize(1920, 1080)
        << QStringList{u"2.9e-07"_s, u"3.0e-07"_s, u"3.1e-07"_s, u"3.2e-07"_s};
    // A step of 1e-08 would give just 2.9e-07, 3.0e-07 and 3.1e-07, one tick short of four. Steps
    // of 1e-09 give five ticks with three digits; 5e-10 would need a fourth digit, as in
    // 2.995e-07.
    QTest::newRow("3.00e-07 to 3.02e-07: three digits, never four")
        << std::vector<double>{3.0e-07, 3.02e-07} << linear << QSize(480, 240)
        << QStringList{u"2.99e-07"_s, u"3.00e-07"_s, u"3.01e-07"_s, u"3.02e-07"_s, u"3.03e-07"_s};
    // One form per axis: a tick below the decade of the top one keeps its
    // digits, never "5e-05" under "1.0e-04".
    QTest::newRow("1e-06 to 9e-06") << std::vector<double>{1e-06, 9e-06} << linear << QSize(480, 240)
                                    << QStringList{u"0.0e+00"_s, u"2.0e-06"_s, u"4.0e-06"_s,
                                                   u"6.0e-06"_s, u"8.0e-06"_s, u"1.0e-05"_s};
    QTest::newRow("2e-05 to 8e-05") << std::vector<double>{2e-05, 8e-05} << linear << QSize(480, 240)
                                    << QStringList{u"0.0e+00"_s, u"2.0e-05"_s, u"4.0e-05"_s,
                                                   u"6.0e-05"_s, u"8.0e-05"_s, u"1.0e-04"_s};
    // The padded top is 1.53e-04 + 1.8e-05 = 1.71e-04. Steps of 2e-05 would take ten ticks to pass
    // it, so the step is 5e-05 and the axis ends at 2e-04.
    QTest::newRow("C3 to X1.5: 5.0e-05 beside 1.0e-04")
        << std::vector<double>{3e-06, 1.53e-04} << linear << QSize(480, 240)
        << QStringList{u"0.0e+00"_s, u"5.0e-05"_s, u"1.0e-04"_s, u"1.5e-04"_s, u"2.0e-04"_s};
    QTest::newRow("1e-04 to 2.5e-03") << std::vector<double>{1e-04, 2.5e-03} << linear << QSize(480, 240)
                                      << QStringList{u"0.0e+00"_s, u"5.0e-04"_s, u"1.0e-03"_s, u"1.5e-03"_s,
                                                     u"2.0e-03"_s, u"2.5e-03"_s, u"3.0e-03"_s};
    // The same data on a plot 156 px tall instead of 176: seven ticks would be 156 / 6 = 26 px
    // apart rather than about 29, and the expected step goes up from 5e-04 to 1e-03.
    QTest::newRow("1e-04 to 2.5e-03 at the smallest size")
        << std::vector<double>{1e-04, 2.5e-03} << linear << QSize(420, 220)
        << QStringList{u"0e+00"_s, u"1e-03"_s, u"2e-03"_s, u"3e-03"_s};
    // The padded ends 9.504e-08 and 1.0496e-07 are rounded out to steps of 2e-09. Above the
    // decade, 1.02e-07 needs three digits, so the ticks below it are written with three as well,
    // although 9.4e-08 would be exact.
    QTest::newRow("9.6e-08 to 1.04e-07: three digits across the decade")
        << std::vector<double>{9.6e-08, 1.04e-07} << linear << QSize(480, 240)
        << QStringList{u"9.40e-08"_s, u"9.60e-08"_s, u"9.80e-08"_s, u"1.00e-07"_s,
                       u"1.02e-07"_s, u"1.04e-07"_s, u"1.06e-07"_s};
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06} << linear << QSize(480, 240)
                                   << QStringList{u"1.8e-06"_s, u"1.9e-06"_s, u"2.0e-06"_s, u"2.1e-06"_s,
                                                  u"2.2e-06"_s};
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

// Grid lines serve the linear scale and decade lines the logarithmic one; both go through the same
// checks. The label list alone would not reveal a line at the wrong value or height, so value,
// position and text of each line are also checked against one another.
void TestGraphAxes::flux_ticks()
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
    QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size());
    // Every label of an axis in one form: the same mantissa digits, a signed two-digit exponent.
    static const QRegularExpression form(u"^\\d(\\.\\d+)?e[+-]\\d\\d$"_s);
    for (const QString &label : drawn) {
        QVERIFY2(form.match(label).hasMatch(), qPrintable(label));
        // With one digit before the point, the place of the e tells the number of mantissa digits:
        // index 1 in 5e-05, index 3 in 5.0e-05.
        QCOMPARE(label.indexOf(u'e'), drawn.front().indexOf(u'e'));
    }
    if (scale == vantrel::GraphScale::Linear) {
        QVERIFY2(lines.size() >= 4 && lines.size() <= 8, qPrintable(drawn.join(u' ')));
        // No two closer than a label's height.
        QVERIFY((plot.height() / double(lines.size() - 1)) >= 16);
    }

    // Evenly spaced multiples of a 1, 2 or 5 step, the edges of the axis the
    // first and last of them, each label read back as its value.
    const double step = scale == vantrel::GraphScale::Linear ? lines[1].value - lines[0].value : 0.0;
    // Takes the leading digit of the step: 2e-06 has a logarithm of about -5.7, floored to -6,
    // which leaves 2. The added 1e-9 is for whole powers of ten, where a logarithm a hair under -6
    // would floor to -7 and leave 10. On the logarithmic scale the step is 0 and the result goes
    // unread.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    if (scale == vantrel::GraphScale::Linear)
        QVERIFY2(qAbs(mantissa - 1) < 1e-9 || qAbs(mantissa - 2) < 1e-9 || qAbs(mantissa - 5) < 1e-9,
                 qPrintable(QString::number(step)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto &line = lines[i];
        const auto read = vantrel::parse_number(line.label);
        // The margin is relative to the value, so for a tick at 0 it shrinks to 0 and the label
        // has to read back as exactly 0.
        QVERIFY2(read && qAbs(*read - line.value) <= 1e-12 * qAbs(line.value), qPrintable(line.label));
        if (scale == vantrel::GraphScale::Linear) {
            const double multiple = line.value / step;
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

// An hour is the turning point: from 3600 s up the labels show hours and minutes, and at one
// second less they show seconds too.
void TestGraphAxes::time_label_format_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("3600 s: minutes") << 3600 << u"06:00"_s << u"07:00"_s;
    QTest::newRow("3599 s: seconds") << 3599 << u"06:00:00"_s << u"06:59:59"_s;
    QTest::newRow("six hours past midnight") << 21600 << u"06:00"_s << u"12:00"_s;
    // 06:00 plus 20 h and 5 s is 02:00:05 on the next day. The label drops the seconds and, even
    // past midnight, carries no date.
    QTest::newRow("across midnight") << 20 * 3600 + 5 << u"06:00"_s << u"02:00"_s;
}

void TestGraphAxes::time_label_format()
{
    QFETCH(int, span);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const std::vector<GraphPoint> points{{START, 1e-06}, {START + std::chrono::seconds(span), 2e-06}};
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QCOMPARE(vantrel::graph_time_label(mapping.t0(), mapping.span_sec()), first);
    QCOMPARE(vantrel::graph_time_label(mapping.t1(), mapping.span_sec()), last);
}

// The axis covers 1e-09 to 1e-02 even when the data fill a small part of it, and grows by whole
// decades when a flux lies outside. The rows put fluxes on, just past and far past those ends.
void TestGraphAxes::log_decades_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("bottom_label");
    QTest::addColumn<QString>("top_label");
    QTest::newRow("quiet sun: 1e-09 to 1e-02")
        << std::vector<double>{3e-08, 2e-07} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
    QTest::newRow("exactly 1e-02 stays")
        << std::vector<double>{1e-07, 1e-02} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
    QTest::newRow("beyond 1e-02 adds a decade")
        << std::vector<double>{1e-07, 2e-02} << -9 << -1 << u"1e-09"_s << u"1e-01"_s;
    QTest::newRow("beyond 1e-01 adds two")
        << std::vector<double>{1e-07, 0.3} << -9 << 0 << u"1e-09"_s << u"1e+00"_s;
    QTest::newRow("below 1e-09 adds one below")
        << std::vector<double>{5e-10, 1e-06} << -10 << -2 << u"1e-10"_s << u"1e-02"_s;
    // A flux of 0 or less has no logarithm, so it must not pull the lower end down.
    QTest::newRow("zero and below leave it alone")
        << std::vector<double>{0.0, -1e-03, 1e-06} << -9 << -2 << u"1e-09"_s << u"1e-02"_s;
}

void TestGraphAxes::log_decades()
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

// Ticks fall on whole multiples of the step after midnight UTC, not at the start of the data: data
// from 21:27 get their first hourly tick at 22:00. A tick at midnight shows the date of the day
// that begins there in place of 00:00.
void TestGraphAxes::time_ticks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("step_hours");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("6 h across midnight: every hour")
        << u"2026-12-15T21:27:00Z"_s << 360 << 1
        << QStringList{u"22:00"_s, u"23:00"_s, u"12-16"_s, u"01:00"_s, u"02:00"_s, u"03:00"_s};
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

void TestGraphAxes::time_ticks()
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
        // No remainder means the step is counted from midnight: 06:00 is two steps of three hours,
        // while a tick counted from a start at 03:27 would leave 27 minutes.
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
        // Half of the 40 px label is 20 px. A tick nearer than that to a side of the window cannot
        // have its box centred and still inside, so centring is checked where there is room on
        // both sides.
        if (tick.x - 20 >= 0 && tick.x + 20 <= 480)
            QCOMPARE(box.center().x(), tick.x);
    }
    QCOMPARE(drawn, labels);
}

void TestGraphAxes::time_ticks_never_crowd_data()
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

void TestGraphAxes::time_ticks_never_crowd()
{
    QFETCH(int, minutes);
    QFETCH(int, plot_width);
    QRectF plot = PLOT_480;
    if (plot_width > 0)
        plot.setWidth(plot_width);
    const auto points = minutes_from(*vantrel::parse_time_tag(u"2026-01-01T00:00:00Z"_s), minutes);
    const vantrel::GraphMapping mapping(plot, points);
    const auto ticks = vantrel::graph_time_ticks(mapping);
    // With fewer than two ticks the loop below would compare nothing, and dropping ticks would be
    // an easy way to meet the spacing.
    QVERIFY(ticks.size() >= 2);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        QVERIFY2(ticks[i].x - ticks[i - 1].x >= vantrel::GRAPH_MIN_TIME_TICK_SPACING,
                 qPrintable(ticks[i - 1].label + u" "_s + ticks[i].label));
}

// Runs on a QCoreApplication and needs no display. The moc file is included by hand because a
// Q_OBJECT class defined in a .cpp file needs its generated code in that same file.
QTEST_GUILESS_MAIN(TestGraphAxes)
#include "tst_graphaxes.moc"
