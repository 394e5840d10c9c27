// The active region feed: newest-day selection, risk order, failures, the
// display text of feed values and the client's conditional requests, against
// a real HTTP server on 127.0.0.1.

#include "feeds/fluxfeed.h"
#include "feeds/regionfeed.h"

#include "tests/support/regionfeedserver.h"
#include "tests/support/scriptedfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Keeps the order of the list, so comparing the result with expected numbers checks both which
// records were kept and how they were sorted.
QStringList region_numbers(const RegionList &regions)
{
    QStringList numbers;
    for (const RegionRecord &record : regions)
        numbers << record.text("region"_L1);
    return numbers;
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds each function the rows of the slot
// with the same name plus "_data". Parsing rules are checked on plain bytes; what depends on an
// HTTP status or a connection goes through a server.
class TestRegionFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void real_feed_keeps_the_newest_day_in_risk_order();
    void newest_day_selection_data();
    void newest_day_selection();
    void risk_order_data();
    void risk_order();
    void failures_give_the_empty_result_data();
    void failures_give_the_empty_result();
    void text_sort_key_of_an_earlier_day_is_dropped();
    void unreachable_server_gives_the_empty_result();
    void display_text_data();
    void display_text();
    void repeated_key_keeps_its_last_value();
    void address_follows_the_data_host_setting();
    void unchanged_feed_costs_a_304_and_gives_the_kept_regions_data();
    void unchanged_feed_costs_a_304_and_gives_the_kept_regions();

private:
    // Shared by the tests that fetch from it. Each of them sets its own answer before fetching, so
    // none depends on what an earlier test left behind.
    RegionFeedServer m_server;
};

void TestRegionFeed::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so a server that
    // cannot start is reported once, here.
    QVERIFY(m_server.start());
}

void TestRegionFeed::real_feed_keeps_the_newest_day_in_risk_order()
{
    // The recorded document goes through HTTP and the parser together, so the expectations below
    // cover the whole path from address to sorted records.
    m_server.answer(200, read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s)));
    const RegionFetch fetch = fetch_solar_regions(m_server.feed_url());

    QCOMPARE(fetch.day, std::optional<QString>(u"2026-06-26"_s));
    // X5/M50 before X5/M20; the three X1/M1/C15 regions by area (30, then 20
    // and 20 in feed order); the four all-zero regions in feed order.
    QCOMPARE(region_numbers(fetch.regions),
             QStringList({u"4478"_s, u"4475"_s, u"4479"_s, u"4476"_s, u"4477"_s, u"4471"_s, u"4470"_s,
                          u"4472"_s, u"4473"_s}));
    for (const RegionRecord &record : fetch.regions)
        QCOMPARE(record.text("observed_date"_L1), u"2026-06-26"_s);
    // Keys nobody reads travel with the record.
    const RegionRecord &top = fetch.regions.front();
    QCOMPARE(top.text("first_date"_L1), u"2026-06-24T10:21:40"_s);
    QCOMPARE(top.text("mag_class"_L1), u"BGD"_s);
    QVERIFY(top.is_absent("mag_string"_L1));
    QVERIFY(top.is_absent("no_such_key"_L1));
    // The exact count notices a member lost or added in parsing even when no check reads that key
    // by name.
    QCOMPARE(top.fields().size(), std::size_t(29));
}

