// What the region tracker shows per region: cell texts, the risk colour rule
// with its inclusive thresholds, and the header line.

#include "ui/regions/regiontable.h"

#include "feeds/regionfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A bad literal in a data row is a mistake in the test itself, so it aborts the run and prints the
// text instead of counting as a failed row.
RegionRecord record_of(const QByteArray &json)
{
    const std::optional<RegionRecord> record = parse_region_record(json);
    if (!record)
        qFatal("bad test record %s", json.constData());
    return *record;
}

// Turns the fixed array into the type of the data columns, so that QCOMPARE can compare the two
// and name the first cell that differs.
QStringList to_list(const std::array<QString, REGION_COLUMN_COUNT> &cells)
{
    return QStringList(cells.begin(), cells.end());
}

// Colours are compared as text, so the spelling counts too: lower-case hex digits with a leading
// "#".
const QString RED = u"#ff3131"_s;
const QString ORANGE = u"#ff9800"_s;
const QString CYAN = u"#00e5ff"_s;

} // namespace

// All slots but the last go through region_row, which turns one record into texts, tips and
// colours with one entry per column. The last covers the line above the table.
class TestRegionTable : public QObject
{
    Q_OBJECT

private slots:
    void cell_texts_data();
    void cell_texts();
    void risk_colours_data();
    void risk_colours();
    void codes_in_words_data();
    void codes_in_words();
    void header_texts();
};

// The ten cells stand in column order: region number, location, magnetic class, spot class, area,
// spots, the C, M and X probabilities, and status.
void TestRegionTable::cell_texts_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("full record")
        << QByteArray(R"({"region":4478,"location":"S06E46","mag_class":"BGD","spot_class":"Fkc","area":920,)"
                      R"("number_spots":19,"c_flare_probability":75,"m_flare_probability":50,)"
                      R"("x_flare_probability":5,"status":"f"})")
        << QStringList({u"4478"_s, u"S06E46"_s, u"BGD"_s, u"Fkc"_s, u"920 MSH"_s, u"19"_s, u"75"_s, u"50"_s,
                        u"5"_s, u"On disk"_s});
    // Zero means two things. As a region number it is no number and shows a dash; as an area,
    // count or probability it is a measurement and shows its digits. The 0.0 keeps its point, and
    // the zero area keeps its unit.
    QTest::newRow("empty keys: dash for names, digits for counts")
        << QByteArray(R"({"region":0,"location":"","mag_class":null,"spot_class":null,"area":0,)"
                      R"("number_spots":0,"c_flare_probability":0,"m_flare_probability":0.0,)"
                      R"("x_flare_probability":0,"status":""})")
        << QStringList(
               {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"0 MSH"_s, u"0"_s, u"0"_s, u"0.0"_s, u"0"_s, u"-"_s});
    // The same zero-valued columns as above, now absent: a count that was not sent shows a dash,
    // so it cannot be taken for a measured zero.
    QTest::newRow("absent keys") << QByteArray("{}")
                                 << QStringList({u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s,
                                                 u"-"_s, u"-"_s, u"-"_s});
    // The fallback applies to the magnetic class alone and leaves its neighbours at a dash. The
    // area of 12.5 shows that fractions are not rounded away.
    QTest::newRow("mag_string stands in for an empty mag_class")
        << QByteArray(R"({"mag_class":"","mag_string":"Beta-Gamma","area":12.5})")
        << QStringList({u"-"_s, u"-"_s, u"Beta-Gamma"_s, u"-"_s, u"12.5 MSH"_s, u"-"_s, u"-"_s, u"-"_s,
                        u"-"_s, u"-"_s});
}

void TestRegionTable::cell_texts()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, cells);
    QCOMPARE(to_list(region_row(record_of(record)).texts), cells);
}

