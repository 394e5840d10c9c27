// What the region card shows: region number, dates, form rows and the outside
// viewer addresses, with feed values kept inside their query values.

#include "ui/regions/regioncard.h"

#include "feeds/regionfeed.h"
#include "tests/support/loopbackserver.h"

#include <QUrlQuery>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Turns one JSON object into a record through parse_region_record. Text that does not parse ends
// the whole run in qFatal, since a helper that returns a value cannot use QVERIFY, which leaves
// the function with a bare return. The dereference below is therefore reached with a record in
// hand.
RegionRecord record_of(const QByteArray &json)
{
    const std::optional<RegionRecord> record = parse_region_record(json);
    if (!record)
        qFatal("bad test record %s", json.constData());
    return *record;
}

// A data row can hold a QString but no optional, so a null QString stands for "no day given". The
// test is isNull and not isEmpty: u""_s has to pass through as a day that was given but is empty,
// which is a case of its own in the table.
std::optional<QString> day_of(const QString &day)
{
    return day.isNull() ? std::nullopt : std::optional<QString>(day);
}

// Gives the value of the first row whose label matches exactly. The marker returned for a missing
// row lets a data row expect absence, and keeps that apart from a row that is there with an empty
// value.
QString row_value(const RegionCard &card, const QString &label)
{
    for (const RegionCardRow &row : card.rows) {
        if (row.label == label)
            return row.value;
    }
    return u"<no row>"_s;
}

} // namespace

// QtTest runs a slot once per row of the table filled by the slot of the same name with _data at
// its end. QFETCH finds a column by name and type, so a column renamed in one of the two has to be
// renamed in the other.
class TestRegionCard : public QObject
{
    Q_OBJECT

private slots:
    void derived_texts_data();
    void derived_texts();
    void fixed_rows_in_order_then_present_extras();
    void row_values_data();
    void row_values();
    void extra_row_label_data();
    void extra_row_label();
    void viewer_links_of_the_top_region();
    void feed_values_stay_inside_the_query_data();
    void feed_values_stay_inside_the_query();
    void viewer_hosts_are_settings();
};

// The rows pin which source each text is taken from. The number comes from region, then ar. The
// compact date tries the given day, observed_date and then date, while the observed text stops
// before date.
void TestRegionCard::derived_texts_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("given_day");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("observed");

    // A null region and an ar of 0 both count as no number, which leaves "?". The given day still
    // reaches both dates, in the link without its dashes: 2026-08-12 becomes 20260812.
    QTest::newRow("both numbers empty") << QByteArray(R"({"region":null,"ar":0})") << u"2026-08-12"_s
                                        << u"?"_s << u"20260812"_s << u"2026-08-12"_s;
    // Region 0 is passed over as empty, so ar supplies the 12. With no day from any source the two
    // dates differ in their placeholder: "?" in the link, "-" in the visible text.
    QTest::newRow("region 0, ar 12") << QByteArray(R"({"region":0,"ar":12})") << QString() << u"12"_s
                                     << u"?"_s << u"-"_s;
    // Three different days, so the result tells which one was taken: the 12th is the given day,
    // the 11th observed_date and the 10th date.
    QTest::newRow("given day wins") << QByteArray(
                                           R"({"region":7,"observed_date":"2026-08-11","date":"2026-08-10"})")
                                    << u"2026-08-12"_s << u"7"_s << u"20260812"_s << u"2026-08-12"_s;
    QTest::newRow("record day without a given one")
        << QByteArray(R"({"region":7,"observed_date":"2026-08-11","date":"2026-08-10"})") << QString()
        << u"7"_s << u"20260811"_s << u"2026-08-11"_s;
    // A bare date is good enough for the link, giving 20260810, but is not shown as the day of
    // observation.
    QTest::newRow("only date: link uses it, observed does not")
        << QByteArray(R"({"region":7,"date":"2026-08-10"})") << QString() << u"7"_s << u"20260810"_s
        << u"-"_s;
    QTest::newRow("empty given day falls through")
        << QByteArray(R"({"region":7,"observed_date":"2026-08-11"})") << u""_s << u"7"_s << u"20260811"_s
        << u"2026-08-11"_s;
}

void TestRegionCard::derived_texts()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, given_day);
    QFETCH(QString, number);
    QFETCH(QString, compact);
    QFETCH(QString, observed);

    const RegionCard card = region_card(record_of(record), day_of(given_day), Settings());
    QCOMPARE(card.region_number, number);
    QCOMPARE(card.compact_date, compact);
    QCOMPARE(card.observed_text, observed);
    // The number and date shown on the card have to be the ones in its first link too,
    // placeholders included. They are read back decoded, so a "?" compares as itself however the
    // address encodes it.
    QCOMPARE(card.viewers[0].text, u"SolarMonitor - AR "_s + number);
    const QUrlQuery query(card.viewers[0].url);
    QCOMPARE(query.queryItemValue(u"region"_s, QUrl::FullyDecoded), number);
    QCOMPARE(query.queryItemValue(u"date"_s, QUrl::FullyDecoded), compact);
}