// A null day means that no day is expected. The test turns it into an empty optional, so the
// column can stay a plain QString.
void TestRegionFeed::newest_day_selection_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("regions");

    QTest::newRow("latest of two days")
        << QByteArray(
               R"([{"observed_date":"2026-08-12","region":2},{"observed_date":"2026-08-11","region":1},)"
               R"({"observed_date":"2026-08-12","region":3}])")
        << u"2026-08-12"_s << QStringList({u"2"_s, u"3"_s});
    // Covers the three undated forms: key missing, empty text and null. The one dated record still
    // gives its day, so undated neighbours do not spoil the body.
    QTest::newRow("undated records never reach the result")
        << QByteArray(R"([{"region":1},{"observed_date":"","region":2},{"observed_date":null,"region":3},)"
                      R"({"observed_date":"2026-08-11","region":4}])")
        << u"2026-08-11"_s << QStringList({u"4"_s});
    // The two dates first differ at the tens digit of the month, where "1" beats "0", so October
    // wins over September although its day of the month is smaller.
    QTest::newRow("text order, character by character")
        << QByteArray(
               R"([{"observed_date":"2026-10-01","region":1},{"observed_date":"2026-09-30","region":2}])")
        << u"2026-10-01"_s << QStringList({u"1"_s});
    // Written out as text, 20260813 would sort after "2026-08-12", because "0" follows "-" at the
    // fifth character. The number must therefore be ruled out by its type, not by comparison.
    QTest::newRow("a day that is not a text dates nothing")
        << QByteArray(R"([{"observed_date":20260813,"region":1},{"observed_date":"2026-08-12","region":2}])")
        << u"2026-08-12"_s << QStringList({u"2"_s});
    QTest::newRow("no record dated") << QByteArray(R"([{"region":1},{"observed_date":""}])") << QString()
                                     << QStringList();
    // From here on the documents are empty or zero-like values, and each counts as a feed without
    // regions. A document such as 7 or an object with members is a broken body instead, as the
    // failure rows show.
    QTest::newRow("empty array") << QByteArray("[]") << QString() << QStringList();
    QTest::newRow("null document") << QByteArray("null") << QString() << QStringList();
    QTest::newRow("false document") << QByteArray("false") << QString() << QStringList();
    QTest::newRow("zero document") << QByteArray("0") << QString() << QStringList();
    QTest::newRow("empty text document") << QByteArray(R"("")") << QString() << QStringList();
    QTest::newRow("empty object document") << QByteArray("{}") << QString() << QStringList();
}

void TestRegionFeed::newest_day_selection()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, day);
    QFETCH(QStringList, regions);

    const RegionFetch fetch = parse_solar_regions(body);
    QCOMPARE(fetch.day, day.isNull() ? std::nullopt : std::optional<QString>(day));
    QCOMPARE(region_numbers(fetch.regions), regions);
}

