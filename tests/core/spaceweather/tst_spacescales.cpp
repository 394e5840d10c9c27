// NOAA's S and G scales: every threshold, the Kp thirds SWPC labels, values
// that are no number, and the texts the monitor shows.

#include "core/spaceweather/spacescales.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Tables of values on both sides of each step pin down the two level functions, and the rest
// checks the texts made from levels and values. Level 0 means below the scale and is also the
// answer when there is no usable value.
class TestSpaceScales final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proton_levels_data();
    void proton_levels();
    void storm_levels_data();
    void storm_levels();
    void level_texts();
    void value_texts_data();
    void value_texts();
};

// Each S level starts at a power of ten, from 10 pfu for S1 to 1e5 for S5, and the threshold
// itself belongs to the higher level: 9.99 is 0, 10.0 is 1.
void TestSpaceScales::proton_levels_data()
{
    QTest::addColumn<double>("pfu");
    QTest::addColumn<int>("level");
    QTest::newRow("quiet") << 0.27 << 0;
    QTest::newRow("just below S1") << 9.99 << 0;
    QTest::newRow("S1") << 10.0 << 1;
    QTest::newRow("S1 high") << 99.9 << 1;
    QTest::newRow("S2") << 100.0 << 2;
    QTest::newRow("S3") << 1000.0 << 3;
    QTest::newRow("S4") << 1e4 << 4;
    QTest::newRow("just below S5") << 99999.0 << 4;
    QTest::newRow("S5") << 1e5 << 5;
    QTest::newRow("beyond S5") << 3e6 << 5;
    QTest::newRow("negative") << -20.0 << 0;
    QTest::newRow("NaN") << std::nan("") << 0;
    // Not taken for a huge flux: 3e6 is S5, but infinity is no measurement and gives 0.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
}

void TestSpaceScales::proton_levels()
{
    QFETCH(double, pfu);
    QFETCH(int, level);
    QCOMPARE(proton_level(pfu), level);
}

void TestSpaceScales::storm_levels_data()
{
    QTest::addColumn<double>("kp");
    QTest::addColumn<int>("level");
    QTest::newRow("4+") << 4.33 << 0;
    QTest::newRow("5- is G1") << 4.67 << 1;
    // The exact third and its label rounded to 4.67 must give the same level, so a plain
    // comparison with either one is not enough.
    QTest::newRow("5- as a third") << 14.0 / 3.0 << 1;
    QTest::newRow("5o") << 5.00 << 1;
    QTest::newRow("5+") << 5.33 << 1;
    QTest::newRow("6-") << 5.67 << 2;
    QTest::newRow("6+") << 6.33 << 2;
    QTest::newRow("7- is G3") << 6.67 << 3;
    QTest::newRow("7o") << 7.00 << 3;
    QTest::newRow("7+") << 7.33 << 3;
    QTest::newRow("8-") << 7.67 << 4;
    QTest::newRow("8+") << 8.33 << 4;
    QTest::newRow("9- is still G4") << 8.67 << 4;
    QTest::newRow("9o is G5") << 9.00 << 5;
    // The 1-minute estimate between thirds goes to the nearest third.
    QTest::newRow("4.6 is nearest 5-") << 4.6 << 1;
    QTest::newRow("4.4 is nearest 4+") << 4.4 << 0;
    QTest::newRow("8.8 is nearest 9-") << 8.8 << 4;
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestSpaceScales::storm_levels()
{
    QFETCH(double, kp);
    QFETCH(int, level);
    QCOMPARE(storm_level(kp), level);
}

void TestSpaceScales::level_texts()
{
    QCOMPARE(proton_level_text(1), u"S1 Minor"_s);
    QCOMPARE(proton_level_text(5), u"S5 Extreme"_s);
    QCOMPARE(storm_level_text(3), u"G3 Strong"_s);
    // Levels 0 and 6 lie on either side of the named ones and give an empty text, so a caller
    // needs no range check of its own.
    QCOMPARE(storm_level_text(0), QString());
    QCOMPARE(storm_level_text(6), QString());
    QCOMPARE(proton_level(std::nullopt), 0);
    QCOMPARE(storm_level(std::nullopt), 0);
}

// Small values keep two significant digits, so 4.69 becomes 4.7 and 12.4 becomes 12. 2210 is still
// written in full, and 12000 goes to exponent form.
void TestSpaceScales::value_texts_data()
{
    QTest::addColumn<double>("pfu");
    QTest::addColumn<QString>("text");
    QTest::newRow("quiet") << 0.27141886949539185 << u"0.27"_s;
    QTest::newRow("a few") << 4.69 << u"4.7"_s;
    QTest::newRow("S1") << 12.4 << u"12"_s;
    QTest::newRow("S3") << 2210.0 << u"2210"_s;
    QTest::newRow("S4") << 12000.0 << u"1.2e+04"_s;
}

void TestSpaceScales::value_texts()
{
    QFETCH(double, pfu);
    QFETCH(QString, text);
    QCOMPARE(pfu_text(pfu), text);
    // Does not depend on the row: Kp is shown with two decimals, rounded and not cut, so 6.666
    // gives 6.67.
    QCOMPARE(kp_text(20.0 / 3.0), u"6.67"_s);
}

QTEST_GUILESS_MAIN(TestSpaceScales)
#include "tst_spacescales.moc"