// The record holds nothing but extra keys, yet the nine fixed rows come first: a fixed row is
// shown even when its field is absent, an extra one when its field has a value. Comparing the
// whole list catches a missing, surplus or misplaced row alike.
void TestRegionCard::fixed_rows_in_order_then_present_extras()
{
    // Extras in reverse feed order still come in the card's own order.
    const RegionCard card = region_card(
        record_of(R"({"spot_count":3,"longitudinal_extent":9,"penumbra_class":"k","zurich_class":"F",)"
                  R"("longitude":-46,"latitude":-6,"carrington_longitude":76})"),
        std::nullopt, Settings());
    QStringList labels;
    for (const RegionCardRow &row : card.rows)
        labels << row.label;
    // No X5 or X10 rows: SWPC gives no such probability.
    QCOMPARE(labels, QStringList({u"Location"_s, u"Mag class"_s, u"Spot class"_s, u"Area"_s,
                                  u"Number of spots"_s, u"C-flare probability"_s, u"M-flare probability"_s,
                                  u"X-flare probability"_s, u"Status"_s, u"Carrington Longitude"_s,
                                  u"Latitude"_s, u"Longitude"_s, u"Zurich Class"_s, u"Penumbra Class"_s,
                                  u"Longitudinal Extent"_s, u"Spot Count"_s}));
}

void TestRegionCard::row_values_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // Zero is a value, not a gap: a region on the equator keeps its latitude row.
    QTest::newRow("latitude 0 shows a row")
        << QByteArray(R"({"latitude":0})") << u"Latitude"_s << u"0\u00b0"_s;
    // The degree sign goes on numbers. Text already carries its own notation, and "N17" with a
    // sign added would be wrong.
    QTest::newRow("a latitude sent as text stays as sent")
        << QByteArray(R"({"latitude":"N17"})") << u"Latitude"_s << u"N17"_s;
    QTest::newRow("latitude null shows none")
        << QByteArray(R"({"latitude":null})") << u"Latitude"_s << u"<no row>"_s;
    // An empty mag_class counts as missing, so mag_string fills in; when both have text, mag_class
    // wins, as the next row shows.
    QTest::newRow("mag_string when mag_class is empty")
        << QByteArray(R"({"mag_class":"","mag_string":"Beta"})") << u"Mag class"_s << u"Beta"_s;
    QTest::newRow("mag_class when present")
        << QByteArray(R"({"mag_class":"BG","mag_string":"Beta"})") << u"Mag class"_s << u"BG"_s;
    QTest::newRow("an X5 probability makes no row")
        << QByteArray(R"({"x5_flare_probability":1})") << u"X5-flare prob %"_s << u"<no row>"_s;
    // The percent sign belongs to a value. Without one the row shows a bare "-".
    QTest::newRow("absent probability") << QByteArray("{}") << u"X-flare probability"_s << u"-"_s;
    // Empty text is not treated alike in all fields: spot_class keeps it, while an empty status in
    // the next row turns into "-".
    QTest::newRow("empty text stays empty") << QByteArray(R"({"spot_class":""})") << u"Spot class"_s << u""_s;
    QTest::newRow("no status") << QByteArray(R"({"status":""})") << u"Status"_s << u"-"_s;
    QTest::newRow("0 is 0") << QByteArray(R"({"area":0})") << u"Area"_s << u"0 MSH"_s;
    // The number is shown the way the feed wrote it. Formatting it afresh from a double could drop
    // the point and give "1%".
    QTest::newRow("real keeps its point")
        << QByteArray(R"({"m_flare_probability":1.0})") << u"M-flare probability"_s << u"1.0%"_s;
    // The location text ends in a star and cannot be shown as a place, so the degrees replace it:
    // latitude 17 is positive and gives N17, longitude -100 is negative and gives W100.
    QTest::newRow("N17W0* from its degrees")
        << QByteArray(R"({"location":"N17W0*","latitude":17,"longitude":-100})") << u"Location"_s
        << u"N17W100"_s;
}

void TestRegionCard::row_values()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QCOMPARE(row_value(region_card(record_of(record), std::nullopt, Settings()), label), value);
}

// The key is split at its underscores and each word gets one capital with the rest in lower case,
// so "ZURICH_class" loses its capitals and becomes "Zurich Class".
void TestRegionCard::extra_row_label_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("two words") << u"carrington_longitude"_s << u"Carrington Longitude"_s;
    QTest::newRow("one word") << u"latitude"_s << u"Latitude"_s;
    QTest::newRow("mixed case") << u"ZURICH_class"_s << u"Zurich Class"_s;
}

void TestRegionCard::extra_row_label()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    // The qualifier is needed: inside this class the plain name finds the test slot and hides the
    // function under test.
    QCOMPARE(vantrel::extra_row_label(key), label);
}

