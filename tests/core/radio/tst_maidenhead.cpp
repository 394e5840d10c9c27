// Maidenhead locators: reading 4- and 6-character locators to their square's
// centre, refusing what is not one, and the locator of a latitude and
// longitude. The centres are worked out by hand: "JO62qm" is field J
// (10th, 0-20 E) and O (15th, 50-60 N), square 6 and 2 (12-14 E, 52-53 N),
// subsquare q (17th of 5') and m (13th of 2.5'): 13.3333-13.4167 E,
// 52.5-52.5417 N, centre 13.375 E, 52.5208 N.

#include "core/radio/maidenhead.h"

#include <QtTest/QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestMaidenhead final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_locator_data();
    void reads_locator();
    void refuses_data();
    void refuses();
    void locator_of_point_data();
    void locator_of_point();
};

void TestMaidenhead::reads_locator_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("square") << u"JO62"_s << 52.5 << 13.0;
    QTest::newRow("square, lower case") << u"jo62"_s << 52.5 << 13.0;
    QTest::newRow("subsquare") << u"JO62qm"_s << 52.520833 << 13.375;
    QTest::newRow("subsquare, mixed case, blanks") << u" jo62QM "_s << 52.520833 << 13.375;
    // The edge fields: A-R runs 180 W-180 E and 90 S-90 N.
    QTest::newRow("north-west field AR") << u"AR00"_s << 80.5 << -179.0;
    QTest::newRow("south-east field RA") << u"RA99"_s << -80.5 << 179.0;
    QTest::newRow("last subsquare at the north pole") << u"RR99xx"_s << 89.979167 << 179.958333;
    QTest::newRow("first subsquare at the south pole") << u"AA00aa"_s << -89.979167 << -179.958333;
}

void TestMaidenhead::reads_locator()
{
    QFETCH(QString, locator);
    QFETCH(double, lat);
    QFETCH(double, lon);

    const LocatorParse parse = parse_locator(locator);
    QVERIFY2(parse.centre, qPrintable(parse.error));
    QVERIFY(parse.error.isEmpty());
    QVERIFY2(std::abs(parse.centre->lat - lat) < 1e-5,
             qPrintable(QString::number(parse.centre->lat, 'f', 6)));
    QVERIFY2(std::abs(parse.centre->lon - lon) < 1e-5,
             qPrintable(QString::number(parse.centre->lon, 'f', 6)));
}

void TestMaidenhead::refuses_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<QString>("error");

    const QString length = u"A locator has 4 or 6 characters, like JO62 or JO62qm"_s;
    const QString field = u"A locator starts with two letters from A to R, like JO62"_s;
    const QString square = u"The third and fourth characters of a locator are digits, like JO62"_s;
    const QString subsquare =
        u"The fifth and sixth characters of a locator are letters from A to X, like JO62qm"_s;
    QTest::newRow("empty") << QString() << length;
    QTest::newRow("three") << u"JO6"_s << length;
    QTest::newRow("five") << u"JO62q"_s << length;
    QTest::newRow("eight") << u"JO62qm12"_s << length;
    QTest::newRow("field past R") << u"SA00"_s << field;
    QTest::newRow("latitude field past R") << u"JZ62"_s << field;
    QTest::newRow("zero for the letter O") << u"J062"_s << field;
    QTest::newRow("letter for a digit") << u"JOA2"_s << square;
    QTest::newRow("subsquare past X") << u"JO62qy"_s << subsquare;
    QTest::newRow("digit for a subsquare") << u"JO62q5"_s << subsquare;
}

void TestMaidenhead::refuses()
{
    QFETCH(QString, locator);
    QFETCH(QString, error);

    const LocatorParse parse = parse_locator(locator);
    QVERIFY(!parse.centre);
    QCOMPARE(parse.error, error);
}

void TestMaidenhead::locator_of_point_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("locator");

    // Munich at 48.14 N 11.58 E: 191.58 from 180 W is field J, square 5 and
    // 1.58 / (5/60) = 18.96, subsquare s; 138.14 from 90 S is field N,
    // square 8 and 0.14 / (2.5/60) = 3.36, subsquare d. The often quoted
    // JN58td starts at 11.5833 E (11 35'), east of the city centre.
    QTest::newRow("Munich") << 48.14 << 11.58 << u"JN58sd"_s;
    QTest::newRow("east Munich") << 48.14 << 11.60 << u"JN58td"_s;
    QTest::newRow("Berlin") << 52.52 << 13.40 << u"JO62qm"_s;
    QTest::newRow("Sydney") << -33.87 << 151.21 << u"QF56od"_s;
    QTest::newRow("north pole, 180 E") << 90.0 << 180.0 << u"RR99xx"_s;
    QTest::newRow("south pole, 180 W") << -90.0 << -180.0 << u"AA00aa"_s;
    QTest::newRow("just west of Greenwich") << 51.48 << -0.0001 << u"IO91xl"_s;
}

void TestMaidenhead::locator_of_point()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, locator);

    QCOMPARE(locator_of({lat, lon}), locator);
    // The subsquare's centre gives its locator back.
    QCOMPARE(locator_of(*parse_locator(locator).centre), locator);
}

QTEST_GUILESS_MAIN(TestMaidenhead)
#include "tst_maidenhead.moc"
