// The feed simulation the replay server, the measurement harness and the soak
// run share: what body is on the air at a minute, and how the server answers
// for it, checked through the program's own HTTP client on 127.0.0.1.

#include "tools/feedsim/cdnserver.h"
#include "tools/feedsim/faultschedule.h"
#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/gzip.h"
#include "tools/feedsim/recording.h"
#include "tools/feedsim/repeatedday.h"
#include "tools/feedsim/satellitepair.h"

#include "feeds/fluxfeed.h"
#include "feeds/httpclient.h"

#include <QtTest/QTest>

#include <atomic>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace vantrel::feedsim;

// Lets Fault be a column of the data tables, whose cells Qt Test stores by meta type.
Q_DECLARE_METATYPE(vantrel::feedsim::Fault)

namespace {

// 2012-06-01T00:00Z in minutes since the epoch.
constexpr std::int64_t JUNE_1 = 22'308'480;

// This object has no spaces after its colons while the next two have them. Bodies are compared
// byte for byte, so an element that was parsed and written out again, not copied, would fail.
const QByteArray OBJECT_0000 =
    "{\"time_tag\":\"2012-06-01T00:00:00Z\",\"flux\":1e-06,\"note\":\"a, [b] {c} \\\"d\\\"\"}";
const QByteArray OBJECT_0001 = R"({"time_tag": "2012-06-01T00:01:00Z", "flux": 2e-06})";
// Dated exactly 3 * 1440 minutes after JUNE_1, the first minute that no longer shares a three-day
// body with OBJECT_0000. Its nested object and array check that an inner bracket does not end the
// element.
const QByteArray OBJECT_0604 =
    R"({"time_tag": "2012-06-04T00:00:00Z", "flux": 3e-06, "extra": {"nested": [1, 2]}})";
// The objects in an odd layout and out of time order, one with a string that
// holds the characters an element boundary is made of, and one with no time tag.
const QByteArray RECORDING =
    "[ " + OBJECT_0001 + ",\n  " + OBJECT_0000 + " ,\n  {\"flux\": 9e-06},\n  " + OBJECT_0604 + "\n]";

// Ends the whole run when the recording does not load: the tests that use it would have nothing to
// compare. QVERIFY is no choice here, since on failure it returns without a value.
Recording recording_of(const QByteArray &json)
{
    QString error;
    const auto recording = Recording::from_json(json, error);
    if (!recording)
        qFatal("recording does not load: %s", qPrintable(error));
    return *recording;
}

// The layout a served body is expected to have: elements as recorded, in time order, joined by a
// comma and one space. An empty list gives "[]", not an empty body.
QByteArray body_of(const QList<QByteArray> &objects)
{
    return '[' + objects.join(", ") + ']';
}

// Asks for the primary feed. With both validators left empty it is the plain first fetch; the 304
// tests hand back the ETag or the date which that first response carried.
HttpResponse get(const FeedServer &server, const QByteArray &if_none_match = {},
                 const QByteArray &if_modified_since = {})
{
    return http_get({server.host_url() + QLatin1StringView(FLUX_FEED_PATH), std::chrono::seconds(5),
                     if_none_match, if_modified_since});
}

} // namespace

// The recording, the repeated day, the fault schedule and the derived recordings are checked as
// plain values, the servers through real HTTP requests. Each server takes the current minute from
// a callable, so feed time moves only when a test moves it. A slot ending in _data fills the table
// for the slot of the same name, which then runs once for each row.
class TestFeedSim : public QObject
{
    Q_OBJECT

private slots:
    void recording_body_holds_three_days_up_to_the_minute_data();
    void recording_body_holds_three_days_up_to_the_minute();
    void recording_that_is_not_a_feed_is_refused_data();
    void recording_that_is_not_a_feed_is_refused();
    void repeated_day_moves_its_dates_on();
    void fault_schedule_data();
    void fault_schedule();
    void file_stamp_validators_answer_304_until_the_minute_moves();
    void minute_tag_answers_304_to_its_etag_only();
    void faults_replace_the_file_data();
    void faults_replace_the_file();
    void secondary_and_eclipse_made_from_a_recording();
    void secondary_served_beside_the_primary();
    void cdn_edge_keeps_its_copy_data();
    void cdn_edge_keeps_its_copy();
};

