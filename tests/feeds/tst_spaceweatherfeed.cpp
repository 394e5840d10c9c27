// SWPC's space-weather files: the samples in their own shapes (both forms of
// the Kp file), hostile bodies (strings where numbers stand, nulls, wrong
// shapes), and the clients against a real HTTP server on 127.0.0.1 (304,
// gzip, the proton flux falling back to the secondary satellite).

#include "feeds/spaceweatherclients.h"
#include "feeds/spaceweatherfeed.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/scriptedfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The samples are files in the source tree, so a test that states exact counts or values from one
// has to be changed together with the file.
QByteArray sample(const char *name)
{
    return read_fixture(source_file(u"tests/data/spaceweather/"_s + QLatin1StringView(name)));
}

// Dereferences the parse result without a check, so it is meant only for literals known to be
// valid time tags.
UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

} // namespace

class TestSpaceWeatherFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void protons_keep_the_ten_mev_channel();
    void proton_records_data();
    void proton_records();
    void kp_objects();
    void kp_rows_of_strings();
    void kp_records_data();
    void kp_records();
    void kp_minute_estimate();
    void scales_and_outlook();
    void scales_values_data();
    void scales_values();
    void alerts_newest_first_with_their_codes();
    void alert_messages_are_cleaned();
    void bodies_of_the_wrong_shape_data();
    void bodies_of_the_wrong_shape();
    void addresses_follow_the_data_host();

    void proton_client_keeps_its_value_on_a_304();
    void proton_client_falls_back_to_the_secondary();
    void gzipped_scales_are_read();

private:
    // Also scripts the scales path, which no test uses together with the primary proton file.
    std::unique_ptr<ScriptedFeed> m_primary;
    std::unique_ptr<ScriptedFeed> m_secondary;
    std::unique_ptr<LoopbackServer> m_server;
};

// Runs before each test function and each data row, including the parser tests that make no
// request. The two proton paths get separate scripts, so a test can tell which satellite's file
// was asked for.
void TestSpaceWeatherFeed::init()
{
    m_primary = std::make_unique<ScriptedFeed>();
    m_secondary = std::make_unique<ScriptedFeed>();
    m_server = std::make_unique<LoopbackServer>();
    m_server->http().Get(PROTONS_PRIMARY_PATH, [this](const httplib::Request &req, httplib::Response &res) {
        m_primary->answer(req, res);
    });
    m_server->http().Get(PROTONS_SECONDARY_PATH, [this](const httplib::Request &req, httplib::Response &res) {
        m_secondary->answer(req, res);
    });
    // Shares the primary's script and its queue: a scales request takes the next answer pushed to
    // m_primary.
    m_server->http().Get(SCALES_PATH, [this](const httplib::Request &req, httplib::Response &res) {
        m_primary->answer(req, res);
    });
    QVERIFY(m_server->start());
}

void TestSpaceWeatherFeed::cleanup()
{
    // Stopped before the scripts are freed, because its handlers dereference both of them.
    m_server.reset();
    m_primary.reset();
    m_secondary.reset();
}

void TestSpaceWeatherFeed::protons_keep_the_ten_mev_channel()
{
    const auto series = parse_protons(sample("integral-protons-1-day.json"));
    QVERIFY(series);
    QCOMPARE(series->samples.size(), std::size_t(3));
    QCOMPARE(series->samples[0].time, at("2026-10-14T18:00:00Z"));
    // QCOMPARE compares doubles with a small relative tolerance, so this checks the value to about
    // twelve digits rather than bit for bit.
    QCOMPARE(series->samples[0].pfu, 0.27141886949539185);
    QCOMPARE(series->latest()->time, at("2026-10-14T18:10:00Z"));
    QCOMPARE(series->latest()->pfu, 0.27567);
    QCOMPARE(series->satellite, u"18"_s);
    // The file also holds other channels; leaving those out is not counted as skipping, which is
    // kept for broken records.
    QCOMPARE(series->skipped, 0);
}

