// The flare class scale and the flux and rise-rate texts.

#include "core/flare/flareclass.h"

#include <QtTest/QTest>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vantrel;

using OptionalDouble = std::optional<double>;
// Lets an optional flux be a column of a test table. An empty one means that no value was given,
// which has to stay distinct from 0.0.
Q_DECLARE_METATYPE(OptionalDouble)

class TestFlareClass final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void class_value_data();
    void class_value();
    void parse_data();
    void parse();
    void level_flux_is_where_the_value_turns();
    void flux_to_class_data();
    void flux_to_class();
    void x_level_data();
    void x_level();
    void class_rank_data();
    void class_rank();
    void format_flux_data();
    void format_flux();
    void format_rise_rate_data();
    void format_rise_rate();
};

// The macro specialises a Qt template, so it has to stand at global scope and ahead of the first
// addColumn() for the type.
Q_DECLARE_METATYPE(ClassLevel)

// A class built from the flux at each boundary of the scale: the text, and
// the letter, level, rank and X level it carries, which agree with the text.
void TestFlareClass::class_value_data()
{
    QTest::addColumn<OptionalDouble>("flux");
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("letter");
    QTest::addColumn<ClassLevel>("level");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("x_level");

    using L = ClassLevel;
    // An outage shares the level below_c with A and B. Only the missing letter and the rank of -1
    // tell it from a quiet reading.
    QTest::newRow("outage") << OptionalDouble() << u"OUTAGE"_s << '\0' << L::below_c << -1 << 0;
    // 9.99e-08 is not rounded up into B: under 1e-07 the text is A0.0, whatever the flux.
    QTest::newRow("just below B") << OptionalDouble(9.99e-08) << u"A0.0"_s << 'A' << L::below_c << 0 << 0;
    QTest::newRow("B") << OptionalDouble(1e-07) << u"B1.0"_s << 'B' << L::below_c << 1 << 0;
    // 9.97e-07 is 9.97 times the B unit and rounds to 10.0, which is written as C1.0. Letter,
    // level and rank must all follow the rounded value, or the text would say C while the rest
    // said B.
    QTest::newRow("rounds into C") << OptionalDouble(9.97e-07) << u"C1.0"_s << 'C' << L::c << 2 << 0;
    QTest::newRow("C") << OptionalDouble(1e-06) << u"C1.0"_s << 'C' << L::c << 2 << 0;
    QTest::newRow("C9.9") << OptionalDouble(9.94e-06) << u"C9.9"_s << 'C' << L::c << 2 << 0;
    QTest::newRow("rounds into M") << OptionalDouble(9.97e-06) << u"M1.0"_s << 'M' << L::m << 3 << 0;
    QTest::newRow("M") << OptionalDouble(1e-05) << u"M1.0"_s << 'M' << L::m << 3 << 0;
    QTest::newRow("rounds into X") << OptionalDouble(9.99e-05) << u"X1.0"_s << 'X' << L::x << 4 << 1;
    QTest::newRow("X") << OptionalDouble(1e-04) << u"X1.0"_s << 'X' << L::x << 4 << 1;
    QTest::newRow("X4.9") << OptionalDouble(4.9e-04) << u"X4.9"_s << 'X' << L::x << 4 << 1;
    // 4.96 rounds to 5.0, so level and X level move to 5 with the text. The rank stays 4, because
    // it goes by the letter and all X levels share one.
    QTest::newRow("rounds into X5") << OptionalDouble(4.96e-04) << u"X5.0"_s << 'X' << L::x5 << 4 << 5;
    QTest::newRow("X5") << OptionalDouble(5e-04) << u"X5.0"_s << 'X' << L::x5 << 4 << 5;
    QTest::newRow("X9.9") << OptionalDouble(9.9e-04) << u"X9.9"_s << 'X' << L::x5 << 4 << 5;
    // 9.96 rounds to 10.0 here as well, but no letter comes after X, so the magnitude just goes
    // on: X10.0.
    QTest::newRow("rounds into X10") << OptionalDouble(9.96e-04) << u"X10.0"_s << 'X' << L::x10 << 4 << 10;
    QTest::newRow("X10") << OptionalDouble(1e-03) << u"X10.0"_s << 'X' << L::x10 << 4 << 10;
    QTest::newRow("X49.9") << OptionalDouble(4.99e-03) << u"X49.9"_s << 'X' << L::x10 << 4 << 10;
    QTest::newRow("rounds into X50") << OptionalDouble(4.9999e-03) << u"X50.0"_s << 'X' << L::x50 << 4 << 50;
    QTest::newRow("X50") << OptionalDouble(5e-03) << u"X50.0"_s << 'X' << L::x50 << 4 << 50;
}