void TestFeedSim::recording_body_holds_three_days_up_to_the_minute_data()
{
    QTest::addColumn<std::int64_t>("minute");
    QTest::addColumn<QByteArray>("body");
    // A minute with nothing in its window is still a valid feed, an empty array.
    QTest::newRow("before the first object") << JUNE_1 - 1 << body_of({});
    QTest::newRow("first minute") << JUNE_1 << body_of({OBJECT_0000});
    QTest::newRow("a day later") << JUNE_1 + 1440 << body_of({OBJECT_0000, OBJECT_0001});
    // A body at minute m holds the objects from m - 4319 to m, 4320 minutes with both ends
    // counted. Here that begins exactly at JUNE_1, so the first object is still in; the 4 June
    // object is one minute ahead and not yet out.
    QTest::newRow("last minute of three days")
        << JUNE_1 + 3 * 1440 - 1 << body_of({OBJECT_0000, OBJECT_0001});
    QTest::newRow("the first minute drops out") << JUNE_1 + 3 * 1440 << body_of({OBJECT_0001, OBJECT_0604});
    // The window now begins at JUNE_1 + 2, so OBJECT_0001, dated JUNE_1 + 1, has gone as well.
    QTest::newRow("fourth day") << JUNE_1 + 3 * 1440 + 1 << body_of({OBJECT_0604});
}

void TestFeedSim::recording_body_holds_three_days_up_to_the_minute()
{
    QFETCH(std::int64_t, minute);
    QFETCH(QByteArray, body);
    const Recording recording = recording_of(RECORDING);
    // The earliest object stands second in the text, so the first minute has to come from the time
    // tags and not from the position. The element without a tag counts for neither end.
    QCOMPARE(recording.first_minute(), JUNE_1);
    QCOMPARE(recording.last_minute(), JUNE_1 + 3 * 1440);
    QCOMPARE(recording.body_at(minute), body);
}

void TestFeedSim::recording_that_is_not_a_feed_is_refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not JSON") << QByteArray("[{\"time_tag\": ");
    // Valid JSON with a good time tag, refused only because the outermost value is not an array.
    QTest::newRow("an object") << QByteArray(R"({"time_tag": "2012-06-01T00:00:00Z"})");
    // One element has no tag and the other has one that is not a time, which leaves nothing to
    // play. A single untagged element among good ones is no reason to refuse: RECORDING has one
    // and loads.
    QTest::newRow("no time tags") << QByteArray(R"([{"flux": 1e-06}, {"time_tag": "yesterday"}])");
}

void TestFeedSim::recording_that_is_not_a_feed_is_refused()
{
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!Recording::from_json(json, error));
    // The string starts empty, so the refusal itself must have filled in a reason.
    QVERIFY(!error.isEmpty());
}

void TestFeedSim::repeated_day_moves_its_dates_on()
{
    // The fourth day of the recording is left out: only the first is repeated.
    const RepeatedDay day(recording_of(RECORDING));
    // The last minute of the third day, the first at which three whole days of the repeated day
    // lie in the window.
    QCOMPARE(day.first_full_minute(), JUNE_1 + 3 * 1440 - 1);

    // The expected copies are made by replacing the date in the text, so a copy may differ from
    // the recorded object in its date and in no other byte.
    QByteArray june_2 = OBJECT_0000;
    june_2.replace("2012-06-01", "2012-06-02");
    QByteArray june_3 = OBJECT_0000;
    june_3.replace("2012-06-01", "2012-06-03");
    QByteArray june_2_later = OBJECT_0001;
    june_2_later.replace("2012-06-01", "2012-06-02");
    QByteArray june_3_later = OBJECT_0001;
    june_3_later.replace("2012-06-01", "2012-06-03");
    QByteArray june_4 = OBJECT_0000;
    june_4.replace("2012-06-01", "2012-06-04");
    QCOMPARE(day.body_at(day.first_full_minute()),
             body_of({OBJECT_0000, OBJECT_0001, june_2, june_2_later, june_3, june_3_later}));
    // One minute on, the 1 June midnight object drops out and its 4 June copy comes in, so the
    // body still has six objects. OBJECT_0604 carries that same time, but it is not what appears.
    QCOMPARE(day.body_at(day.first_full_minute() + 1),
             body_of({OBJECT_0001, june_2, june_2_later, june_3, june_3_later, june_4}));
}