void TestSpaceWeatherFeed::proton_records_data()
{
    QTest::addColumn<QByteArray>("record");
    // Counts the good record that proton_records() adds as well: 1 means the row's record was
    // dropped or merged, 2 that it was kept beside the good one.
    QTest::addColumn<int>("kept");
    // Rises only for a record of the wanted channel that cannot be used. A record that names no
    // such channel leaves it at 0.
    QTest::addColumn<int>("skipped");
    // A number in quotes is read as the number, so this row alone ends with two samples.
    QTest::newRow("flux as a string")
        << QByteArray(R"({"time_tag": "2026-10-14T18:00:00Z", "flux": "12.5", "energy": ">=10 MeV"})") << 2
        << 0;
    QTest::newRow("flux null")
        << QByteArray(R"({"time_tag": "2026-10-14T18:00:00Z", "flux": null, "energy": ">=10 MeV"})") << 1
        << 1;
    QTest::newRow("flux negative")
        << QByteArray(R"({"time_tag": "2026-10-14T18:00:00Z", "flux": -1e5, "energy": ">=10 MeV"})") << 1
        << 1;
    QTest::newRow("flux not a number")
        << QByteArray(R"({"time_tag": "2026-10-14T18:00:00Z", "flux": "lots", "energy": ">=10 MeV"})") << 1
        << 1;
    QTest::newRow("time not a time") << QByteArray(
                                            R"({"time_tag": "yesterday", "flux": 5, "energy": ">=10 MeV"})")
                                     << 1 << 1;
    // One record dated ahead of the clock would stay the latest for ever.
    QTest::newRow("dated ahead of the clock")
        << QByteArray(R"({"time_tag": "9999-01-01T00:00:00Z", "flux": 5e4, "energy": ">=10 MeV"})") << 1 << 1;
    // Records of no known channel are another channel's business.
    QTest::newRow("energy a number")
        << QByteArray(R"({"time_tag": "2026-10-14T18:00:00Z", "flux": 5, "energy": 10})") << 1 << 0;
    // An array where a record should stand names no channel, so it is passed over without being
    // counted.
    QTest::newRow("no object") << QByteArray(R"([1, 2])") << 1 << 0;
    // Has the same 18:05 time as the good record, which follows it in the list. The two merge into
    // one sample, with 0.3 winning over 0.1.
    QTest::newRow("same time twice, the last listed counts")
        << QByteArray(R"({"time_tag": "2026-10-14T18:05:00Z", "flux": 0.1, "energy": ">=10 MeV"})") << 1 << 0;
}

void TestSpaceWeatherFeed::proton_records()
{
    QFETCH(QByteArray, record);
    QFETCH(int, kept);
    QFETCH(int, skipped);
    const QByteArray good = R"({"time_tag": "2026-10-14T18:05:00Z", "flux": 0.3, "energy": ">=10 MeV"})";
    // The row's record comes first and the good one second, an order the duplicate row depends on.
    const auto series = parse_protons(QByteArray("[") + record + ", " + good + "]");
    QVERIFY(series);
    QCOMPARE(int(series->samples.size()), kept);
    QCOMPARE(series->skipped, skipped);
    // Holds for each row: neither the 5e4 dated in the year 9999 nor the earlier duplicate's 0.1
    // may become the latest value.
    QCOMPARE(series->latest()->pfu, 0.3);
    // The string row's record is five minutes older than the good one, so it has to be at the
    // front.
    if (kept == 2)
        QCOMPARE(series->samples.front().pfu, 12.5);
}

void TestSpaceWeatherFeed::kp_objects()
{
    // The newer form of the file, a list of objects with named fields. These records count as
    // observed, not estimated.
    const auto series = parse_kp(sample("noaa-planetary-k-index.json"));
    QVERIFY(series);
    QCOMPARE(series->samples.size(), std::size_t(5));
    QCOMPARE(series->samples.front().start, at("2026-10-08T00:00:00Z"));
    QCOMPARE(series->samples.front().kp, 1.00);
    QCOMPARE(series->samples.back().kp, 6.67);
    QVERIFY(!series->samples.back().estimated);
}

