// Which rows each filter mode of the flare history keeps, the row colours and
// the texts the window writes.

#include "tests/support/textlook.h"
#include "ui/graph/graphstrokes.h"
#include "ui/history/historyfilter.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Checks the flare history's plain functions: which classes each filter mode lets through, the
// colour of a row, and the header and status texts. Three of the tests are table-driven: Qt Test
// runs the function ending in _data first, then calls its partner once per row, and QFETCH picks
// the columns up by name and type. The tests share no state, so they can run in any order.
class TestHistoryFilter final : public QObject
{
    Q_OBJECT

private slots:
    void class_ok_data();
    void class_ok();
    void empty_class_passes_no_mode();
    void row_color_data();
    void row_color();
    void header_text();
    void jump_status_data();
    void jump_status();
};

// Each digit of the expected string is one mode, counted from the left. X7.3 gives 10011001: it
// passes modes 0, 3, 4 and 7, so All, X, X5 and C+M+X.
void TestHistoryFilter::class_ok_data()
{
    QTest::addColumn<QString>("cls");
    // Expected result for modes 0..7: All, C, M, X, X5, X10, X50, C+M+X...
    QTest::addColumn<QString>("expected");

    QTest::newRow("A1.0") << u"A1.0"_s << u"10000000"_s;
    QTest::newRow("B9.9") << u"B9.9"_s << u"10000000"_s;
    QTest::newRow("C3.1") << u"C3.1"_s << u"11000001"_s;
    QTest::newRow("lower-case c") << u"c3.1"_s << u"11000001"_s;
    QTest::newRow("M4.0") << u"M4.0"_s << u"10100001"_s;
    QTest::newRow("X1.2") << u"X1.2"_s << u"10010001"_s;
    QTest::newRow("X7.3") << u"X7.3"_s << u"10011001"_s;
    // The X levels are bands, not minimums: X12.0 passes X10 but no longer X5, though plain X
    // still takes it.
    QTest::newRow("X12.0") << u"X12.0"_s << u"10010101"_s;
    QTest::newRow("X50.1") << u"X50.1"_s << u"10010011"_s;
    QTest::newRow("X5.0 lower bound") << u"X5.0"_s << u"10011001"_s;
    QTest::newRow("X49.9 below X50") << u"X49.9"_s << u"10010101"_s;
    QTest::newRow("OUTAGE text") << u"OUTAGE"_s << u"10000000"_s;
}

void TestHistoryFilter::class_ok()
{
    QFETCH(QString, cls);
    QFETCH(QString, expected);
    QString got;
    // The loop covers the whole mode table, so a mode added there makes the result longer and
    // fails each row until its expected string gains a digit.
    for (int mode = 0; mode < int(HISTORY_FILTER_ENTRIES.size()); ++mode)
        got += history_class_ok(cls, mode) ? u'1' : u'0';
    QCOMPARE(got, expected);
}

// Unlike the text OUTAGE, which mode 0 keeps, an empty class is dropped even by All.
void TestHistoryFilter::empty_class_passes_no_mode()
{
    for (int mode = 0; mode < int(HISTORY_FILTER_ENTRIES.size()); ++mode)
        QVERIFY2(!history_class_ok(u"", mode), qPrintable(QString::number(mode)));
}

void TestHistoryFilter::row_color_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("color");
    QTest::newRow("X") << u"X1.2"_s << u"#ff3131"_s;
    // Each X level in the graph's colour, so that a row reads as its line did.
    QTest::newRow("X4.9") << u"X4.9"_s << u"#ff3131"_s;
    // The colours are compared as strings, so the case of the hex digits counts.
    QTest::newRow("X5") << u"X5.0"_s << u"#66FF33"_s;
    QTest::newRow("X10") << u"X12.0"_s << u"#66FF33"_s;
    QTest::newRow("X50") << u"X50.1"_s << u"#ff00ff"_s;
    QTest::newRow("M") << u"M2.3"_s << u"#ff9800"_s;
    QTest::newRow("C") << u"C1.0"_s << u"#ffeb3b"_s;
    QTest::newRow("B: text colour") << u"B3.2"_s << QString();
    QTest::newRow("lower-case x is an X") << u"x1.2"_s << u"#ff3131"_s;
    QTest::newRow("no class: text colour") << u"OUTAGE"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestHistoryFilter::row_color()
{
    QFETCH(QString, cls);
    QFETCH(QString, color);
    QCOMPARE(history_row_color(cls), color);
    // An empty colour means the row keeps the text colour, so only coloured rows are held against
    // the graph's own line colour.
    if (!color.isEmpty())
        QCOMPARE(history_row_color(cls), QLatin1StringView(flux_line_color(FlareClass::parse(cls))));
}

void TestHistoryFilter::header_text()
{
    QCOMPARE(history_header_text(3, 10, u"/home/u/.local/share/Vantrel/flares.csv"_s),
             u"Flare history - 3 shown / 10 total  \u00b7  /home/u/.local/share/Vantrel/flares.csv"_s);
    // A path with a placeholder-like part is shown as it is.
    QCOMPARE(history_header_text(0, 0, u"/tmp/%1/flares.csv"_s),
             u"Flare history - 0 shown / 0 total  \u00b7  /tmp/%1/flares.csv"_s);
}

void TestHistoryFilter::jump_status_data()
{
    QTest::addColumn<QString>("event_time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextLook>("look"); // no colour: the line keeps its look
    QTest::newRow("feed time tag")
        << u"2026-08-12T08:55:00Z"_s
        << u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 6h of live flux"_s
        << bold_look(palette::LOW_FLUX);
    QTest::newRow("unparseable") << u"yesterday"_s << u"Status: History - yesterday (open graph)"_s
                                 << TextLook{};
    QTest::newRow("empty") << QString() << u"Status: History - no time (open graph)"_s << TextLook{};
}

void TestHistoryFilter::jump_status()
{
    QFETCH(QString, event_time);
    QFETCH(QString, text);
    QFETCH(TextLook, look);
    const HistoryJumpStatus status = history_jump_status(event_time, 6);
    QCOMPARE(status.text, text);
    // A missing look compares equal to a default TextLook, which is how the last two rows expect
    // no colour.
    QCOMPARE(status.look.value_or(TextLook{}), look);
}

// Runs under a QCoreApplication, so a test that creates a widget can't be added here without
// changing this macro.
QTEST_GUILESS_MAIN(TestHistoryFilter)
#include "tst_historyfilter.moc"