void TestFeedSim::fault_schedule_data()
{
    QTest::addColumn<std::int64_t>("tick");
    QTest::addColumn<Fault>("outage");
    QTest::addColumn<Fault>("sprinkled");
    // The outage runs from tick 10 to 12; sprinkled: unavailable on every
    // 5th tick, a broken body on every 7th.
    QTest::newRow("first tick") << std::int64_t(0) << Fault::none << Fault::none;
    // Ticks count from 0, so the 5th tick is number 4 and the 7th is number 6.
    QTest::newRow("5th") << std::int64_t(4) << Fault::none << Fault::unavailable;
    QTest::newRow("7th") << std::int64_t(6) << Fault::none << Fault::half_body;
    QTest::newRow("outage begins") << std::int64_t(10) << Fault::unavailable << Fault::none;
    // Both ends belong to the outage: ticks 10, 11 and 12 are down, and the next row finds tick 13
    // clear.
    QTest::newRow("outage ends") << std::int64_t(12) << Fault::unavailable << Fault::none;
    QTest::newRow("14th") << std::int64_t(13) << Fault::none << Fault::error_object;
    QTest::newRow("21st") << std::int64_t(20) << Fault::none << Fault::html_page;
    // The broken bodies take turns: half a body on the 7th, an error object on the 14th, an HTML
    // page on the 21st, then half a body again on the 28th.
    QTest::newRow("28th: the kinds start over") << std::int64_t(27) << Fault::none << Fault::half_body;
    // 35 is a multiple of both 5 and 7. The unavailable answer wins, as a 503 leaves no feed body
    // to break.
    QTest::newRow("35th: both due") << std::int64_t(34) << Fault::none << Fault::unavailable;
}

void TestFeedSim::fault_schedule()
{
    QFETCH(std::int64_t, tick);
    QFETCH(Fault, outage);
    QFETCH(Fault, sprinkled);
    QCOMPARE(FaultSchedule::outage(10, 12).at(tick), outage);
    QCOMPARE(FaultSchedule::sprinkled(5, 7).at(tick), sprinkled);
    // A schedule built without arguments has no faults, checked at the tick of every row.
    QCOMPARE(FaultSchedule().at(tick), Fault::none);
}

void TestFeedSim::file_stamp_validators_answer_304_until_the_minute_moves()
{
    const RepeatedDay day(recording_of(RECORDING));
    // Atomic, because the test moves the minute while the running server may read it. The day and
    // the minute are declared before the server, which holds references to both and so has to be
    // destroyed first.
    std::atomic<std::int64_t> minute = day.first_full_minute();
    FeedServer server([&day](std::int64_t at) { return day.body_at(at); },
                      [&minute] { return minute.load(); }, {FeedServer::Validators::file_stamp, 6});
    QVERIFY(server.start());

    const HttpResponse first = get(server);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body, day.body_at(minute));
    // The minute served is 3 June 23:59, and the file's stamp lies 45 seconds into it.
    QCOMPARE(first.last_modified, QByteArray("Sun, 03 Jun 2012 23:59:45 GMT"));
    QVERIFY(!first.etag.isEmpty());
    // The client hands over the body already unpacked. Packing it again at the server's level, 6,
    // has to give the same size, which shows that last_sent_size() counts compressed bytes.
    QCOMPARE(server.last_sent_size(), qint64(gzip(first.body, 6).size()));

    QCOMPARE(get(server, first.etag).status, 304);
    QCOMPARE(get(server, {}, first.last_modified).status, 304);
    // When both validators are sent the ETag decides: a foreign tag gets the full body although
    // the date still matches.
    QCOMPARE(get(server, "\"older\"", first.last_modified).status, 200);
    // The ETag and the date each earned one 304; the mixed request above was answered in full.
    QCOMPARE(server.not_modified(), 2);

    // From here on both validators of the first response are stale, so sending them together has
    // to bring the new body.
    ++minute;
    const HttpResponse moved = get(server, first.etag, first.last_modified);
    QCOMPARE(moved.status, 200);
    QCOMPARE(moved.body, day.body_at(minute));
    QVERIFY(moved.etag != first.etag);
    // Every request counts, whatever its answer: the first, the three conditional ones and the one
    // after the minute moved.
    QCOMPARE(server.requests(), 5);
}

void TestFeedSim::minute_tag_answers_304_to_its_etag_only()
{
    const Recording recording = recording_of(RECORDING);
    FeedServer server([&recording](std::int64_t at) { return recording.body_at(at); },
                      [] { return JUNE_1 + 1; }, {FeedServer::Validators::minute_tag, 0});
    QVERIFY(server.start());

    const HttpResponse first = get(server);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body, body_of({OBJECT_0000, OBJECT_0001}));
    // The tag is the minute itself, "m22308481" here, and the quotes are part of the value.
    QCOMPARE(first.etag, "\"m" + QByteArray::number(JUNE_1 + 1) + '"');
    QVERIFY(first.last_modified.isEmpty());
    QCOMPARE(get(server, first.etag).status, 304);
    // The date is the 45-second stamp that belongs to this very minute, yet it earns no 304, since
    // this style offers no Last-Modified to compare with.
    QCOMPARE(get(server, {}, "Fri, 01 Jun 2012 00:01:45 GMT").status, 200);
}