void TestSpaceWeatherFeed::kp_rows_of_strings()
{
    // The older form, a list of rows whose cells are strings and whose first row names the
    // columns. The same parser reads both forms, so callers need not know which one the server
    // sent.
    const auto series = parse_kp(sample("noaa-planetary-k-index-2022.json"));
    QVERIFY(series);
    QCOMPARE(series->samples.size(), std::size_t(3));
    QCOMPARE(series->samples.front().start, at("2022-09-15T00:00:00Z"));
    QCOMPARE(series->samples.front().kp, 3.67);
    QCOMPARE(series->samples.back().kp, 2.33);
    // The row of nulls.
    QCOMPARE(series->skipped, 1);
}

void TestSpaceWeatherFeed::kp_records_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("skipped");
    // Refers to the last sample kept, not to the last record in the body: in the predicted row the
    // kept sample is the observed one before it.
    QTest::addColumn<bool>("last_estimated");
    QTest::newRow("Kp as a string") << QByteArray(R"([{"time_tag":"2026-10-08T00:00:00","Kp":"5.33"}])") << 1
                                    << 0 << false;
    // Covers two variations at once: the lower-case key and the mark that makes a value an
    // estimate.
    QTest::newRow("lower-case kp, estimated")
        << QByteArray(R"([{"time_tag":"2026-10-08T00:00:00","kp":5.33,"observed":"estimated"}])") << 1 << 0
        << true;
    // A forecast is no fault in the file, so it is left out without raising the skipped count: one
    // kept, none skipped.
    QTest::newRow("predicted is left out")
        << QByteArray(
               R"([{"time_tag":"2026-10-08T00:00:00","Kp":2},{"time_tag":"2026-10-08T03:00:00","kp":6,"observed":"predicted"}])")
        << 1 << 0 << false;
    // Kp ends at 9, so 12 is dropped and counted as skipped instead of being clamped to 9.
    QTest::newRow("Kp beyond 9")
        << QByteArray(
               R"([{"time_tag":"2026-10-08T00:00:00","Kp":1},{"time_tag":"2026-10-08T03:00:00","Kp":12}])")
        << 1 << 1 << false;
    QTest::newRow("Kp null")
        << QByteArray(
               R"([{"time_tag":"2026-10-08T00:00:00","Kp":1},{"time_tag":"2026-10-08T03:00:00","Kp":null}])")
        << 1 << 1 << false;
    // The optional third column carries the same mark as the objects' field, so the second row
    // comes out as estimated.
    QTest::newRow("rows with an observed column")
        << QByteArray(
               R"([["time_tag","Kp","observed"],["2022-09-15 00:00:00.000","3.67","observed"],["2022-09-15 03:00:00.000","4","estimated"]])")
        << 2 << 0 << true;
    QTest::newRow("dated ahead of the clock")
        << QByteArray(
               R"([{"time_tag":"2026-10-08T00:00:00","Kp":1},{"time_tag":"9999-01-01T00:00:00","Kp":9}])")
        << 1 << 1 << false;
    QTest::newRow("row dated ahead of the clock")
        << QByteArray(R"([["time_tag","Kp"],["2022-09-15 00:00:00.000","1"],["9999-09-15 03:00:00.000","9"]])")
        << 1 << 1 << false;
    QTest::newRow("row of numbers") << QByteArray(R"([["time_tag","Kp"],["2022-09-15 00:00:00.000",3.67]])")
                                    << 1 << 0 << false;
    // A bare string between two arrays costs only itself: the header before it still applies to
    // the row after it.
    QTest::newRow("row that is no row")
        << QByteArray(R"([["time_tag","Kp"],"x",["2022-09-15 00:00:00.000","1"]])") << 1 << 1 << false;
}

