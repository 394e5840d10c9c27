// The program's number texts: exactly what printf writes in the C locale,
// whatever the user's locale, and decimals read only with a "." point.

#include "core/text/numbertext.h"

#include <QRandomGenerator>
#include <QtTest/QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Gives the expected text. `decimals` fills the "*" of the format, so the format must take an int
// and then a double, as "%.*f" and "%.*e" do.
QString printf_text(const char *format, int decimals, double value)
{
    // snprintf returns the full length even when the text is cut, and that many characters are
    // read back, so the buffer must hold the longest case: the largest double with three decimals
    // takes 309 digits, a point and 3 more, 313 in all.
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, decimals, value);
    return QString::fromLatin1(buffer, length);
}

} // namespace

class TestNumberText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void same_text_as_printf_in_c();
    void parse_number_data();
    void parse_number();
};

void TestNumberText::initTestCase()
{
    // printf is the oracle here, so it must write the C locale's point.
    std::setlocale(LC_NUMERIC, "C");
}

void TestNumberText::same_text_as_printf_in_c()
{
    QList<double> values = {0.0, -0.0, 1.0, 25.36, 0.05, 0.15, 0.25, 2.5e-05, 9.95e-07, 2.536e-04, 1e-09,
                            -3e-08, 1e22, 123456789.0, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed repeats the same random values on each run, so a failure can be reproduced.
    QRandomGenerator random(20261216);
    // Subtracting 0.5 gives both signs, and bounded() leaves out its upper end, so the powers run
    // from 1e-12 to 1e5.
    for (int i = 0; i < 20000; ++i)
        values << (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-12, 6));
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3}) {
            // Comparing texts rather than numbers lets NaN match and tells -0.0 from 0.0.
            QCOMPARE(fixed_text(value, decimals), printf_text("%.*f", decimals, value));
            QCOMPARE(scientific_text(value, decimals), printf_text("%.*e", decimals, value));
        }
    }
}

// Rows with ok false carry 0.0 only to fill the column; parse_number() does not look at it.
void TestNumberText::parse_number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << u"2.5"_s << true << 2.5;
    QTest::newRow("exponent") << u"2.536e-04"_s << true << 2.536e-04;
    QTest::newRow("plus sign") << u"+3"_s << true << 3.0;
    QTest::newRow("minus sign") << u"-1.5"_s << true << -1.5;
    QTest::newRow("decimal comma") << u"2,5"_s << false << 0.0;
    QTest::newRow("blank around") << u" 2.5"_s << false << 0.0;
    QTest::newRow("trailing text") << u"2.5x"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("plus alone") << u"+"_s << false << 0.0;
    QTest::newRow("two signs") << u"+-2"_s << false << 0.0;
    QTest::newRow("not ASCII") << u"2\u00b75"_s << false << 0.0;
}

void TestNumberText::parse_number()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // The namespace is spelled out because the slot of the same name hides the function here.
    const std::optional<double> parsed = vantrel::parse_number(QStringView(text));
    QCOMPARE(parsed.has_value(), ok);
    // A refused text leaves the optional empty, and an empty optional must not be dereferenced.
    if (ok)
        QCOMPARE(*parsed, value);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