void TestFeedSim::faults_replace_the_file_data()
{
    // The body for JUNE_1 + 1, the minute at which the server in faults_replace_the_file() stands;
    // the two have to change together.
    const QByteArray file = body_of({OBJECT_0000, OBJECT_0001});
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("none") << Fault::none << 200 << file;
    QTest::newRow("unavailable") << Fault::unavailable << 503
                                 << QByteArray("<html><body>Service Unavailable</body></html>");
    // The status stays 200, so only the cut-off text shows that something is wrong. Integer
    // division rounds an odd size down, and the server has to cut at the same byte.
    QTest::newRow("half body") << Fault::half_body << 200 << file.first(file.size() / 2);
    QTest::newRow("error object") << Fault::error_object << 200
                                  << QByteArray(R"({"error": "temporarily unavailable"})");
    QTest::newRow("html page") << Fault::html_page << 200
                               << QByteArray("<html><body>Maintenance</body></html>");
}

void TestFeedSim::faults_replace_the_file()
{
    QFETCH(Fault, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const Recording recording = recording_of(RECORDING);
    FeedServer server([&recording](std::int64_t at) { return recording.body_at(at); },
                      [] { return JUNE_1 + 1; }, {FeedServer::Validators::none, 1});
    // Gives the fault for the served minute only, so a server that passed another number to this
    // function would send the whole file and fail the faulty rows.
    server.set_faults([fault](std::int64_t minute) { return minute == JUNE_1 + 1 ? fault : Fault::none; });
    QVERIFY(server.start());

    const HttpResponse response = get(server);
    QCOMPARE(response.status, long(status));
    QCOMPARE(response.body, body);
}

void TestFeedSim::secondary_and_eclipse_made_from_a_recording()
{
    const QByteArray recorded = R"([{"time_tag": "2012-06-01T00:00:00Z", "satellite": 15, "flux": 2e-08, "energy": "0.05-0.4nm"},
        {"time_tag": "2012-06-01T00:00:00Z", "satellite": 15, "flux": 1e-06, "observed_flux": 1e-06, "energy": "0.1-0.8nm"},
        {"time_tag": "2012-06-01T00:01:00Z", "satellite": 15, "flux": 2e-06, "energy": "0.1-0.8nm"},
        {"time_tag": "2012-06-01T00:02:00Z", "satellite": 15, "flux": 3e-06, "energy": "0.1-0.8nm"}])";

    // Satellite 19 at 1.5 times the recorded flux: the long band's 1e-06 becomes 1.5e-06 and the
    // short band's 2e-08 becomes 3e-08. The series counts only the long band's three minutes, as
    // the short band has its own.
    const FluxFetch secondary = parse_flux_feed(secondary_recording(recorded, {19, 1.5}));
    QCOMPARE(secondary.series.size(), std::size_t(3));
    QCOMPARE(secondary.reading.sat.to_text(), u"19"_s);
    QCOMPARE(secondary.series[0].flux, 1.5e-06);
    QCOMPARE(secondary.short_series.front().flux, 3e-08);

    // Both bands at 0 for the eclipse's minutes, both ends included; the rest as recorded.
    const QByteArray eclipsed = eclipsed_recording(recorded, JUNE_1, JUNE_1 + 1);
    const FluxFetch fetch = parse_flux_feed(eclipsed);
    QCOMPARE(fetch.series[0].flux, 0.0);
    QCOMPARE(fetch.series[1].flux, 0.0);
    // The eclipse covers minutes 0 and 1, so minute 2 keeps its flux.
    QCOMPARE(fetch.series[2].flux, 3e-06);
    QCOMPARE(fetch.short_series.front().flux, 0.0);
    // The text keeps the recording's layout: bodies weigh what the live feed's do.
    QVERIFY(eclipsed.contains(R"("observed_flux": 0.0, "energy": "0.1-0.8nm"})"));
    // Four values change: 1e-06 as flux and as observed_flux, 2e-06 and 2e-08. Each shrinks from
    // five characters to three, so the text is exactly 8 bytes shorter.
    QCOMPARE(eclipsed.size(), recorded.size() - 2 * qsizetype(std::strlen("1e-06")) + 2 * qsizetype(std::strlen("0.0"))
                                  - qsizetype(std::strlen("2e-06")) + qsizetype(std::strlen("0.0"))
                                  - qsizetype(std::strlen("2e-08")) + qsizetype(std::strlen("0.0")));
    // The result is a recording the server can play.
    QCOMPARE(recording_of(eclipsed).objects().size(), std::size_t(4));
    // Input that is not an array gives an empty result, not a feed without objects.
    QVERIFY(secondary_recording("{}").isEmpty());
}