void TestFlareClass::class_value()
{
    QFETCH(OptionalDouble, flux);
    QFETCH(QString, text);
    QFETCH(char, letter);
    QFETCH(ClassLevel, level);
    QFETCH(int, rank);
    QFETCH(int, x_level);

    // Everything below is read from this one value, so the parts are checked against each other as
    // well as against the table.
    const FlareClass value = FlareClass::from_flux(flux);
    QCOMPARE(value.text(), text);
    QCOMPARE(value.letter(), letter);
    QCOMPARE(value.level(), level);
    QCOMPARE(value.rank(), rank);
    QCOMPARE(value.x_level(), x_level);
    QCOMPARE(value.is_x(), letter == 'X');
    // Read back from its text, the class is the same value.
    const FlareClass read = FlareClass::parse(text);
    QCOMPARE(read, value);
    QCOMPARE(read.level(), level);
    // This holds only if from_flux() keeps the rounded magnitude. For 9.97e-07 the text C1.0 reads
    // back as 1.0, so the first value must carry 1.0 as well and not 9.97.
    QCOMPARE(read.magnitude(), value.magnitude());
}

// Texts from the log or a feed: either case names the letter, the rest is
// the magnitude; the text is kept as given.
void TestFlareClass::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("letter");
    QTest::addColumn<OptionalDouble>("magnitude");
    QTest::addColumn<ClassLevel>("level");
    QTest::addColumn<OptionalDouble>("flux");

    using L = ClassLevel;
    // The flux is the magnitude times the letter's unit: 2.5 times 1e-05 for M.
    QTest::newRow("M2.5") << u"M2.5"_s << 'M' << OptionalDouble(2.5) << L::m << OptionalDouble(2.5e-05);
    QTest::newRow("X10.0") << u"X10.0"_s << 'X' << OptionalDouble(10.0) << L::x10 << OptionalDouble(1e-03);
    QTest::newRow("lower-case x7") << u"x7"_s << 'X' << OptionalDouble(7.0) << L::x5 << OptionalDouble(7e-04);
    QTest::newRow("lower-case m") << u"m2.5"_s << 'M' << OptionalDouble(2.5) << L::m << OptionalDouble(2.5e-05);
    QTest::newRow("A stands for tenths of B") << u"A5.0"_s << 'A' << OptionalDouble(5.0) << L::below_c
                                              << OptionalDouble(5e-08);
    // Zero is a flux that is present, not a missing one. The way through text loses the A band's
    // value: 5e-08 is written as A0.0 and read back as 0.0.
    QTest::newRow("A0.0") << u"A0.0"_s << 'A' << OptionalDouble(0.0) << L::below_c << OptionalDouble(0.0);
    // The letter is enough for a level, the lowest one of X, but without a number there is no flux
    // to give.
    QTest::newRow("bare X") << u"X"_s << 'X' << OptionalDouble() << L::x << OptionalDouble();
    QTest::newRow("X and no number") << u"Xyz"_s << 'X' << OptionalDouble() << L::x << OptionalDouble();
    // The number is kept as it was read, yet it yields no flux, and the level falls back to the
    // lowest X.
    QTest::newRow("negative magnitude") << u"X-5"_s << 'X' << OptionalDouble(-5.0) << L::x << OptionalDouble();
    QTest::newRow("OUTAGE") << u"OUTAGE"_s << '\0' << OptionalDouble() << L::below_c << OptionalDouble();
    // Only A, B, C, M and X count as letters. With any other, the number after it is ignored too.
    QTest::newRow("other letter") << u"Z1.0"_s << '\0' << OptionalDouble() << L::below_c << OptionalDouble();
    QTest::newRow("empty") << QString() << '\0' << OptionalDouble() << L::below_c << OptionalDouble();
}

