// The marks on the scale: the class thresholds, the class letters and the radio-blackout levels.

#include "ui/graph/graphmarks.h"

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

// Checks the marks that hang on the flux axis: threshold lines with their labels, class letters in
// the right margin and radio-blackout marks near the left edge. The tests build a mapping from a
// few fluxes, ask for the marks and compare their places with what the mapping itself gives for
// the same flux. The scale decides much of the outcome: the linear axis fits the data, while the
// logarithmic one reaches far beyond it and alone carries letters and radio marks. Where marks
// would collide, the tests also pin down which one moves.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphMarks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholds_strictly_inside_data();
    void thresholds_strictly_inside();
    void c_line_height();
    void class_letters_centred_in_their_bands();
    void radio_marks_under_their_levels_data();
    void radio_marks_under_their_levels();
    void no_radio_marks_on_the_linear_scale();
    void no_class_letters_on_the_linear_scale();
    void thresholds_on_the_log_scale();
};

void TestGraphMarks::thresholds_strictly_inside_data()
{
    QTest::addColumn<std::vector<double>>("fluxes");
    QTest::addColumn<QStringList>("labels");
    // The flat rule gives an axis from 1.8e-06 to 2.2e-06, which lies between C at 1e-06 and M at
    // 1e-05, so no line is expected.
    QTest::newRow("flat at 2e-06") << std::vector<double>{2e-06, 2e-06} << QStringList();
    QTest::newRow("1e-06 to 2e-06") << std::vector<double>{1e-06, 2e-06} << QStringList{u"C"_s};
    // The axis is rounded out to 1.2e-05, so M at 1e-05 falls inside it although it is also the
    // highest sample.
    QTest::newRow("1e-08 to 1e-05") << std::vector<double>{1e-08, 1e-05} << QStringList{u"C"_s, u"M"_s};
    // The flat rule widens these exactly onto a threshold, which then stays undrawn.
    QTest::newRow("top edge on C") << std::vector<double>{1e-06 / 1.1, 1e-06 / 1.1} << QStringList();
    QTest::newRow("bottom edge on M") << std::vector<double>{1e-05 / 0.9, 1e-05 / 0.9} << QStringList();
    // C at 1e-06 lies below the lowest sample, 1.1e-06, yet is drawn: the padding below such a
    // wide range reaches zero, and the axis starts there.
    QTest::newRow("1e-06 to 2e-02: all six")
        << std::vector<double>{1.1e-06, 2e-02}
        << QStringList{u"C"_s, u"M"_s, u"X"_s, u"X5"_s, u"X10"_s, u"X50"_s};
}

void TestGraphMarks::thresholds_strictly_inside()
{
    QFETCH(std::vector<double>, fluxes);
    QFETCH(QStringList, labels);
    const auto points = minute_points(fluxes);
    const vantrel::GraphMapping mapping(PLOT_480, points);
    QStringList drawn;
    for (const auto &line : vantrel::graph_threshold_lines(mapping)) {
        drawn << line.label;
        // Both comparisons are strict, because a threshold that falls exactly on an edge of the
        // plot must not be drawn.
        QVERIFY(line.y > PLOT_480.top() && line.y < PLOT_480.bottom());
        QCOMPARE(line.label_at, QPointF(PLOT_480.right() - 18, line.y - 3));
    }
    // The order counts too: labels are expected from the lowest threshold to the highest.
    QCOMPARE(drawn, labels);
}

void TestGraphMarks::c_line_height()
{
    const auto points = minute_points({1e-06, 2e-06});
    const vantrel::GraphMapping mapping(PLOT_480, points);
    const auto lines = vantrel::graph_threshold_lines(mapping);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(QByteArray(lines[0].color), QByteArray("#ffeb3b"));
    // 8.8e-07 to 2.12e-06 rounded out to the ticks: 5e-07 to 2.5e-06.
    const double share = (PLOT_480.bottom() - lines[0].y) / PLOT_480.height();
    // C stands at (1e-06 - 5e-07) / (2.5e-06 - 5e-07) = 0.25 of the height. The share is measured
    // from the bottom because y grows downwards.
    QVERIFY2(qAbs(share - 0.25) < 0.0005, qPrintable(QString::number(share)));
}