void TestSpaceWeatherFeed::kp_records()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kept);
    QFETCH(int, skipped);
    QFETCH(bool, last_estimated);
    const auto series = parse_kp(body);
    QVERIFY(series);
    // Checked before back() is used below, which needs at least one sample; each row expects one
    // or more, so a mismatch returns here first.
    QCOMPARE(int(series->samples.size()), kept);
    QCOMPARE(series->skipped, skipped);
    QCOMPARE(series->samples.back().estimated, last_estimated);
}

void TestSpaceWeatherFeed::kp_minute_estimate()
{
    const auto series = parse_kp_minute(sample("planetary_k_index_1m.json"));
    QVERIFY(series);
    QCOMPARE(series->samples.size(), std::size_t(3));
    // The estimate is the per-minute file's own value, kept as given and not rounded to thirds.
    QCOMPARE(series->samples.back().time, at("2026-10-15T12:09:00Z"));
    QCOMPARE(series->samples.back().kp, 0.67);
    // The label stands in for a missing estimate; a string estimate reads.
    const auto labelled = parse_kp_minute(
        R"([{"time_tag":"2026-10-15T12:09:00","estimated_kp":null,"kp":"3P"},{"time_tag":"2026-10-15T12:10:00","estimated_kp":"6.67","kp":"7M"},{"time_tag":"2026-10-15T12:11:00","kp":"9X"}])");
    QVERIFY(labelled);
    QCOMPARE(labelled->samples.size(), std::size_t(2));
    // The label 3P is read as three and a third, 10/3 or about 3.333. The tolerance allows for the
    // rounding of the division.
    QVERIFY(qAbs(labelled->samples[0].kp - 10.0 / 3.0) < 1e-9);
    // When both are present the estimate is used and the label 7M is not consulted, even though
    // the estimate came as a string.
    QCOMPARE(labelled->samples[1].kp, 6.67);
    // The third record has no estimate and a label, 9X, that cannot be read, so nothing is left to
    // take a value from.
    QCOMPARE(labelled->skipped, 1);
    // The record dated in the year 9999 must not become the newest sample, so the value of 2
    // before it stays last.
    const auto ahead = parse_kp_minute(
        R"([{"time_tag":"2026-10-15T12:09:00","estimated_kp":2},{"time_tag":"9999-10-15T12:10:00","estimated_kp":9}])");
    QVERIFY(ahead);
    QCOMPARE(ahead->samples.size(), std::size_t(1));
    QCOMPARE(ahead->samples.back().kp, 2.0);
}

void TestSpaceWeatherFeed::scales_and_outlook()
{
    const auto scales = parse_scales(sample("noaa-scales.json"));
    QVERIFY(scales);
    // Both are optional, and the lines below dereference them, so the test has to stop here if
    // either is missing.
    QVERIFY(scales->now && scales->day_max);
    QCOMPARE(scales->now->r, std::optional<int>(0));
    QCOMPARE(scales->now->s, std::optional<int>(0));
    QCOMPARE(scales->now->g, std::optional<int>(0));
    // A value the file does not give is empty, not 0: a chance of 0 percent and no forecast are
    // different things.
    QCOMPARE(scales->now->r_minor_prob, std::nullopt);
    QCOMPARE(scales->now->stamp, std::optional(at("2026-10-15T17:54:00Z")));
    QCOMPARE(scales->day_max->r, std::optional<int>(1));
    QCOMPARE(scales->day_max->stamp, std::optional(at("2026-10-14T17:54:00Z")));
    const ScalesDay &today = *scales->outlook[0];
    // A forecast day gives its R part as chances, 20 and 5 percent here, and not as a level. The G
    // part is a level on forecast days as well.
    QCOMPARE(today.r, std::nullopt);
    QCOMPARE(today.r_minor_prob, std::optional<int>(20));
    QCOMPARE(today.r_major_prob, std::optional<int>(5));
    QCOMPARE(today.s_prob, std::optional<int>(1));
    QCOMPARE(today.g, std::optional<int>(0));
    QCOMPARE(scales->outlook[1]->g, std::optional<int>(1));
    QCOMPARE(scales->outlook[2]->r_minor_prob, std::optional<int>(15));
}

