// SWPC's flare list: a week's list in the feed's own shape with a flare in
// progress and broken records, bodies that are no list, and the client
// against a real HTTP server on 127.0.0.1 (304, gzip, failures, the cap).

#include "core/flarelist/flarelisttext.h"
#include "feeds/flarelistclient.h"
#include "feeds/flarelistfeed.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/scriptedfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Reads the fixture from the source tree at run time. The expected nine flares and five skipped
// records further down are tied to this one file, so a change to it must be carried into those
// checks.
QByteArray week()
{
    return read_fixture(source_file(u"tests/data/xray-flares-7-day.json"_s));
}

// The class is pasted into the JSON unescaped, so it must hold no quote or backslash. The times
// and the flux stay the same whatever class is given, so lists made for two classes differ in that
// field alone.
QByteArray one_flare(const char *peak_class)
{
    return QByteArray(
               R"([{"begin_time": "2026-12-10T06:16:00Z", "max_time": "2026-12-10T06:41:00Z", "max_class": ")") +
           peak_class + R"(", "max_xrlong": 2.5e-05, "end_time": "2026-12-10T06:59:00Z", "satellite": 16}])";
}

// Turns a list into one line per flare, so that a failed comparison names the flare and field that
// differ. The year is not shown, and a time the record lacks comes out as "Unk".
QStringList describe(const FlareList &list)
{
    QStringList out;
    for (const OfficialFlare &f : list.flares)
        out << flare_list_time_text(f.begin) + u' ' + flare_list_time_text(f.peak) + u' ' +
                   flare_list_time_text(f.end) + u' ' + flare_peak_text(f) + u' ' + f.satellite;
    return out;
}

UtcTime fixed_now()
{
    // The result is dereferenced unchecked, which holds as long as this text stays a readable time
    // tag.
    return *parse_time_tag(std::string_view("2026-12-16T11:05:00Z"));
}

} // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so queued
// answers, recorded validators and the moved clock do not carry over from one case to the next.
class TestFlareListFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void week_with_a_flare_in_progress_and_broken_records();
    void record_checks_data();
    void record_checks();
    void bodies_that_are_no_list_data();
    void bodies_that_are_no_list();
    void address_follows_the_data_host_setting();

    void not_modified_gives_the_kept_list_with_a_new_fetch_time();
    void gzipped_body_is_read();
    void failures_keep_the_kept_list_data();
    void failures_keep_the_kept_list();
    void body_over_the_cap_is_a_failure();

private:
    std::unique_ptr<FlareListClient> make_client();

    // Answers are queued with push() and used up in that order, one per request. The server's
    // handler reaches this object through the test class, so it has to live at least as long as
    // the server.
    std::unique_ptr<ScriptedFeed> m_feed;
    std::unique_ptr<LoopbackServer> m_server;
    // The time the client sees. A test moves it forward by hand, so fetch times can be compared
    // exactly without waiting.
    UtcTime m_now = fixed_now();
};

void TestFlareListFeed::init()
{
    m_feed = std::make_unique<ScriptedFeed>();
    m_server = std::make_unique<LoopbackServer>();
    // The route is in place before start(), so no request can arrive ahead of it. The handler
    // captures the test object and looks up m_feed when a request comes in.
    m_server->http().Get(FLARE_LIST_PATH, [this](const httplib::Request &req, httplib::Response &res) {
        m_feed->answer(req, res);
    });
    QVERIFY(m_server->start());
    m_now = fixed_now();
}

void TestFlareListFeed::cleanup()
{
    // The server goes first: its handler dereferences m_feed, which must still exist while a
    // request could be running.
    m_server.reset();
    m_feed.reset();
}

std::unique_ptr<FlareListClient> TestFlareListFeed::make_client()
{
    // The client gets a function and not a time, so a change to m_now after construction is seen
    // by its next fetch.
    return std::make_unique<FlareListClient>(m_server->base_url() + QLatin1StringView(FLARE_LIST_PATH),
                                             [this] { return m_now; });
}