// SWPC's codes as a reader expects them, with what they stand for in the
// cell's tip: the place on the disk, the status and the area's unit.
void TestRegionTable::codes_in_words_data()
{
    // The fields are written without their outer braces, which the test adds before parsing.
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QStringList>("cells"); // Loc, Area, Status
    QTest::addColumn<QStringList>("tips");

    // The signs decide the words: latitude -6 is south, longitude 46 is east. That matches the
    // S06E46 the feed sends along.
    QTest::newRow("on the disk, as the real feed sends it")
        << QByteArray(R"("location":"S06E46","latitude":-6,"longitude":46,"area":920,"status":"f")")
        << QStringList{u"S06E46"_s, u"920 MSH"_s, u"On disk"_s}
        << QStringList{u"6\u00b0 south, 46\u00b0 east of the central meridian"_s,
                       u"Sunspot area in millionths of the solar hemisphere"_s,
                       u"SWPC status \u201cf\u201d: on the visible disk"_s};
    // The limb lies 90 degrees from the central meridian, so longitude -100 is 10 degrees behind
    // the western one. The degrees replace the unreadable text, and the tip says where the region
    // went. The absent area gets neither a value nor a tip.
    QTest::newRow("past the west limb: the star SWPC puts for W100")
        << QByteArray(R"("location":"N17W0*","latitude":17,"longitude":-100,"status":"d")")
        << QStringList{u"N17W100"_s, u"-"_s, u"Off disk"_s}
        << QStringList{u"17\u00b0 north, 100\u00b0 west of the central meridian, behind the west limb"_s,
                       QString(),
                       u"SWPC status \u201cd\u201d: turned past the west limb, off the visible disk"_s};
    // SWPC writes the central meridian as W00.
    QTest::newRow("centre of the disk")
        << QByteArray(R"("latitude":0,"longitude":0,"area":12.5)")
        << QStringList{u"N00W00"_s, u"12.5 MSH"_s, u"-"_s}
        << QStringList{u"on the equator, on the central meridian"_s,
                       u"Sunspot area in millionths of the solar hemisphere"_s, QString()};
    // With no degrees in the record the place is read out of the text itself: N08 gives 8 north
    // and W64 gives 64 west, without leading zeros in the tip. A status code without a known
    // meaning shows "Other", and the tip quotes the code.
    QTest::newRow("location text alone")
        << QByteArray(R"("location":"N08W64","status":"i")") << QStringList{u"N08W64"_s, u"-"_s, u"Other"_s}
        << QStringList{u"8\u00b0 north, 64\u00b0 west of the central meridian"_s, QString(),
                       u"SWPC status \u201ci\u201d, whose meaning SWPC does not publish"_s};
    // The latitude is text and the longitude is missing, so there are no degrees to fall back on,
    // and "W0*" is no place either: the cell says "Unknown" and the tip quotes what was sent. The
    // status tip leaves its markup out, because Qt tool tips render text that looks like HTML.
    QTest::newRow("unreadable location, markup in the status")
        << QByteArray(R"("location":"N17W0*","latitude":"17","status":"<b>x</b>")")
        << QStringList{u"Unknown"_s, u"-"_s, u"Other"_s}
        << QStringList{u"SWPC's location \u201cN17W0*\u201d is not a place on the disk"_s, QString(),
                       u"SWPC status (not readable), whose meaning SWPC does not publish"_s};
    // No latitude reaches 95, so the degrees are refused as a pair. The location text is empty
    // too, which gives a dash and not "Unknown": nothing was sent that could be quoted. An area
    // sent as text gets neither unit nor tip.
    QTest::newRow("degrees beyond the sphere")
        << QByteArray(R"("location":"","latitude":95,"longitude":-100,"area":"large")")
        << QStringList{u"-"_s, u"large"_s, u"-"_s} << QStringList{QString(), QString(), QString()};
}

void TestRegionTable::codes_in_words()
{
    QFETCH(QByteArray, fields);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, tips);
    const RegionRow row = region_row(record_of("{" + fields + "}"));
    // Columns 1, 4 and 9 are location, area and status. The extra parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    QCOMPARE((QStringList{row.texts[1], row.texts[4], row.texts[9]}), cells);
    QCOMPARE((QStringList{row.tips[1], row.tips[4], row.tips[9]}), tips);
    // The remaining seven columns, so that together with the three above all ten are checked.
    for (const std::size_t other : {0, 2, 3, 5, 6, 7, 8})
        QVERIFY(row.tips[other].isEmpty());
}