void TestSpaceWeatherFeed::scales_values_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<std::optional<int>>("g");
    QTest::addColumn<std::optional<int>>("minor");
    QTest::newRow("numbers for strings") << QByteArray(R"({"R": {"MinorProb": 30}, "G": {"Scale": 3}})")
                                         << std::optional<int>(3) << std::optional<int>(30);
    // One bad field does not spoil the day: the scale of 7 is emptied while the 30 percent beside
    // it stays.
    QTest::newRow("scale beyond 5") << QByteArray(R"({"R": {"MinorProb": "30"}, "G": {"Scale": "7"}})")
                                    << std::optional<int>() << std::optional<int>(30);
    // The mirror case: the chance is emptied and the scale is kept. Neither is clamped to its
    // limit.
    QTest::newRow("probability beyond 100")
        << QByteArray(R"({"R": {"MinorProb": "130"}, "G": {"Scale": "2"}})") << std::optional<int>(2)
        << std::optional<int>();
    // Fractions are refused, not rounded or cut: 12.5 does not become 12 and 2.5 does not become
    // 2.
    QTest::newRow("fraction") << QByteArray(R"({"R": {"MinorProb": "12.5"}, "G": {"Scale": "2.5"}})")
                              << std::optional<int>() << std::optional<int>();
    // R is a string and G an array where objects are expected, so there is no field to look up and
    // both values stay empty.
    QTest::newRow("parts of the wrong kind")
        << QByteArray(R"({"R": "high", "G": ["3"]})") << std::optional<int>() << std::optional<int>();
    QTest::newRow("words") << QByteArray(R"({"R": {"MinorProb": "some"}, "G": {"Scale": "none"}})")
                           << std::optional<int>() << std::optional<int>();
}

void TestSpaceWeatherFeed::scales_values()
{
    QFETCH(QByteArray, day);
    QFETCH(std::optional<int>, g);
    QFETCH(std::optional<int>, minor);
    // Wraps the row's fragment as the day under key 1, which the parser puts in the first outlook
    // slot. The body has no other day, so the current values must be missing.
    const auto scales = parse_scales(QByteArray(R"({"1": )") + day + "}");
    QVERIFY(scales);
    QVERIFY(!scales->now);
    // The slot is dereferenced in each row, so a day whose fields are all unusable must still give
    // a day with empty values and not an empty slot.
    QCOMPARE(scales->outlook[0]->g, g);
    QCOMPARE(scales->outlook[0]->r_minor_prob, minor);
}

void TestSpaceWeatherFeed::alerts_newest_first_with_their_codes()
{
    const auto alerts = parse_alerts(sample("alerts.json"));
    QVERIFY(alerts);
    QCOMPARE(alerts->alerts.size(), std::size_t(3));
    // The product id and the message code are separate things: A20F comes from its own field,
    // while WATA20 is taken from the text of the message.
    QCOMPARE(alerts->alerts[0].product_id, u"A20F"_s);
    QCOMPARE(alerts->alerts[0].message_code, u"WATA20"_s);
    QCOMPARE(alerts->alerts[1].product_id, u"K05A"_s);
    QCOMPARE(alerts->alerts[1].message_code, u"ALTK05"_s);
    // The fraction of a second is kept, so alerts issued within the same second can still be told
    // apart by time.
    QCOMPARE(alerts->alerts[1].issued, at("2026-10-10T21:45:58.723Z"));
    QCOMPARE(alerts->alerts[2].message_code, u"WARK04"_s);
    QVERIFY(
        alerts->alerts[1].message.startsWith(u"Space Weather Message Code: ALTK05\nSerial Number: 2057\n"_s));
    // Line ends arrive as CR LF and leave as LF alone, which the startsWith check above relies on
    // too.
    QVERIFY(!alerts->alerts[1].message.contains(u'\r'));
}