void TestFlareListFeed::week_with_a_flare_in_progress_and_broken_records()
{
    const std::optional<FlareList> list = parse_flare_list(week());
    // Stops the test here if there is no list, since the lines below dereference it.
    QVERIFY(list);
    // Five broken records: a begin that does not read, a class that is a
    // number, an end before the begin, an element that is no object, a peak
    // flux that is not a number.
    QCOMPARE(list->skipped, 5);
    // The M1.0 flare begins at 23:48 and peaks at 00:05 the next day, so order is judged on full
    // times and not on the time of day. The X1.3 flare ends at 09:02, the very minute the M5.2
    // begins, and both are kept. The last record has neither peak nor end and is still a flare.
    QCOMPARE(describe(*list), QStringList({
                                  u"12-09 02:14 12-09 02:21 12-09 02:33 C2.4 16"_s,
                                  u"12-09 11:02 12-09 11:09 12-09 11:18 C1.6 16"_s,
                                  u"12-10 06:16 12-10 06:41 12-10 06:59 M2.5 16"_s,
                                  u"12-11 23:48 12-12 00:05 12-12 00:31 M1.0 16"_s,
                                  u"12-13 08:30 12-13 08:44 12-13 09:02 X1.3 16"_s,
                                  u"12-13 09:02 12-13 09:10 12-13 09:25 M5.2 16"_s,
                                  u"12-14 17:21 12-14 17:26 12-14 17:35 C1.1 18"_s,
                                  u"12-15 20:40 12-15 20:52 12-15 21:15 C8.7 16"_s,
                                  u"12-16 10:58 Unk Unk in progress 16"_s,
                              }));
    const OfficialFlare &m25 = list->flares[2];
    QCOMPARE(m25.begin_class, u"C1.2"_s);
    QCOMPARE(m25.end_class, u"M1.1"_s);
    QCOMPARE(m25.peak_flux, std::optional<double>(2.53e-05));
    const OfficialFlare &going = list->flares.back();
    QVERIFY(going.in_progress());
    QCOMPARE(going.begin_class, u"C1.7"_s);
    QVERIFY(going.peak_class.isEmpty() && going.end_class.isEmpty());
    QCOMPARE(going.peak_flux, std::nullopt);
}

// Each row is one bare record. A begin time is required; the other fields may be absent, but one
// that is present and unusable drops the record.
void TestFlareListFeed::record_checks_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("kept");
    QTest::newRow("begin only") << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z"})") << true;
    QTest::newRow("no begin") << QByteArray(R"({"max_time": "2026-12-10T06:16:00Z"})") << false;
    QTest::newRow("begin not a text") << QByteArray(R"({"begin_time": 1765347360})") << false;
    QTest::newRow("peak time not a time")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "max_time": "soon"})") << false;
    // One minute before the begin is enough to drop the record; the row after it does the same
    // with a peak at 07:00 and an end at 06:59.
    QTest::newRow("peak before the begin")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "max_time": "2026-12-10T06:15:00Z"})")
        << false;
    QTest::newRow("peak after the end")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "max_time":)"
                      R"( "2026-12-10T07:00:00Z", "end_time": "2026-12-10T06:59:00Z"})")
        << false;
    QTest::newRow("class not a class")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "max_class": "M<b>"})") << false;
    QTest::newRow("class too long")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "max_class": "M1.00000000000000000"})")
        << false;
    // A number written as text counts as a flux. The row checks that the record is kept, not the
    // value read from it.
    QTest::newRow("flux as text") << QByteArray(
                                         R"({"begin_time": "2026-12-10T06:16:00Z", "max_xrlong": "2.5e-05"})")
                                  << true;
    QTest::newRow("flux negative") << QByteArray(
                                          R"({"begin_time": "2026-12-10T06:16:00Z", "max_xrlong": -1e-06})")
                                   << false;
    QTest::newRow("flux an object") << QByteArray(
                                           R"({"begin_time": "2026-12-10T06:16:00Z", "max_xrlong": {}})")
                                    << false;
    QTest::newRow("satellite text")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "satellite": "GOES-18"})") << true;
    // The raw string hands the escape to the JSON parser as written, so the control character
    // first appears in the decoded text.
    QTest::newRow("satellite with a control character")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "satellite": "16\u001b[2J"})") << false;
    QTest::newRow("satellite a fraction")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "satellite": 16.5})") << false;
    // A field the parser does not use may hold anything without costing the record.
    QTest::newRow("integrated flux is not read")
        << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z", "current_int_xrlong": "J/m2"})") << true;
}

void TestFlareListFeed::record_checks()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, kept);
    // A bad record costs itself and not the list: the array still parses, with 0 flares and 1
    // skipped in place of 1 and 0.
    const std::optional<FlareList> list = parse_flare_list('[' + record + ']');
    QVERIFY(list);
    QCOMPARE(int(list->flares.size()), kept ? 1 : 0);
    QCOMPARE(list->skipped, kept ? 0 : 1);
}

void TestFlareListFeed::bodies_that_are_no_list_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>");
    QTest::newRow("an object") << QByteArray(R"({"begin_time": "2026-12-10T06:16:00Z"})");
    QTest::newRow("cut short") << week().left(300);
    // Two brackets around a full cap of spaces make a body two bytes over. It would otherwise be a
    // valid empty array, so size alone can refuse it.
    QTest::newRow("over the cap") << QByteArray('[' + QByteArray(FLARE_LIST_MAX_BODY_BYTES, ' ') + ']');
}