// Rows hold bare records without brackets or dates, which risk_order() adds. Each record must
// begin with exactly {"region" or the date is not inserted.
void TestRegionFeed::risk_order_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("order");

    // The lower M value wins here: X 5 against X 1 settles the order before 30 against 80 is
    // looked at.
    QTest::newRow("X decides before M")
        << QByteArray(R"({"region":1,"x_flare_probability":1,"m_flare_probability":80},)"
                      R"({"region":2,"x_flare_probability":5,"m_flare_probability":30})")
        << QStringList({u"2"_s, u"1"_s});
    QTest::newRow("M decides before C")
        << QByteArray(R"({"region":1,"m_flare_probability":5,"c_flare_probability":90},)"
                      R"({"region":2,"m_flare_probability":10,"c_flare_probability":10})")
        << QStringList({u"2"_s, u"1"_s});
    QTest::newRow("C decides before area")
        << QByteArray(R"({"region":1,"c_flare_probability":40,"area":900},)"
                      R"({"region":2,"c_flare_probability":50,"area":10})")
        << QStringList({u"2"_s, u"1"_s});
    QTest::newRow("larger area first") << QByteArray(R"({"region":1,"c_flare_probability":15,"area":100},)"
                                                     R"({"region":2,"c_flare_probability":15,"area":300.5})")
                                       << QStringList({u"2"_s, u"1"_s});
    // The region numbers 3, 1, 2 are deliberately unsorted, so neither an unstable sort nor a
    // tie-break by number would pass.
    QTest::newRow("ties keep feed order")
        << QByteArray(
               R"({"region":3,"x_flare_probability":1,"area":20},{"region":1,"x_flare_probability":1,"area":20},)"
               R"({"region":2,"x_flare_probability":1,"area":20})")
        << QStringList({u"3"_s, u"1"_s, u"2"_s});
    // Region 6 leads with X 1. The other five tie at zero and stay in feed order, whichever way
    // their X value is left out. Only empty text is accepted this way; other text in a sort key
    // breaks the body.
    QTest::newRow("missing, null, 0, 0.0 and empty text alike")
        << QByteArray(
               R"({"region":1},{"region":2,"x_flare_probability":null},{"region":3,"x_flare_probability":0},)"
               R"({"region":4,"x_flare_probability":0.0},{"region":5,"x_flare_probability":""},)"
               R"({"region":6,"x_flare_probability":1})")
        << QStringList({u"6"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
}

void TestRegionFeed::risk_order()
{
    QFETCH(QByteArray, records);
    QFETCH(QStringList, order);

    // Every record on the same day, plus one of an earlier day that would
    // otherwise come first.
    QByteArray body = "[" + records + R"(,{"region":99,"x_flare_probability":99}])";
    // Replaces every occurrence, so region 99 is given the newest day too at this point.
    body.replace("{\"region\"", "{\"observed_date\":\"2026-08-12\",\"region\"");
    // Region 99 now has two observed_date members, first 2026-08-12 and then 2026-08-11. It counts
    // as the earlier day only because a repeated key keeps its last value, the rule checked in
    // repeated_key_keeps_its_last_value().
    body.replace("\"region\":99", "\"observed_date\":\"2026-08-11\",\"region\":99");
    const RegionFetch fetch = parse_solar_regions(body);
    QCOMPARE(fetch.day, std::optional<QString>(u"2026-08-12"_s));
    QCOMPARE(region_numbers(fetch.regions), order);
}

void TestRegionFeed::failures_give_the_empty_result_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // what the window says; empty: no failure

    // A body that would parse, used with the 404 and 503 rows so that the status alone must cause
    // the failure.
    const QByteArray good = R"([{"observed_date":"2026-08-12","region":1}])";
    // An answer without dated regions gives the same empty result as a failure but reports none,
    // which is how the two are told apart.
    QTest::newRow("no dated record") << 200 << QByteArray(R"([{"region":1}])") << QString();
    QTest::newRow("empty array") << 200 << QByteArray("[]") << QString();
    QTest::newRow("404") << 404 << good << u"server answered 404"_s;
    QTest::newRow("503") << 503 << good << u"server answered 503"_s;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << u"a broken body"_s;
    // Only the closing bracket is missing. The record before it is complete, yet nothing of a
    // partly readable body is delivered.
    QTest::newRow("truncated JSON") << 200 << QByteArray(R"([{"observed_date":"2026-08-12","region":1})")
                                    << u"a broken body"_s;
    QTest::newRow("an object, not an array")
        << 200 << QByteArray(R"({"observed_date":"2026-08-12"})") << u"a broken body"_s;
    QTest::newRow("a number, not an array") << 200 << QByteArray("7") << u"a broken body"_s;
    // One element of the wrong type discards the whole body, including the good record in front of
    // it.
    QTest::newRow("an element that is not an object")
        << 200 << QByteArray(R"([{"observed_date":"2026-08-12","region":1},3])") << u"a broken body"_s;
    QTest::newRow("text sort key, the only record of the newest day")
        << 200 << QByteArray(R"([{"observed_date":"2026-08-12","region":1,"x_flare_probability":"5%"}])")
        << u"a broken body"_s;
    // Region 1 is sound, but the unreadable area of region 2 rejects the fetch as a whole; the bad
    // record is not just left out.
    QTest::newRow("text sort key among good records of the newest day")
        << 200
        << QByteArray(R"([{"observed_date":"2026-08-12","region":1,"x_flare_probability":5},)"
                      R"({"observed_date":"2026-08-12","region":2,"area":"large"}])")
        << u"a broken body"_s;
    QTest::newRow("true as a sort key")
        << 200 << QByteArray(R"([{"observed_date":"2026-08-12","region":1,"m_flare_probability":true}])")
        << u"a broken body"_s;
}

void TestRegionFeed::failures_give_the_empty_result()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);

    m_server.answer(status, body);
    const RegionFetch fetch = fetch_solar_regions(m_server.feed_url());
    QCOMPARE(fetch.day, std::nullopt);
    QVERIFY(fetch.regions.empty());
    // No failure maps to empty text, so one string column can state both whether a failure is
    // expected and how it reads.
    QCOMPARE(fetch.failure ? feed_failure_text(*fetch.failure) : QString(), failure);
}