void TestSpaceWeatherFeed::alert_messages_are_cleaned()
{
    // In a raw literal the backslash sequences reach the JSON parser as they stand, and it turns
    // them into the control characters under test. The four pieces join into one list: a usable
    // alert, one whose time cannot be read, one whose message is a number, and a bare string.
    const auto alerts = parse_alerts(QByteArray(
        R"([{"product_id":"X\u0007Y","issue_datetime":"2026-10-10 21:45:58.723","message":"Space Weather Message Code: <b>\r\nALERT:\u001b[31m red\tdone"},)"
        R"({"product_id":"K05A","issue_datetime":"soon","message":"x"},)"
        R"({"product_id":"K05A","issue_datetime":"2026-10-10 21:45:58.723","message":17},)"
        R"("not an alert"])"));
    QVERIFY(alerts);
    // The last three entries each count once. The first is kept although its product id and code
    // are rejected, because its time and text can be used.
    QCOMPARE(alerts->skipped, 3);
    QCOMPARE(alerts->alerts.size(), std::size_t(1));
    const SpaceAlert &alert = alerts->alerts[0];
    // A product id with a control character is no id; a code that is no word is none.
    QCOMPARE(alert.product_id, QString());
    QCOMPARE(alert.message_code, QString());
    // CR LF becomes one line break, the escape character is removed and the tab becomes a space.
    // The printable rest of the colour sequence, [31m, stays, and so does the markup, which is
    // left as plain text.
    QCOMPARE(alert.message, u"Space Weather Message Code: <b>\nALERT:[31m red done"_s);
}

void TestSpaceWeatherFeed::bodies_of_the_wrong_shape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
    // Cut off at 200 bytes, as a broken transfer would leave it: valid at the start but never
    // closed.
    QTest::newRow("truncated") << sample("noaa-scales.json").left(200);
    QTest::newRow("a number") << QByteArray("42");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("an object for a list") << QByteArray(R"({"time_tag":"2026-10-08T00:00:00","Kp":1})");
    // Valid JSON of the right outer shape but without one usable record, which for the proton and
    // Kp parsers means no result rather than an empty series.
    QTest::newRow("a list of nulls") << QByteArray("[null, null]");
}

void TestSpaceWeatherFeed::bodies_of_the_wrong_shape()
{
    QFETCH(QByteArray, body);
    QVERIFY(!parse_protons(body));
    QVERIFY(!parse_kp(body));
    QVERIFY(!parse_kp_minute(body));
    QVERIFY(!parse_scales(body));
    // The list of nulls makes no claim about alerts, so that parser is left out for this row; the
    // other bodies it must refuse too.
    if (body != "[null, null]")
        QVERIFY(!parse_alerts(body));
    // Each file's cap: a body one byte over it is not read.
    QVERIFY(!parse_scales(QByteArray(SCALES_MAX_BODY_BYTES + 1, ' ')));
    // The padding is one byte short of the cap and the brackets add two, so the body is one byte
    // over it.
    QVERIFY(!parse_kp(QByteArray(KP_MAX_BODY_BYTES - 1, ' ') + "[]"));
}

void TestSpaceWeatherFeed::addresses_follow_the_data_host()
{
    Settings settings;
    // Only the resulting strings are compared, so nothing has to listen at this address. One host
    // setting must move each of the six files.
    settings.set_host(Host::SwpcData, u"http://127.0.0.1:9"_s);
    QCOMPARE(protons_primary_url(settings),
             u"http://127.0.0.1:9/json/goes/primary/integral-protons-1-day.json"_s);
    QCOMPARE(protons_secondary_url(settings),
             u"http://127.0.0.1:9/json/goes/secondary/integral-protons-1-day.json"_s);
    QCOMPARE(kp_url(settings), u"http://127.0.0.1:9/products/noaa-planetary-k-index.json"_s);
    QCOMPARE(kp_minute_url(settings), u"http://127.0.0.1:9/json/planetary_k_index_1m.json"_s);
    QCOMPARE(scales_url(settings), u"http://127.0.0.1:9/products/noaa-scales.json"_s);
    QCOMPARE(alerts_url(settings), u"http://127.0.0.1:9/products/alerts.json"_s);
}