void TestRegionCard::viewer_links_of_the_top_region()
{
    const RegionFetch fetch =
        parse_solar_regions(read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s)));
    // front() on an empty list is undefined, so a fixture without regions has to stop the test
    // here.
    QVERIFY(!fetch.regions.empty());
    const RegionCard card = region_card(fetch.regions.front(), fetch.day, Settings());

    const QStringList texts({u"SolarMonitor - AR 4478"_s, u"SDO Data (AIA / HMI)"_s,
                             u"HMI Latest Magnetograms"_s, u"SWPC Solar Region Summary"_s,
                             u"SWPC Solar Synoptic Map"_s});
    const QStringList urls({u"https://www.solarmonitor.org/index.php?date=20260626&region=4478"_s,
                            u"https://sdo.gsfc.nasa.gov/data/"_s, u"https://jsoc.stanford.edu/hmi_latest"_s,
                            u"https://www.swpc.noaa.gov/products/solar-region-summary"_s,
                            u"https://www.swpc.noaa.gov/products/solar-synoptic-map"_s});
    // Both lists are indexed by the viewer's position, so a viewer added to the card needs an
    // entry at the same place in each of them.
    for (std::size_t i = 0; i < card.viewers.size(); ++i) {
        QCOMPARE(card.viewers[i].text, texts[qsizetype(i)]);
        QCOMPARE(card.viewers[i].url.toString(QUrl::FullyEncoded), urls[qsizetype(i)]);
    }
}

// The texts hold characters that mean something in an address. Left unencoded, "&" would begin
// another query item and "#" would cut the query off as a fragment.
void TestRegionCard::feed_values_stay_inside_the_query_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("date");
    QTest::newRow("ampersand, hash and spaces") << u"4478 & region=1#top"_s << u"2026-06-26"_s;
    // The percent sign itself must be encoded. Otherwise the "%26" in this text would be read back
    // as "&" and "%2B" as "+", and the value would no longer match what the feed sent.
    QTest::newRow("plus and percent") << u"44+78 %26 %2B"_s << u"2026/06/26?x=1"_s;
    QTest::newRow("path characters") << u"../../admin"_s << u"/etc/passwd"_s;
}

void TestRegionCard::feed_values_stay_inside_the_query()
{
    QFETCH(QString, region);
    QFETCH(QString, date);

    // The region text is pasted into the JSON without escaping, so a data row must not contain a
    // double quote or a backslash.
    const RegionCard card = region_card(
        record_of(QByteArray(R"({"region":")") + region.toUtf8() + QByteArray(R"("})")), date, Settings());
    const QUrl url(card.viewers[0].url.toString(QUrl::FullyEncoded)); // as the browser receives it
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), u"https"_s);
    QCOMPARE(url.host(), u"www.solarmonitor.org"_s);
    QCOMPARE(url.path(), u"/index.php"_s);
    QVERIFY(!url.hasFragment());
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // An "&" that slipped through would show up as a third item.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].first, u"date"_s);
    // Dashes are the one thing taken out of the day: "2026/06/26?x=1" keeps its slashes and its
    // question mark.
    QCOMPARE(items[0].second, QString(date).remove(u'-'));
    QCOMPARE(items[1].first, u"region"_s);
    QCOMPARE(items[1].second, region);
}

// Four variables feed five viewers, as the last two share the SWPC web host. Different ports show
// that each address uses its own setting.
void TestRegionCard::viewer_hosts_are_settings()
{
    qputenv("VANTREL_SOLARMONITOR_URL", "http://127.0.0.1:9001");
    // The one base address with a slash at its end. The link below must still read 9002/data/ and
    // not 9002//data/.
    qputenv("VANTREL_SDO_URL", "http://127.0.0.1:9002/");
    qputenv("VANTREL_JSOC_URL", "http://127.0.0.1:9003");
    qputenv("VANTREL_SWPC_WEB_URL", "http://127.0.0.1:9004");
    const Settings settings = Settings::from_environment();
    // Removed as soon as the settings are read and before the first check: a failing QCOMPARE
    // leaves the function at once, and the variables would stay set for whatever runs later in
    // this process.
    for (const char *name :
         {"VANTREL_SOLARMONITOR_URL", "VANTREL_SDO_URL", "VANTREL_JSOC_URL", "VANTREL_SWPC_WEB_URL"})
        qunsetenv(name);

    const RegionCard card = region_card(record_of(R"({"region":12})"), u"2026-08-12"_s, settings);
    QCOMPARE(card.viewers[0].url.toString(), u"http://127.0.0.1:9001/index.php?date=20260812&region=12"_s);
    QCOMPARE(card.viewers[1].url.toString(), u"http://127.0.0.1:9002/data/"_s);
    QCOMPARE(card.viewers[2].url.toString(), u"http://127.0.0.1:9003/hmi_latest"_s);
    QCOMPARE(card.viewers[3].url.toString(), u"http://127.0.0.1:9004/products/solar-region-summary"_s);
    QCOMPARE(card.viewers[4].url.toString(), u"http://127.0.0.1:9004/products/solar-synoptic-map"_s);
}

// The card is plain data without widgets, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestRegionCard)
#include "tst_regioncard.moc"