void TestFeedSim::secondary_served_beside_the_primary()
{
    const Recording primary = recording_of(RECORDING);
    const Recording secondary = recording_of(secondary_recording(RECORDING));
    FeedServer server([&primary](std::int64_t at) { return primary.body_at(at); }, [] { return JUNE_1 + 1; },
                      {FeedServer::Validators::minute_tag, 0});
    server.serve_secondary([&secondary](std::int64_t at) { return secondary.body_at(at); });
    // Unavailable at every minute, so a secondary that took any notice of the faults could not
    // answer 200.
    server.set_faults([](std::int64_t) { return Fault::unavailable; });
    QVERIFY(server.start());
    const QString url = server.host_url() + QLatin1StringView(SECONDARY_FLUX_FEED_PATH);
    // Faults are the primary's: the secondary answers, with its own validators.
    const HttpResponse first = http_get({url, std::chrono::seconds(5), {}, {}});
    QCOMPARE(first.status, 200L);
    QCOMPARE(first.body, secondary.body_at(JUNE_1 + 1));
    QCOMPARE(get(server).status, 503L);
    const HttpResponse again = http_get({url, std::chrono::seconds(5), first.etag, {}});
    QCOMPARE(again.status, 304L);
    // The counters are kept apart: two secondary requests with one 304, and one primary request,
    // which counts although it got a 503.
    QCOMPARE(server.secondary_requests(), 2);
    QCOMPARE(server.secondary_not_modified(), 1);
    QCOMPARE(server.requests(), 1);
    QCOMPARE(server.not_modified(), 0);
}

void TestFeedSim::cdn_edge_keeps_its_copy_data()
{
    QTest::addColumn<bool>("send_lifetime");
    QTest::newRow("with Cache-Control and Age") << true;
    QTest::newRow("as a plain server") << false;
}

// The edge answers from the copy it fetched, gzip, validators and all, while
// the origin has moved on; its lifetime headers only when asked to.
void TestFeedSim::cdn_edge_keeps_its_copy()
{
    QFETCH(bool, send_lifetime);
    std::atomic<std::int64_t> minute = JUNE_1;
    // The body names its own minute, so the text alone tells when the edge took its copy.
    const auto body_at = [](std::int64_t at) {
        return body_of({R"({"minute": )" + QByteArray::number(at) + '}'});
    };
    FeedServer origin(body_at, [&minute] { return minute.load(); }, {FeedServer::Validators::minute_tag, 6});
    QVERIFY(origin.start());
    // The edge needs the origin's port, so the origin has to be started before it.
    CdnServer cdn(origin.port(), {FLUX_FEED_PATH}, std::chrono::seconds(60), send_lifetime);
    QVERIFY(cdn.start());
    // Moved after the edge has started but before anyone asks it. The first answer still carries
    // JUNE_1, so the copy must have been fetched during start().
    minute = JUNE_1 + 1;

    const QString url = cdn.host_url() + QLatin1StringView(FLUX_FEED_PATH);
    const HttpResponse first = http_get({url, std::chrono::seconds(5), {}, {}});
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.body, body_at(JUNE_1));
    QCOMPARE(first.etag, "\"m" + QByteArray::number(JUNE_1) + '"');
    QCOMPARE(first.lifetime.has_value(), send_lifetime);
    if (send_lifetime) {
        QCOMPARE(first.lifetime->max_age, std::chrono::seconds(60));
        // An age below the lifetime means the copy is still fresh, so the edge has no reason to
        // fetch again.
        QVERIFY(first.lifetime->age < std::chrono::seconds(60));
    }
    const HttpResponse again = http_get({url, std::chrono::seconds(5), first.etag, {}});
    // The origin's own tag is one minute further by now; the 304 can only come from comparing with
    // the copy.
    QCOMPARE(again.status, 304L);
    QCOMPARE(cdn.requests(), 2);
    QCOMPARE(cdn.not_modified(), 1);
    // Both requests were met from the one copy fetched at the start.
    QCOMPARE(cdn.copies(), 1);
}

// Needs no display: the servers and the client run under a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestFeedSim)
#include "tst_feedsim.moc"