void TestFlareClass::parse()
{
    QFETCH(QString, text);
    QFETCH(char, letter);
    QFETCH(OptionalDouble, magnitude);
    QFETCH(ClassLevel, level);
    QFETCH(OptionalDouble, flux);

    const FlareClass value = FlareClass::parse(text);
    // The text comes back unchanged, so "x7" stays in lower case although its letter is read as
    // 'X'.
    QCOMPARE(value.text(), text);
    QCOMPARE(value.letter(), letter);
    QCOMPARE(value.magnitude(), magnitude);
    QCOMPARE(value.level(), level);
    QCOMPARE(value.flux().has_value(), flux.has_value());
    // The check above has stopped the test if only one side has a flux, so both can be
    // dereferenced here. The comparison is fuzzy because the product of magnitude and unit can
    // differ in its last bits. For A0.0 both sides are exactly 0.0, which qFuzzyCompare() accepts.
    if (flux)
        QVERIFY(qFuzzyCompare(*value.flux(), *flux));
}

void TestFlareClass::level_flux_is_where_the_value_turns()
{
    // below_c is left out, as no level lies under it. It is checked on its own after the loop.
    for (const ClassLevel level :
         {ClassLevel::c, ClassLevel::m, ClassLevel::x, ClassLevel::x5, ClassLevel::x10, ClassLevel::x50}) {
        const double flux = level_flux(level);
        QCOMPARE(FlareClass::from_flux(flux).level(), level);
        // The step down must be larger than the rounding to one decimal. For C, 0.98 gives 9.8e-07
        // and B9.8, while 0.999 would give 9.99e-07, which rounds back up to C1.0. The comparison
        // relies on ClassLevel's values being declared in rising order.
        QVERIFY(FlareClass::from_flux(flux * 0.98).level() < level);
    }
    QCOMPARE(level_flux(ClassLevel::below_c), 0.0);
}

