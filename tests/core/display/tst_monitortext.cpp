// Texts and label colours of the monitor window.

#include "core/display/monitortext.h"
#include "tests/support/textlook.h"

#include "core/flare/flareclass.h"

#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Each text is checked together with its look, because the monitor's labels carry meaning in both.
// Most slots come in pairs, where the _data slot fills the rows that the other one fetches.
class TestMonitorText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void class_color_data();
    void class_color();
    void radio_line_takes_the_class_colour_data();
    void radio_line_takes_the_class_colour();
    void autoupdate_data();
    void autoupdate();
    void reading_texts_of_a_sample();
    void time_tag_stands_in_for_a_missing_time_point();
    void satellite_text_data();
    void satellite_text();
};

// Expected looks for class texts as they may be read, malformed and empty ones among them.
void TestMonitorText::class_color_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<TextLook>("look");

    const auto bold = [](const char *colour) { return bold_look(colour); };
    QTest::newRow("A") << u"A0.0"_s << bold("lightblue");
    // The letter decides below X: a magnitude of 10.0 does not carry a B text over into C's
    // yellow.
    QTest::newRow("B10.0") << u"B10.0"_s << bold("lightblue");
    QTest::newRow("C") << u"C1.0"_s << bold("yellow");
    QTest::newRow("M") << u"M9.9"_s << bold("orange");
    QTest::newRow("X1") << u"X1.0"_s << bold("red");
    QTest::newRow("X4.9") << u"X4.9"_s << bold("red");
    QTest::newRow("X5") << u"X5.0"_s << bold("#66FF33");
    // X10 has no colour of its own, so X12.0 still shows the X5 one. The next change comes at X50.
    QTest::newRow("X12.0") << u"X12.0"_s << bold("#66FF33");
    QTest::newRow("X50") << u"X50.0"_s << bold("#ff00ff");
    // With no number to go by, an X counts as the lowest X step.
    QTest::newRow("bare X") << u"X"_s << bold("red");
    // A class text is read in either case, as its X level always was.
    QTest::newRow("lower-case c") << u"c1.0"_s << bold("yellow");
    QTest::newRow("lower-case x7") << u"x7"_s << bold("#66FF33");
    // An outage gets white, not the lightblue of a quiet A or B reading. The level alone cannot
    // tell them apart, since both are below_c.
    QTest::newRow("OUTAGE") << u"OUTAGE"_s << bold("white");
    QTest::newRow("empty") << QString() << bold("white");
}

void TestMonitorText::class_color()
{
    QFETCH(QString, flare_class);
    QFETCH(TextLook, look);
    QCOMPARE(class_look(FlareClass::parse(flare_class)), look);
}

// One colour scale for the class and radio lines: the radio line's colour is
// the class's (M orange beside R1, never R1's own yellow), limegreen below C.
void TestMonitorText::radio_line_takes_the_class_colour_data()
{
    QTest::addColumn<double>("flux");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");

    // Below C the two scales part: the radio line is limegreen where the class line is lightblue,
    // and no frequency is named.
    QTest::newRow("B5.0") << 5e-07 << u"Radio: no blackout"_s << u"limegreen"_s;
    QTest::newRow("C4.2") << 4.2e-06
                          << u"Radio: no blackout \u00b7 HF below 11 MHz weakened on the sunlit side"_s
                          << u"yellow"_s;
    // 9.97e-07 lies under the C bound of 1e-06, but 9.97 rounds to 10.0 and is shown as C1.0. The
    // radio line has to go by the rounded class, or it would be green beside a yellow C1.0.
    QTest::newRow("C1.0 by rounding")
        << 9.97e-07 << u"Radio: no blackout \u00b7 HF below 5 MHz weakened on the sunlit side"_s
        << u"yellow"_s;
    QTest::newRow("M1.0 R1") << 1e-05
                             << u"Radio: R1 Minor \u00b7 HF up to 15 MHz absorbed on the sunlit side"_s
                             << u"orange"_s;
    QTest::newRow("M5.2 R2") << 5.2e-05
                             << u"Radio: R2 Moderate \u00b7 HF up to 22 MHz absorbed on the sunlit side"_s
                             << u"orange"_s;
    QTest::newRow("X2.0 R3") << 2e-04
                             << u"Radio: R3 Strong \u00b7 HF up to 28 MHz absorbed on the sunlit side"_s
                             << u"red"_s;
    QTest::newRow("X5.0 R3") << 5e-04
                             << u"Radio: R3 Strong \u00b7 HF up to 32 MHz absorbed on the sunlit side"_s
                             << u"#66FF33"_s;
    // The radio scale and the colour scale have different steps: R5 is already reached here, while
    // the colour changes only at X50.
    QTest::newRow("X20 R5") << 2e-03
                            << u"Radio: R5 Extreme \u00b7 HF up to 38 MHz absorbed on the sunlit side"_s
                            << u"#66FF33"_s;
    QTest::newRow("X50 R5") << 5e-03
                            << u"Radio: R5 Extreme \u00b7 HF up to 42 MHz absorbed on the sunlit side"_s
                            << u"#ff00ff"_s;
    // NaN stands for a missing reading and gives the same calm line as a flux below C.
    QTest::newRow("no reading") << std::numeric_limits<double>::quiet_NaN() << u"Radio: no blackout"_s
                                << u"limegreen"_s;
}