// The rule the rows bracket: red from X 5 or M 20, else orange from M 10 or C 40, and then for the
// whole row. Below that only probabilities are coloured, in cyan, and the other cells keep the
// table's own colour.
void TestRegionTable::risk_colours_data()
{
    QTest::addColumn<QByteArray>("probabilities");
    QTest::addColumn<QStringList>("colours");

    const QStringList red(10, RED);
    const QStringList orange(10, ORANGE);
    // Columns 6 to 8 are the C, M and X probabilities. An empty string means that no colour is
    // set.
    const auto plain = [](const QString &c, const QString &m, const QString &x) {
        return QStringList({{}, {}, {}, {}, {}, {}, c, m, x, {}});
    };

    QTest::newRow("X 5") << QByteArray(R"("x_flare_probability":5)") << red;
    QTest::newRow("M 20") << QByteArray(R"("m_flare_probability":20)") << red;
    // Just under both red limits, and the two are not added up: 4 is below 5 and 19 below 20. M 19
    // still passes the orange limit of 10.
    QTest::newRow("M 19 + X 4") << QByteArray(R"("m_flare_probability":19,"x_flare_probability":4)")
                                << orange;
    QTest::newRow("M 10") << QByteArray(R"("m_flare_probability":10)") << orange;
    QTest::newRow("C 40") << QByteArray(R"("c_flare_probability":40)") << orange;
    // The highest whole numbers that pass no limit, so this row fails if one of the three limits
    // slips down by one.
    QTest::newRow("C 39 + M 9 + X 4: cyan probabilities")
        << QByteArray(R"("c_flare_probability":39,"m_flare_probability":9,"x_flare_probability":4)")
        << plain(CYAN, CYAN, CYAN);
    // An integer 0 gets no colour, but a zero sent as 0.0 does. The absent X stays plain like the
    // integer.
    QTest::newRow("0 and absent never cyan, 0.0 cyan")
        << QByteArray(R"("c_flare_probability":0,"m_flare_probability":0.0)") << plain({}, CYAN, {});
    // Compared as sent: rounding to 5 first would turn the whole row red.
    QTest::newRow("X 4.99 below the line")
        << QByteArray(R"("x_flare_probability":4.99)") << plain({}, {}, CYAN);
}

void TestRegionTable::risk_colours()
{
    QFETCH(QByteArray, probabilities);
    QFETCH(QStringList, colours);
    // The first piece ends in a comma, so the data rows hold bare fields with no comma of their
    // own in front. Region and area have no bearing on the colours.
    const RegionRecord record = record_of(R"({"region":1,"area":20,)" + probabilities + "}");
    QCOMPARE(to_list(region_row(record).colours), colours);
}

// Loading, outage and a day with its count are three separate texts, so an empty table always
// comes with a reason.
void TestRegionTable::header_texts()
{
    QCOMPARE(region_header_loading(), u"Active regions - loading\u2026"_s);
    QCOMPARE(region_header_outage(), u"Active regions - no data / outage"_s);
    QCOMPARE(region_header_text(u"2026-06-26"_s, 9),
             u"Active regions - 2026-06-26 UTC  \u00b7  9 region(s)  (sorted by flare risk)  \u00b7  "
             u"double-click for detail"_s);
    // A day text holding a placeholder does not swallow the count.
    QVERIFY(region_header_text(u"%2"_s, 1).startsWith(u"Active regions - %2 UTC  \u00b7  1 region(s)"_s));
}

// Colours are handed over as strings and not as QColor or brushes, so the rows can be tested
// without a display.
QTEST_GUILESS_MAIN(TestRegionTable)
#include "tst_regiontable.moc"