void TestFlareListFeed::bodies_that_are_no_list()
{
    QFETCH(QByteArray, body);
    // No list at all is a different result from a list whose records were all skipped, which
    // record_checks() sees as a present list with no flares.
    QCOMPARE(parse_flare_list(body), std::nullopt);
}

void TestFlareListFeed::address_follows_the_data_host_setting()
{
    Settings settings;
    settings.set_host(Host::SwpcData, u"http://127.0.0.1:8123"_s);
    QCOMPARE(flare_list_url(settings), u"http://127.0.0.1:8123/json/goes/primary/xray-flares-7-day.json"_s);
}

void TestFlareListFeed::not_modified_gives_the_kept_list_with_a_new_fetch_time()
{
    m_feed->push({200, week(), "\"w1\"", {}});
    m_feed->push({304, {}, "\"w1\"", {}});
    const auto client = make_client();
    const auto first = client->fetch();
    QVERIFY(first);
    QCOMPARE(first->fetched_at, fixed_now());
    // Without this step both fetches would carry the same time, and the check on the second fetch
    // time would prove nothing.
    m_now += std::chrono::minutes(10);
    const auto second = client->fetch();
    QVERIFY(second);
    // The 304 has no body, so these flares can come only from the list kept after the first
    // answer.
    QCOMPARE(second->flares, first->flares);
    QCOMPARE(second->fetched_at, m_now);
    // The first request carries no validator because nothing is kept yet; the second sends back
    // the one that came with the week.
    QCOMPARE(m_feed->sent_etags(), (QList<QByteArray>{QByteArray(), "\"w1\""}));
}

void TestFlareListFeed::gzipped_body_is_read()
{
    m_feed->push({200, week(), {}, {}, true});
    // The client is a temporary that is gone after this statement, so the list must stay valid
    // without it.
    const auto list = make_client()->fetch();
    QVERIFY(list);
    QCOMPARE(list->flares.size(), std::size_t(9));
}

void TestFlareListFeed::failures_keep_the_kept_list_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // as the History tab says it
    QTest::newRow("server error") << 503 << QByteArray("busy") << u"server answered 503"_s;
    QTest::newRow("not found") << 404 << QByteArray() << u"server answered 404"_s;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << u"a broken body"_s;
}

void TestFlareListFeed::failures_keep_the_kept_list()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    m_feed->push({200, one_flare("M2.5"), "\"a\"", {}});
    // The failing answer carries its own validator "b". Had the client taken it, the third request
    // would send "b" and the last check would fail.
    m_feed->push({status, body, "\"b\"", {}});
    m_feed->push({304, {}, "\"a\"", {}});
    const auto client = make_client();
    const auto kept = client->fetch();
    QVERIFY(kept);
    const FlareListAnswer failed = client->fetch_answer();
    // A failure is reported with no list, although the client still holds the earlier one and
    // gives it again on the 304.
    QCOMPARE(failed.list, nullptr);
    QVERIFY(failed.failure);
    QCOMPARE(feed_failure_text(*failed.failure), failure);
    // The failed answer's validator was not taken: the kept list's one is sent again.
    const auto again = client->fetch();
    QVERIFY(again);
    QCOMPARE(again->flares, kept->flares);
    QCOMPARE(m_feed->sent_etags().back(), QByteArray("\"a\""));
}

void TestFlareListFeed::body_over_the_cap_is_a_failure()
{
    QByteArray huge = one_flare("M2.5");
    // Trailing spaces are legal after a JSON array, so the body stays well formed and only its
    // length makes it a failure.
    huge.append(QByteArray(FLARE_LIST_MAX_BODY_BYTES, ' '));
    m_feed->push({200, huge, "\"big\"", {}});
    m_feed->push({200, one_flare("C1.0"), "\"c\"", {}});
    const auto client = make_client();
    const FlareListAnswer failed = client->fetch_answer();
    QCOMPARE(failed.list, nullptr);
    // The status is still 200: the server did its part, and the size is what counts as the
    // failure.
    QCOMPARE(failed.failure, std::optional(FeedFailure{FeedFailure::Kind::oversized, 200}));
    // Nothing was kept, so the next request is unconditional.
    QVERIFY(client->fetch());
    QCOMPARE(m_feed->sent_etags(), (QList<QByteArray>{QByteArray(), QByteArray()}));
}

QTEST_GUILESS_MAIN(TestFlareListFeed)
#include "tst_flarelistfeed.moc"