// Covers the bounds of each letter, then the cases where rounding to one decimal decides between
// two texts.
void TestFlareClass::flux_to_class_data()
{
    QTest::addColumn<OptionalDouble>("flux");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absent") << OptionalDouble() << u"OUTAGE"_s;
    QTest::newRow("zero") << OptionalDouble(0.0) << u"A0.0"_s;
    // A flux of zero or less is still a reading, so it gives A0.0 and not OUTAGE.
    QTest::newRow("negative") << OptionalDouble(-1e-09) << u"A0.0"_s;
    QTest::newRow("A band is never scaled") << OptionalDouble(5e-08) << u"A0.0"_s;
    QTest::newRow("just below B") << OptionalDouble(9.99999e-08) << u"A0.0"_s;
    // The lower bounds are inclusive: a flux exactly on one gets the new letter with 1.0.
    QTest::newRow("B lower bound") << OptionalDouble(1e-07) << u"B1.0"_s;
    QTest::newRow("C lower bound") << OptionalDouble(1e-06) << u"C1.0"_s;
    QTest::newRow("M lower bound") << OptionalDouble(1e-05) << u"M1.0"_s;
    QTest::newRow("X lower bound") << OptionalDouble(0.0001) << u"X1.0"_s;
    QTest::newRow("X5") << OptionalDouble(0.0005) << u"X5.0"_s;
    // X has no upper letter, so the magnitude grows freely: 0.0023 divided by 1e-04 is 23.0.
    QTest::newRow("X23") << OptionalDouble(0.0023) << u"X23.0"_s;
    QTest::newRow("no upper limit") << OptionalDouble(0.05) << u"X500.0"_s;
    QTest::newRow("typical M") << OptionalDouble(2.3e-05) << u"M2.3"_s;
    // A mantissa that rounds to 10.0 is the next letter's 1.0; X has none.
    QTest::newRow("rounds into C") << OptionalDouble(9.97e-07) << u"C1.0"_s;
    // 9.949 rounds to 9.9 and stays B. Together with the 9.97 row this pins the carry to the
    // rounded text, not to the raw flux.
    QTest::newRow("B9.9") << OptionalDouble(9.949e-07) << u"B9.9"_s;
    QTest::newRow("C9.9 just under") << OptionalDouble(9.94e-06) << u"C9.9"_s;
    QTest::newRow("9.95e-06 is just below C9.95") << OptionalDouble(9.95e-06) << u"C9.9"_s;
    QTest::newRow("rounds into M") << OptionalDouble(9.97e-06) << u"M1.0"_s;
    QTest::newRow("rounds into X") << OptionalDouble(9.97e-05) << u"X1.0"_s;
    // Rounding without the carry would print M10.0, a class that from_flux() must not produce.
    QTest::newRow("M10.0 under the X bound") << OptionalDouble(9.99e-05) << u"X1.0"_s;
    QTest::newRow("X10.0 stays X") << OptionalDouble(9.96e-04) << u"X10.0"_s;
    QTest::newRow("rounds up to M5.0") << OptionalDouble(4.96e-05) << u"M5.0"_s;
    // The carry does not apply under B: 9.97e-08 stays A0.0 rather than becoming B1.0.
    QTest::newRow("under B stays A") << OptionalDouble(9.97e-08) << u"A0.0"_s;
    // printf %.1f rounds the exact binary value, ties to even.
    QTest::newRow("exact tie to even") << OptionalDouble(1.25e-07) << u"B1.2"_s;
    QTest::newRow("binary just below half") << OptionalDouble(2.25e-05) << u"M2.2"_s;
    QTest::newRow("binary just above half") << OptionalDouble(1.05e-06) << u"C1.1"_s;
    // Here the last bit of the quotient decides. Another way to scale the flux, such as
    // multiplying by 1e5, could land on the other side of 2.35 and turn M2.3 into M2.4.
    QTest::newRow("quotient below 2.35") << OptionalDouble(2.35e-05) << u"M2.3"_s;
    QTest::newRow("quotient above 3.45") << OptionalDouble(3.45e-06) << u"C3.5"_s;
    // 49.999 rounds to 50.0, so the text crosses into the X50 step although the flux is under
    // 5e-03.
    QTest::newRow("rounds up into X50") << OptionalDouble(0.0049999) << u"X50.0"_s;
}

void TestFlareClass::flux_to_class()
{
    QFETCH(OptionalDouble, flux);
    QFETCH(QString, expected);
    // The namespace has to be written out: the test slot has the same name and would hide the free
    // function inside this class.
    QCOMPARE(vantrel::flux_to_class(flux), expected);
}

// The X level is the highest of the steps 1, 5, 10 and 50 that the magnitude reaches, and 0 for a
// class that is not X.
void TestFlareClass::x_level_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<int>("expected");

    QTest::newRow("X4.9") << u"X4.9"_s << 1;
    QTest::newRow("X1.0") << u"X1.0"_s << 1;
    QTest::newRow("X5.0") << u"X5.0"_s << 5;
    QTest::newRow("X9.9") << u"X9.9"_s << 5;
    QTest::newRow("X10.0") << u"X10.0"_s << 10;
    // The result is the step, not the number itself: 12.0 lies between 10 and 50 and gives 10.
    QTest::newRow("X12.0") << u"X12.0"_s << 10;
    QTest::newRow("X49.9") << u"X49.9"_s << 10;
    QTest::newRow("X50.0") << u"X50.0"_s << 50;
    QTest::newRow("X500.0") << u"X500.0"_s << 50;
    QTest::newRow("lower-case x7") << u"x7"_s << 5;
    QTest::newRow("bare X") << u"X"_s << 1;
    QTest::newRow("X and no number") << u"Xyz"_s << 1;
    QTest::newRow("M9.9") << u"M9.9"_s << 0;
    // The magnitude counts only after an X, so B10.0 gives 0 and not 10.
    QTest::newRow("B10.0") << u"B10.0"_s << 0;
    QTest::newRow("OUTAGE") << u"OUTAGE"_s << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestFlareClass::x_level()
{
    QFETCH(QString, flare_class);
    QFETCH(int, expected);
    QCOMPARE(FlareClass::parse(flare_class).x_level(), expected);
}

