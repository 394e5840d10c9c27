// Proof that a test run under a comma-decimal locale really has one: the C
// library then writes "25,4" for 25.36, the fault the program's own number
// conversions must not share. Registered a second time with
// VANTREL_REQUIRE_COMMA_LOCALE=1 beside the other tests run under LC_ALL=de_DE.UTF-8,
// where a missing locale fails here instead of letting them pass unproven.

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"

#include <QtTest/QTest>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestCommaLocale final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void the_c_library_writes_a_decimal_comma();
    void the_program_writes_a_decimal_point();
};

void TestCommaLocale::initTestCase()
{
    // The application object has set the C library's locale from the
    // environment, as Qt does on Unix.
    const bool comma = std::localeconv()->decimal_point == QByteArrayView(",");
    if (!comma && qEnvironmentVariableIsSet("VANTREL_REQUIRE_COMMA_LOCALE"))
        QFAIL(qPrintable(u"LC_ALL=%1 gave no decimal comma: is the locale generated?"_s.arg(
            qEnvironmentVariable("LC_ALL"))));
    if (!comma)
        QSKIP("not run under a comma-decimal locale");
}

void TestCommaLocale::the_c_library_writes_a_decimal_comma()
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 25.36);
    QCOMPARE(QByteArray(buffer), QByteArray("25,4"));
}

void TestCommaLocale::the_program_writes_a_decimal_point()
{
    QCOMPARE(fixed_text(25.36, 1), u"25.4"_s);
    QCOMPARE(flux_to_class(2.536e-04), u"X2.5"_s);
    QCOMPARE(format_flux(2.536e-04), u"2.536e-04"_s);
    QCOMPARE(FlareClass::parse(u"X5.0").x_level(), 5);
    QCOMPARE(parse_number(u"2.5"), std::optional<double>(2.5));
    QCOMPARE(parse_number(u"2,5"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCommaLocale)
#include "tst_commalocale.moc"
