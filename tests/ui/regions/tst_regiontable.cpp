// What the region tracker shows per region: cell texts, the risk colour rule
// with its inclusive thresholds, and the header line.

#include "ui/regions/regiontable.h"

#include "feeds/regionfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

RegionRecord record_of(const QByteArray &json)
{
    const std::optional<RegionRecord> record = parse_region_record(json);
    if (!record)
        qFatal("bad test record %s", json.constData());
    return *record;
}

QStringList to_list(const std::array<QString, REGION_COLUMN_COUNT> &cells)
{
    return QStringList(cells.begin(), cells.end());
}

const QString RED = u"#ff3131"_s;
const QString ORANGE = u"#ff9800"_s;
const QString CYAN = u"#00e5ff"_s;

} // namespace

class TestRegionTable : public QObject
{
    Q_OBJECT

private slots:
    void cell_texts_data();
    void cell_texts();
    void risk_colours_data();
    void risk_colours();
    void header_texts();
};

void TestRegionTable::cell_texts_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("full record")
        << QByteArray(R"({"region":4478,"location":"S06E46","mag_class":"BGD","spot_class":"Fkc","area":920,)"
                      R"("number_spots":19,"c_flare_probability":75,"m_flare_probability":50,)"
                      R"("x_flare_probability":5,"status":"f"})")
        << QStringList({u"4478"_s, u"S06E46"_s, u"BGD"_s, u"Fkc"_s, u"920"_s, u"19"_s, u"75"_s, u"50"_s,
                        u"5"_s, u"f"_s});
    QTest::newRow("empty keys: dash for names, digits for counts")
        << QByteArray(R"({"region":0,"location":"","mag_class":null,"spot_class":null,"area":0,)"
                      R"("number_spots":0,"c_flare_probability":0,"m_flare_probability":0.0,)"
                      R"("x_flare_probability":0,"status":""})")
        << QStringList({u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"0"_s, u"0"_s, u"0"_s, u"0.0"_s, u"0"_s, u"-"_s});
    QTest::newRow("absent keys") << QByteArray("{}")
                                 << QStringList({u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s,
                                                 u"-"_s, u"-"_s, u"-"_s});
    QTest::newRow("mag_string stands in for an empty mag_class")
        << QByteArray(R"({"mag_class":"","mag_string":"Beta-Gamma","area":12.5})")
        << QStringList(
               {u"-"_s, u"-"_s, u"Beta-Gamma"_s, u"-"_s, u"12.5"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s});
}

void TestRegionTable::cell_texts()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, cells);
    QCOMPARE(to_list(region_row(record_of(record)).texts), cells);
}

void TestRegionTable::risk_colours_data()
{
    QTest::addColumn<QByteArray>("probabilities");
    QTest::addColumn<QStringList>("colours");

    const QStringList red(10, RED);
    const QStringList orange(10, ORANGE);
    const auto plain = [](const QString &c, const QString &m, const QString &x) {
        return QStringList({{}, {}, {}, {}, {}, {}, c, m, x, {}});
    };

    QTest::newRow("X 5") << QByteArray(R"("x_flare_probability":5)") << red;
    QTest::newRow("M 20") << QByteArray(R"("m_flare_probability":20)") << red;
    QTest::newRow("M 19 + X 4") << QByteArray(R"("m_flare_probability":19,"x_flare_probability":4)")
                                << orange;
    QTest::newRow("M 10") << QByteArray(R"("m_flare_probability":10)") << orange;
    QTest::newRow("C 40") << QByteArray(R"("c_flare_probability":40)") << orange;
    QTest::newRow("C 39 + M 9 + X 4: cyan probabilities")
        << QByteArray(R"("c_flare_probability":39,"m_flare_probability":9,"x_flare_probability":4)")
        << plain(CYAN, CYAN, CYAN);
    QTest::newRow("0 and absent never cyan, 0.0 cyan")
        << QByteArray(R"("c_flare_probability":0,"m_flare_probability":0.0)") << plain({}, CYAN, {});
    QTest::newRow("X 4.99 below the line")
        << QByteArray(R"("x_flare_probability":4.99)") << plain({}, {}, CYAN);
}

void TestRegionTable::risk_colours()
{
    QFETCH(QByteArray, probabilities);
    QFETCH(QStringList, colours);
    const RegionRecord record = record_of(R"({"region":1,"area":20,)" + probabilities + "}");
    QCOMPARE(to_list(region_row(record).colours), colours);
}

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

QTEST_GUILESS_MAIN(TestRegionTable)
#include "tst_regiontable.moc"