void TestGraphMarks::class_letters_centred_in_their_bands()
{
    const auto points = minute_points({1e-07, 2e-07});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    const auto bands = vantrel::graph_class_bands(mapping);
    // The data covers less than one decade, yet all five letters are expected, since the
    // logarithmic axis is not cut down to the samples.
    QCOMPARE(bands.size(), std::size_t(5));
    const QStringList letters{u"A"_s, u"B"_s, u"C"_s, u"M"_s, u"X"_s};
    // A and B share the low-flux colour; the list must stay in the same order as the letters,
    // because both are read by the same index.
    const QList<QByteArray> colours{"#00e5ff", "#00e5ff", "#ffeb3b", "#ff9800", "#ff3131"};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto &band = bands[i];
        QCOMPARE(band.letter, letters[qsizetype(i)]);
        QCOMPARE(QByteArray(band.color), colours[qsizetype(i)]);
        // A's band is 1e-08..1e-07, each letter one decade above the one before.
        const int lower = -8 + int(i);
        // The middle is taken between the two pixel positions, not between the fluxes. For C, at i
        // = 2, these are the heights of 1e-06 and 1e-05; the mean flux of 5.5e-06 would sit well
        // above the band's centre.
        const double middle = (mapping.y_of(vantrel::graph_decade_flux(lower))
                               + mapping.y_of(vantrel::graph_decade_flux(lower + 1))) / 2;
        QVERIFY(qAbs(band.box.center().y() - middle) < 1e-6);
        // In the right margin, clear of the plot and inside the window.
        QVERIFY(band.box.left() > PLOT_480.right() + 4);
        // 480 is the width of the window that the plot belongs to.
        QVERIFY(band.box.right() <= 480);
    }
}

void TestGraphMarks::radio_marks_under_their_levels_data()
{
    QTest::addColumn<QRectF>("plot");
    QTest::addColumn<bool>("crowded");

    QTest::newRow("roomy, 420 px tall") << QRectF(56, 28, 420, 420) << false;
    // R2 and R3 are a factor of two apart, as are R4 and R5, which makes them the tightest pairs.
    // At 176 px their marks need to step aside; at 420 px the same steps are 420 / 176, about 2.4
    // times, as high.
    QTest::newRow("the window's default height") << QRectF(56, 28, 420, 176) << true;
}

void TestGraphMarks::radio_marks_under_their_levels()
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
        // Under means a larger y, so the box must start less than 2 px below the level's height.
        QVERIFY(mark.box.top() > y && mark.box.top() < y + 2);
        // The 80 px limit also holds for marks that have stepped right, so avoiding an overlap
        // cannot carry one far into the plot.
        QVERIFY(mark.box.left() > plot.left() && mark.box.right() < plot.left() + 80);
        // No mark covers another.
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!mark.box.intersects(marks[j].box), qPrintable(labels[qsizetype(i)]));
    }
    // R1 never needs to step: it is the first.
    const bool stepped = std::any_of(marks.begin(), marks.end(),
                                     [&](const auto &mark) { return mark.box.left() > marks.front().box.left(); });
    // Comparing both ways matters: a crowded plot must move at least one mark, and a roomy one
    // must leave them all in line with R1.
    QCOMPARE(stepped, crowded);
}

void TestGraphMarks::no_radio_marks_on_the_linear_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    QVERIFY(vantrel::graph_radio_marks(vantrel::GraphMapping(PLOT_480, points)).empty());
}

void TestGraphMarks::no_class_letters_on_the_linear_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    // These same points give five letters on the logarithmic scale, so the empty result comes from
    // the scale and not from the data.
    QVERIFY(vantrel::graph_class_bands(vantrel::GraphMapping(PLOT_480, points)).empty());
}

void TestGraphMarks::thresholds_on_the_log_scale()
{
    const auto points = minute_points({1e-07, 2e-07});
    const vantrel::GraphMapping mapping(PLOT_480, points, vantrel::GraphScale::Logarithmic);
    QStringList drawn;
    QStringList stepped_left;
    for (const auto &line : vantrel::graph_threshold_lines(mapping)) {
        drawn << line.label;
        QCOMPARE(line.y, mapping.y_of(line.flux));
        QCOMPARE(line.label_at.y(), line.y - 3);
        // A label in its usual place starts 18 px from the right edge; anything further left has
        // been moved. Its height above the line was checked just before, so the step is sideways
        // only.
        if (line.label_at.x() < PLOT_480.right() - 18)
            stepped_left << line.label;
    }
    QCOMPARE(drawn, (QStringList{u"C"_s, u"M"_s, u"X"_s, u"X5"_s, u"X10"_s, u"X50"_s}));
    // X10 sits 7.5 px above X5 at this size: its label steps aside rather than overlap.
    QCOMPARE(stepped_left, QStringList{u"X10"_s});

    // With room enough every label keeps its place.
    const QRectF large = vantrel::graph_plot_rect(QSize(1920, 1080));
    // The plot is 1080 - 28 - 36 = 1016 px high here, which pulls X5 and X10 far enough apart for
    // both labels.
    const vantrel::GraphMapping roomy(large, points, vantrel::GraphScale::Logarithmic);
    for (const auto &line : vantrel::graph_threshold_lines(roomy))
        QCOMPARE(line.label_at.x(), large.right() - 18);
}

QTEST_GUILESS_MAIN(TestGraphMarks)
#include "tst_graphmarks.moc"
