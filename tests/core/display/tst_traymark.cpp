// The tray icon's class mark: none below C, one per letter from C up, the
// X levels all marked X.

#include "core/display/traymark.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// The mark goes by the letter alone, so it is coarser than the monitor's colours, which split X
// further.
class TestTrayMark final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mark_of_a_class_data();
    void mark_of_a_class();
    void no_reading_yet_has_no_mark();
    void the_outage_mark_is_no_class_colour();
};

void TestTrayMark::mark_of_a_class_data()
{
    QTest::addColumn<QString>("flare_class");
    // Marks are held as int, which needs no metatype declaration for the enum, and are cast back
    // where a TrayMark is wanted.
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("colour");
    QTest::newRow("A1.0") << u"A1.0"_s << int(TrayMark::None) << QString();
    QTest::newRow("B9.9") << u"B9.9"_s << int(TrayMark::None) << QString();
    QTest::newRow("C1.0") << u"C1.0"_s << int(TrayMark::C) << u"#ffeb3b"_s;
    QTest::newRow("M9.9") << u"M9.9"_s << int(TrayMark::M) << u"#ff9800"_s;
    QTest::newRow("X1.0") << u"X1.0"_s << int(TrayMark::X) << u"#ff3131"_s;
    // X55.0 keeps the mark and colour of X1.0.
    QTest::newRow("X55.0") << u"X55.0"_s << int(TrayMark::X) << u"#ff3131"_s;
    QTest::newRow("empty") << QString() << int(TrayMark::None) << QString();
    QTest::newRow("not a class") << u"?"_s << int(TrayMark::None) << QString();
}

void TestTrayMark::mark_of_a_class()
{
    QFETCH(QString, flare_class);
    QFETCH(int, mark);
    QFETCH(QString, colour);
    QCOMPARE(int(tray_mark_for(FlareClass::parse(flare_class))), mark);
    // The overload for an optional class must agree with the plain one whenever a class is
    // present.
    QCOMPARE(int(tray_mark_for(std::optional(FlareClass::parse(flare_class)))), mark);
    const char *drawn = tray_mark_colour(TrayMark(mark));
    // A mark without a colour may come as a null pointer, which is turned into the empty text of
    // the None rows.
    QCOMPARE(drawn ? QString::fromLatin1(drawn).toLower() : QString(), colour);
}

void TestTrayMark::no_reading_yet_has_no_mark()
{
    QCOMPARE(tray_mark_for(std::optional<FlareClass>()), TrayMark::None);
}

// The outage mark is drawn in none of the class colours.
void TestTrayMark::the_outage_mark_is_no_class_colour()
{
    const QString outage = QString::fromLatin1(tray_mark_colour(TrayMark::Outage)).toLower();
    // An empty text would differ from each class colour and let the loop below pass for nothing.
    // Both sides are lowered, since hex colours may be written in either case.
    QVERIFY(!outage.isEmpty());
    for (const TrayMark mark : {TrayMark::C, TrayMark::M, TrayMark::X})
        QVERIFY(outage != QString::fromLatin1(tray_mark_colour(mark)).toLower());
}

QTEST_GUILESS_MAIN(TestTrayMark)
#include "tst_traymark.moc"