void TestSpaceWeatherFeed::proton_client_keeps_its_value_on_a_304()
{
    // The last field says whether the answer is sent gzipped. The tag is what the second request
    // is expected to carry.
    m_primary->push({200, sample("integral-protons-1-day.json"), "\"p1\"", {}, false});
    m_primary->push({304, {}, "\"p1\"", {}, false});
    ProtonClient client(m_server->base_url() + QLatin1StringView(PROTONS_PRIMARY_PATH),
                        m_server->base_url() + QLatin1StringView(PROTONS_SECONDARY_PATH));
    const auto first = client.fetch();
    QVERIFY(first.value && !first.not_modified);
    const auto second = client.fetch();
    QVERIFY(second.not_modified);
    // The 304 brought no body, so this value can only be the one kept from the first answer; the
    // flag above lets a caller see that nothing is new.
    QCOMPARE(second.value, first.value);
    QCOMPARE(m_primary->sent_etags(), QList<QByteArray>({QByteArray(), "\"p1\""}));
    // A 304 counts as a good answer from the primary, so it must not set off the fall-back.
    QVERIFY(m_secondary->sent().empty());
}

void TestSpaceWeatherFeed::proton_client_falls_back_to_the_secondary()
{
    // The primary blind: a file without a >=10 MeV record, then a server error.
    m_primary->push(
        {200, R"([{"time_tag": "2026-10-14T18:00:00Z", "flux": 4.7, "energy": ">=1 MeV"}])", {}, {}, false});
    // Satellite 19 and a flux of 15.5 appear only in this file, so the checks below can tell that
    // the answer came from the secondary.
    m_secondary->push(
        {200,
         R"([{"time_tag": "2026-10-14T18:00:00Z", "satellite": 19, "flux": 15.5, "energy": ">=10 MeV"}])",
         {},
         {},
         false});
    ProtonClient client(m_server->base_url() + QLatin1StringView(PROTONS_PRIMARY_PATH),
                        m_server->base_url() + QLatin1StringView(PROTONS_SECONDARY_PATH));
    const auto answer = client.fetch();
    QVERIFY(answer.value);
    QCOMPARE(answer.value->satellite, u"19"_s);
    QCOMPARE(answer.value->latest()->pfu, 15.5);
    // Both fail: the primary's failure is told.
    const auto failed = client.fetch();
    // The 15.5 of the first fetch is not repeated: when both sources fail the caller gets a
    // failure and no value.
    QVERIFY(!failed.value);
    QVERIFY(failed.failure);
    QCOMPARE(failed.failure->kind, FeedFailure::Kind::status);
    // No further answer was pushed to either script, and the 500 expected here is what the client
    // then has to report.
    QCOMPARE(failed.failure->status, 500L);
}

void TestSpaceWeatherFeed::gzipped_scales_are_read()
{
    // The same file scales_and_outlook() parses directly, this time compressed in transit.
    m_primary->push({200, sample("noaa-scales.json"), {}, {}, true});
    const auto client = make_scales_client(m_server->base_url() + QLatin1StringView(SCALES_PATH));
    const auto answer = client->fetch();
    QVERIFY(answer.value);
    // The same day maximum as from the plain file, so the body was unpacked before it reached the
    // parser.
    QCOMPARE(answer.value->day_max->r, std::optional<int>(1));
}

// Runs the tests on a QCoreApplication, so no display is needed on the machine.
QTEST_GUILESS_MAIN(TestSpaceWeatherFeed)
#include "tst_spaceweatherfeed.moc"
