// The radio-blackout level and the absorbed HF band from the flux, at and
// around every threshold of the scale.

#include "core/radio/radioblackout.h"
#include "tests/support/textlook.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Feeds one flux to the level, the absorbed band and the status line, and checks that the three
// agree at each step of the scale. Fluxes that are absent or not usable must fall back to level 0
// with no band. The colour and tooltip tests then start from the level instead of the flux, and
// cover numbers outside the scale as well.
class TestRadioBlackout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scale_data();
    void scale();
    void no_number_no_level();
    void colour_by_level_data();
    void colour_by_level();
    void tooltip_names_every_level_with_its_class();
};

void TestRadioBlackout::scale_data()
{
    QTest::addColumn<double>("flux");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mhz"); // -1: no band shown
    QTest::addColumn<QString>("line");

    // Below R1 the band is weakened, from R1 up absorbed.
    const auto line = [](const char *level, int mhz) {
        // The level text picks the wording, so a row with a band and "no blackout" reads
        // "weakened" and one with an R level "absorbed". With -1 the text stops after the level.
        QString text = u"Radio: "_s + QLatin1StringView(level);
        if (mhz >= 0 && text.endsWith(u"no blackout"_s))
            text += u" \u00b7 HF below %1 MHz weakened on the sunlit side"_s.arg(mhz);
        else if (mhz >= 0)
            text += u" \u00b7 HF up to %1 MHz absorbed on the sunlit side"_s.arg(mhz);
        return text;
    };
    QTest::newRow("B9.0") << 9e-07 << 0 << -1 << line("no blackout", -1);
    QTest::newRow("C0.99") << 9.9e-07 << 0 << -1 << line("no blackout", -1);
    // The band starts at C1.0. The megahertz in the rows fit 10·log10(flux) + 65, rounded: 1e-06
    // gives 5, and 4.2e-06 gives 11.23, shown as 11.
    QTest::newRow("C1.0") << 1e-06 << 0 << 5 << line("no blackout", 5);
    QTest::newRow("C4.2") << 4.2e-06 << 0 << 11 << line("no blackout", 11);
    QTest::newRow("M0.99") << 9.9e-06 << 0 << 15 << line("no blackout", 15);
    QTest::newRow("M1.0") << 1e-05 << 1 << 15 << line("R1 Minor", 15);
    QTest::newRow("M4.9") << 4.9e-05 << 1 << 22 << line("R1 Minor", 22);
    QTest::newRow("M5.0") << 5e-05 << 2 << 22 << line("R2 Moderate", 22);
    QTest::newRow("X0.99") << 9.9e-05 << 2 << 25 << line("R2 Moderate", 25);
    QTest::newRow("X1.0") << 1e-04 << 3 << 25 << line("R3 Strong", 25);
    QTest::newRow("X9.9") << 9.9e-04 << 3 << 35 << line("R3 Strong", 35);
    QTest::newRow("X10") << 1e-03 << 4 << 35 << line("R4 Severe", 35);
    QTest::newRow("X19.9") << 1.99e-03 << 4 << 38 << line("R4 Severe", 38);
    QTest::newRow("X20") << 2e-03 << 5 << 38 << line("R5 Extreme", 38);
    QTest::newRow("X280") << 2.8e-02 << 5 << 49 << line("R5 Extreme", 49);
    // The level follows the class text shown: at a boundary the rounded class.
    QTest::newRow("C1.0 by rounding") << 9.97e-07 << 0 << 5 << line("no blackout", 5);
    // 9.94 rounds to 9.9 and stays in class C, while 9.97 in the next row rounds to 10.0, which is
    // M1.0 and already R1. Comparing the raw flux with 1e-05 would give level 0 for both.
    QTest::newRow("C9.9 under M") << 9.94e-06 << 0 << 15 << line("no blackout", 15);
    QTest::newRow("M1.0 by rounding") << 9.97e-06 << 1 << 15 << line("R1 Minor", 15);
    QTest::newRow("M5.0 by rounding") << 4.96e-05 << 2 << 22 << line("R2 Moderate", 22);
    QTest::newRow("X1.0 by rounding") << 9.97e-05 << 3 << 25 << line("R3 Strong", 25);
    QTest::newRow("X10.0 by rounding") << 9.96e-04 << 4 << 35 << line("R4 Severe", 35);
}

void TestRadioBlackout::scale()
{
    QFETCH(double, flux);
    QFETCH(int, level);
    QFETCH(int, mhz);
    QFETCH(QString, line);

    QCOMPARE(radio_level(flux), level);
    // -1 in the table stands for no value. The explicit optional gives both branches of the
    // conditional a common type, which nullopt and a plain int lack.
    QCOMPARE(hf_absorbed_mhz(flux), mhz < 0 ? std::nullopt : std::optional<int>(mhz));
    QCOMPARE(radio_line_text(flux), line);
}

void TestRadioBlackout::no_number_no_level()
{
    // Zero and negative fluxes have no logarithm, NaN fails every comparison, and infinity would
    // pass every threshold and read as R5 if it were not turned away first.
    for (const std::optional<double> flux :
         {std::optional<double>(), std::optional<double>(std::numeric_limits<double>::quiet_NaN()),
          std::optional<double>(std::numeric_limits<double>::infinity()), std::optional<double>(-1e-04),
          std::optional<double>(0.0)}) {
        QCOMPARE(radio_level(flux), 0);
        QCOMPARE(hf_absorbed_mhz(flux), std::nullopt);
        QCOMPARE(radio_line_text(flux), u"Radio: no blackout"_s);
    }
    // Only 1 to 5 have a level text. Level 0 gives an empty one, although the radio line says "no
    // blackout" for it.
    QCOMPARE(radio_level_text(0), QString());
    QCOMPARE(radio_level_text(6), QString());
}

void TestRadioBlackout::colour_by_level_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<TextLook>("look");

    QTest::newRow("none") << 0 << bold_look("limegreen");
    QTest::newRow("R1") << 1 << bold_look(palette::R1_MINOR);
    QTest::newRow("R2") << 2 << bold_look(palette::R2_MODERATE);
    QTest::newRow("R3") << 3 << bold_look(palette::R3_STRONG);
    QTest::newRow("R4") << 4 << bold_look(palette::R4_SEVERE);
    QTest::newRow("R5") << 5 << bold_look(palette::R5_EXTREME);
    // A level outside the scale takes the look of level 0.
    QTest::newRow("out of range") << 9 << bold_look("limegreen");
}

void TestRadioBlackout::colour_by_level()
{
    QFETCH(int, level);
    QFETCH(TextLook, look);
    QCOMPARE(radio_level_look(level), look);
}

void TestRadioBlackout::tooltip_names_every_level_with_its_class()
{
    const QStringList lines = radio_scale_tooltip().split(u'\n');
    // One line stands ahead of the five levels, so lines[n] belongs to Rn. The size check returns
    // on failure and so keeps the indexes below in bounds.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[1].startsWith(u"R1 Minor from M1.0: "_s));
    QVERIFY(lines[2].startsWith(u"R2 Moderate from M5.0: "_s));
    QVERIFY(lines[3].startsWith(u"R3 Strong from X1.0: "_s));
    QVERIFY(lines[4].startsWith(u"R4 Severe from X10.0: "_s));
    QCOMPARE(lines[5], u"R5 Extreme from X20.0: complete HF radio blackout on the whole sunlit side for hours"_s);
}

QTEST_GUILESS_MAIN(TestRadioBlackout)
#include "tst_radioblackout.moc"