// Counterpart to the text sort key rows above: the same "5%" breaks the body on the newest day,
// but does no harm on a day that is not shown.
void TestRegionFeed::text_sort_key_of_an_earlier_day_is_dropped()
{
    m_server.answer(200, R"([{"observed_date":"2026-08-11","region":1,"x_flare_probability":"5%"},)"
                         R"({"observed_date":"2026-08-12","region":2}])");
    const RegionFetch fetch = fetch_solar_regions(m_server.feed_url());
    QCOMPARE(fetch.day, std::optional<QString>(u"2026-08-12"_s));
    QCOMPARE(region_numbers(fetch.regions), QStringList({u"2"_s}));
}

void TestRegionFeed::unreachable_server_gives_the_empty_result()
{
    // Starting and stopping a server yields an address whose port was just given up, so the
    // connection finds no listener and no port number has to be fixed in advance.
    LoopbackServer closed;
    QVERIFY(closed.start());
    const QString url = closed.base_url() + QLatin1StringView(REGIONS_PATH);
    closed.stop();
    const RegionFetch fetch = fetch_solar_regions(url);
    QCOMPARE(fetch.day, std::nullopt);
    QVERIFY(fetch.regions.empty());
    QCOMPARE(fetch.failure, std::optional(FeedFailure{FeedFailure::Kind::no_answer, 0}));
}

// Absent and empty are separate answers: null and a missing key are both, while 0, false, empty
// text and [] are present but empty.
void TestRegionFeed::display_text_data()
{
    QTest::addColumn<QByteArray>("member"); // the JSON of the "v" member, empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<bool>("empty");

    QTest::newRow("0") << QByteArray("0") << u"0"_s << false << true;
    QTest::newRow("12") << QByteArray("12") << u"12"_s << false << false;
    QTest::newRow("-3") << QByteArray("-3") << u"-3"_s << false << false;
    QTest::newRow("12.5") << QByteArray("12.5") << u"12.5"_s << false << false;
    QTest::newRow("5.0") << QByteArray("5.0") << u"5.0"_s << false << false;
    QTest::newRow("0.0") << QByteArray("0.0") << u"0.0"_s << false << true;
    QTest::newRow("0.1 round trip") << QByteArray("0.1") << u"0.1"_s << false << false;
    // An exponent makes the number a real, so 1e2 is shown as 100.0, whereas the integer 12 gets
    // no fraction.
    QTest::newRow("exponent without fraction") << QByteArray("1e2") << u"100.0"_s << false << false;
    QTest::newRow("large real") << QByteArray("1e22") << u"1.0e+22"_s << false << false;
    QTest::newRow("null") << QByteArray("null") << QString() << true << true;
    // The default-constructed QByteArray is null, and display_text() tests for null, not for
    // empty, to leave the member out.
    QTest::newRow("missing") << QByteArray() << QString() << true << true;
    QTest::newRow("text") << QByteArray(R"("Fkc")") << u"Fkc"_s << false << false;
    QTest::newRow("empty text") << QByteArray(R"("")") << QString() << false << true;
    QTest::newRow("false") << QByteArray("false") << u"false"_s << false << true;
    QTest::newRow("empty array") << QByteArray("[]") << u"[]"_s << false << true;
    QTest::newRow("array") << QByteArray("[1, 2]") << u"[1,2]"_s << false << false;
}

void TestRegionFeed::display_text()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, text);
    QFETCH(bool, absent);
    QFETCH(bool, empty);

    // For the row "12" this builds {"w":1,"v":12}. The member "w" keeps the object from being
    // empty when "v" is left out, so that row tests a missing key in an ordinary record.
    const QByteArray json = member.isNull() ? QByteArray(R"({"w":1})") : R"({"w":1,"v":)" + member + "}";
    const std::optional<RegionRecord> record = parse_region_record(json);
    QVERIFY(record);
    const FeedValue &value = record->value("v"_L1);
    QCOMPARE(value.display_text(), text.isNull() ? QString() : text);
    QCOMPARE(value.display_text().isEmpty(), text.isEmpty());
    QCOMPARE(value.is_absent(), absent);
    QCOMPARE(value.is_empty(), empty);
}