void TestMonitorText::radio_line_takes_the_class_colour()
{
    QFETCH(double, flux);
    QFETCH(QString, text);
    QFETCH(QString, colour);

    const LabelLook look = radio_look(flux);
    QCOMPARE(look.text, text);
    // Named so that the bytes live as long as the pointer taken from them.
    const QByteArray expected = colour.toLatin1();
    QCOMPARE(look.look, bold_look(expected.constData()));
    // From about 9.95e-07 the class text rounds up to C1.0, and from there both lines must look
    // the same. Lower fluxes are left out because limegreen and lightblue differ there on purpose.
    if (std::isfinite(flux) && flux >= 9.95e-07)
        QCOMPARE(look.look, class_look(FlareClass::from_flux(flux)));
}

void TestMonitorText::autoupdate_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("10 s") << 10 << u"auto updates every 10 seconds"_s;
    QTest::newRow("59 s") << 59 << u"auto updates every 59 seconds"_s;
    // Only whole minutes are told in minutes, and one minute is singular. 90 s is not a whole
    // number of minutes, so it stays in seconds.
    QTest::newRow("60 s") << 60 << u"auto updates every 1 minute"_s;
    QTest::newRow("90 s") << 90 << u"auto updates every 90 seconds"_s;
    QTest::newRow("120 s") << 120 << u"auto updates every 2 minutes"_s;
}

void TestMonitorText::autoupdate()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(autoupdate_text(seconds), text);
}

void TestMonitorText::reading_texts_of_a_sample()
{
    FluxSample sample;
    // The dereference needs a tag that parses, which this fixed one does.
    sample.time = *parse_time_tag(std::string_view("2026-08-12T08:55:00Z"));
    sample.flux = 2.3e-05;
    // The number alone must give "GOES-16", with no decimals.
    sample.satellite.number = 16;

    // Goes the whole way from sample to reading to texts. The class is worked out from the flux on
    // the way: 2.3e-05 is 2.3 times the M unit of 1e-05, so M2.3.
    const ReadingTexts texts = reading_texts(FluxReading::from_sample(sample));
    QCOMPARE(texts.satellite, u"Satellite: GOES-16"_s);
    QCOMPARE(texts.time, u"Time: 2026-08-12 08:55:00 UTC"_s);
    QCOMPARE(texts.flux, u"Flux: 2.300e-05"_s);
    QCOMPARE(texts.flare_class, u"Class: M2.3"_s);
}

void TestMonitorText::time_tag_stands_in_for_a_missing_time_point()
{
    // Filled by hand rather than through from_sample(), so only the time text is set and no time
    // point.
    FluxReading reading;
    reading.outage = false;
    reading.time = u"2026-08-12T08:55:00Z"_s;
    QCOMPARE(reading_texts(reading).time, u"Time: 2026-08-12 08:55:00 UTC"_s);
    // A text that does not parse is shown as it came, so the label still tells what was received.
    reading.time = u"not a time"_s;
    QCOMPARE(reading_texts(reading).time, u"Time: not a time"_s);
}

void TestMonitorText::satellite_text_data()
{
    QTest::addColumn<double>("number"); // NaN: no number
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A table column needs a value in each row, so NaN marks the rows without a number.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("whole number") << 16.0 << QString() << u"16"_s;
    // A fraction must not be cut off, while a whole 16.0 loses its decimals.
    QTest::newRow("fraction kept") << 16.5 << QString() << u"16.5"_s;
    QTest::newRow("sent as text") << none << u"18"_s << u"18"_s;
    QTest::newRow("missing") << none << QString() << u"?"_s;
}

void TestMonitorText::satellite_text()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SatelliteValue value;
    // For NaN the field is left untouched. Writing NaN into it would test a number that is present
    // but invalid, which is a different case.
    if (!std::isnan(number))
        value.number = number;
    value.text = text;
    QCOMPARE(value.to_text(), expected);
}

// Looks and colours are compared as plain values, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestMonitorText)
#include "tst_monitortext.moc"