// Ranks rise with the letter from A at 0 to X at 4. A text without a class gets -1 and so sorts
// below a real A.
void TestFlareClass::class_rank_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<int>("expected");

    QTest::newRow("A") << u"A0.0"_s << 0;
    QTest::newRow("B") << u"B3.2"_s << 1;
    QTest::newRow("C") << u"C1.0"_s << 2;
    // The case of the letter makes no difference to the rank.
    QTest::newRow("lower-case c") << u"c1.0"_s << 2;
    QTest::newRow("M") << u"M5.4"_s << 3;
    QTest::newRow("X") << u"X12.3"_s << 4;
    QTest::newRow("OUTAGE") << u"OUTAGE"_s << -1;
    QTest::newRow("other letter") << u"Z1.0"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestFlareClass::class_rank()
{
    QFETCH(QString, flare_class);
    QFETCH(int, expected);
    QCOMPARE(FlareClass::parse(flare_class).rank(), expected);
}

void TestFlareClass::format_flux_data()
{
    QTest::addColumn<OptionalDouble>("flux");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typical") << OptionalDouble(2.3e-05) << u"2.300e-05"_s;
    // A zero flux is written out as a number. Only a missing or NaN value becomes N/A.
    QTest::newRow("zero") << OptionalDouble(0.0) << u"0.000e+00"_s;
    QTest::newRow("C") << OptionalDouble(1.5e-06) << u"1.500e-06"_s;
    QTest::newRow("X") << OptionalDouble(0.0023) << u"2.300e-03"_s;
    QTest::newRow("negative") << OptionalDouble(-1e-09) << u"-1.000e-09"_s;
    // The exponent has at least two digits and takes a third when it needs one, so the text has no
    // fixed width.
    QTest::newRow("three exponent digits") << OptionalDouble(1e-100) << u"1.000e-100"_s;
    // 9.99951 rounds to 10.000 at three decimals, so the mantissa goes back to 1.000 and the
    // exponent up by one, from -05 to -04.
    QTest::newRow("rounds into the next decade") << OptionalDouble(9.99951e-05) << u"1.000e-04"_s;
    QTest::newRow("absent") << OptionalDouble() << u"N/A"_s;
    // NaN counts as absent, so "nan" does not reach a label.
    QTest::newRow("not a number") << OptionalDouble(std::numeric_limits<double>::quiet_NaN()) << u"N/A"_s;
}

void TestFlareClass::format_flux()
{
    QFETCH(OptionalDouble, flux);
    QFETCH(QString, expected);
    // Qualified for the same reason as in flux_to_class(): the slot hides the free function.
    QCOMPARE(vantrel::format_flux(flux), expected);
}

// Rise rates carry two decimals, a sign even when positive, and the unit. The sign tells a rising
// flux from a falling one at a glance.
void TestFlareClass::format_rise_rate_data()
{
    QTest::addColumn<OptionalDouble>("rate");
    QTest::addColumn<QString>("expected");

    // A missing rate is a dash, unlike the N/A of a missing flux.
    QTest::newRow("absent") << OptionalDouble() << u"-"_s;
    QTest::newRow("positive") << OptionalDouble(4e-07) << u"+4.00e-07/s"_s;
    QTest::newRow("negative") << OptionalDouble(-3.5e-08) << u"-3.50e-08/s"_s;
    QTest::newRow("zero") << OptionalDouble(0.0) << u"+0.00e+00/s"_s;
    // A plain printf with a forced sign would keep the minus of -0.0 and show "-0.00e+00/s", as if
    // the flux were falling. Both zeros must give the same text.
    QTest::newRow("negative zero") << OptionalDouble(-0.0) << u"+0.00e+00/s"_s;
    QTest::newRow("rounds to two digits") << OptionalDouble(1.235e-06) << u"+1.24e-06/s"_s;
}

void TestFlareClass::format_rise_rate()
{
    QFETCH(OptionalDouble, rate);
    QFETCH(QString, expected);
    QCOMPARE(vantrel::format_rise_rate(rate), expected);
}

// The class and its texts need only Qt Core, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFlareClass)
#include "tst_flareclass.moc"