void TestRegionFeed::repeated_key_keeps_its_last_value()
{
    const std::optional<RegionRecord> record = parse_region_record(R"({"region":1,"area":5,"region":2})");
    QVERIFY(record);
    QCOMPARE(record->text("region"_L1), u"2"_s);
    // Three members are written but two fields remain, so the second region replaces the first
    // instead of being stored beside it.
    QCOMPARE(record->fields().size(), std::size_t(2));
    QVERIFY(!parse_region_record("[1]"));
}

void TestRegionFeed::address_follows_the_data_host_setting()
{
    QCOMPARE(regions_url(Settings()), u"https://services.swpc.noaa.gov/json/solar_regions.json"_s);
    // The trailing slash is intended: the address expected below has a single slash before "json".
    qputenv("VANTREL_SWPC_URL", "http://127.0.0.1:8080/");
    const Settings settings = Settings::from_environment();
    // Unset before the next comparison, because a failing QCOMPARE returns from the function and
    // would leave the variable set for the tests that follow.
    qunsetenv("VANTREL_SWPC_URL");
    QCOMPARE(regions_url(settings), u"http://127.0.0.1:8080/json/solar_regions.json"_s);
    // The flux feed lives on the same host.
    QCOMPARE(regions_url(settings).section(u'/', 0, 2), flux_feed_url(settings).section(u'/', 0, 2));
}

void TestRegionFeed::unchanged_feed_costs_a_304_and_gives_the_kept_regions_data()
{
    // Status of an answer placed between the two good fetches; 0 means that there is none.
    QTest::addColumn<int>("between");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("nothing between") << 0 << QByteArray();
    QTest::newRow("a failure between") << 503 << QByteArray("busy");
    QTest::newRow("a body without a dated region between") << 200 << QByteArray("[]");
}

void TestRegionFeed::unchanged_feed_costs_a_304_and_gives_the_kept_regions()
{
    QFETCH(int, between);
    QFETCH(QByteArray, body);
    // Declared before the server, whose handler holds a reference to it. Locals are destroyed in
    // reverse order, so the feed outlives the server.
    ScriptedFeed feed;
    LoopbackServer server;
    server.http().Get(REGIONS_PATH, [&feed](const httplib::Request &req, httplib::Response &res) {
        feed.answer(req, res);
    });
    QVERIFY(server.start());
    const std::string modified = "Wed, 12 Aug 2026 08:55:30 GMT";
    feed.push(
        {200,
         R"([{"observed_date":"2026-08-12","region":1},{"observed_date":"2026-08-12","region":2,"area":90}])",
         "\"r-1\"", modified});
    // Has a tag of its own, "r-2", so the last request shows whether the client wrongly took over
    // the validators of an answer without regions.
    if (between != 0)
        feed.push({between, body, "\"r-2\"", {}});
    // Has no body, so the regions of the last fetch can only come from what the client kept of the
    // first answer.
    feed.push({304, {}, "\"r-1\"", modified});
    // One client serves all the fetches, since the kept regions and their validators have to last
    // from one call to the next.
    RegionFeedClient client(server.base_url() + QLatin1StringView(REGIONS_PATH));

    const RegionFetch first = client.fetch();
    // Region 2 comes first through its area of 90; region 1 has none. The kept result must show
    // this sorted order again.
    QCOMPARE(region_numbers(first.regions), QStringList({u"2"_s, u"1"_s}));
    if (between != 0)
        QVERIFY(client.fetch().regions.empty());
    const RegionFetch again = client.fetch();
    QCOMPARE(again.day, first.day);
    QCOMPARE(region_numbers(again.regions), region_numbers(first.regions));
    // The kept body's validators went out, never those of an answer not kept.
    const ScriptedFeed::Sent last = feed.sent().back();
    QCOMPARE(last.if_none_match, QByteArray("\"r-1\""));
    QCOMPARE(last.if_modified_since, QByteArray::fromStdString(modified));
    // Nothing is kept before the first fetch, so that request must go out without a tag.
    QVERIFY(feed.sent().front().if_none_match.isEmpty());
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestRegionFeed)
#include "tst_regionfeed.moc"
