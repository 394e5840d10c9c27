// The flux feed client poll after poll, against a real HTTP server on
// 127.0.0.1 that answers from a script: the validators it sends, what a 304
// gives back, and what survives a failed or bad answer.

#include "feeds/fluxfeedclient.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/scriptedfeed.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Builds a three-record feed: a long-band sample at 08:54, a short-band one at 08:55 and a
// long-band one at 08:55 whose flux is the caller's text. That text is pasted in without quotes,
// so it must be a valid JSON number; "2.3e-05" makes the newest long-band sample read as M2.3.
QByteArray feed_body(const char *newest_flux)
{
    return QByteArray(R"([{"time_tag": "2026-08-12T08:54:00Z", "satellite": 16, "flux": 2.1e-05, "energy": "0.1-0.8nm"},)"
                      R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 9e-09, "energy": "0.05-0.4nm"},)"
                      R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": )")
        + newest_flux + R"(, "energy": "0.1-0.8nm"}])";
}

// The double quotes belong to the entity tag itself, as HTTP writes it, so the tests expect them
// back unchanged in If-None-Match.
const std::string ETAG_A = "\"a-1\"";
const std::string ETAG_B = "\"b-2\"";
const std::string MODIFIED_A = "Wed, 12 Aug 2026 08:55:30 GMT";
const std::string MODIFIED_B = "Wed, 12 Aug 2026 08:56:30 GMT";

// Flattens a fetch to text so that two fetches can be compared in one QCOMPARE and a mismatch
// prints readably. The first entry is the reading (time, class, satellite), followed by one entry
// for each sample of the series. Seventeen significant digits are enough to tell any two doubles
// apart, so equal text means equal flux.
QStringList describe(const FluxFetch &fetch)
{
    QStringList out;
    // An outage yields a single fixed word, so two outages compare equal. Tests that compare
    // descriptions therefore also check that the fetch they start from is good, through its outage
    // flag or its flare class.
    if (fetch.reading.outage)
        return {u"outage"_s};
    out << fetch.reading.time + u' ' + fetch.reading.flare_class.text() + u' ' + fetch.reading.sat.to_text();
    for (const FluxSample &s : fetch.series)
        out << s.time_tag() + u' ' + QString::number(s.flux, 'g', 17);
    return out;
}

} // namespace

class TestFluxFeedClient final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void not_modified_gives_the_same_parse();
    void not_modified_without_a_kept_body_is_an_outage();
    void new_body_replaces_the_kept_one();
    void failure_keeps_the_validators_data();
    void failure_keeps_the_validators();
    void last_modified_alone();
    void body_without_validators_asks_unconditionally();
    void no_server_is_an_outage();

private:
    // Needs the server that init() started, since the address comes from it. Each call gives a
    // fresh client with nothing kept from earlier polls.
    std::unique_ptr<FluxFeedClient> make_client() const;

    // Declared before the server because the server's handler uses it: members are destroyed in
    // reverse order, so the server would go first even without cleanup().
    std::unique_ptr<ScriptedFeed> m_feed;
    std::unique_ptr<LoopbackServer> m_server;
};

// Qt Test runs this before each test function and again before each data row, so a script and its
// record of requests start empty and sent()[0] is the test's own first request.
void TestFluxFeedClient::init()
{
    m_feed = std::make_unique<ScriptedFeed>();
    m_server = std::make_unique<LoopbackServer>();
    // The handler reaches the script through this at the time of the request, not through a copy,
    // so m_feed has to stay alive for as long as the server can answer.
    m_server->http().Get(FLUX_FEED_PATH, [this](const httplib::Request &req, httplib::Response &res) {
        m_feed->answer(req, res);
    });
    QVERIFY(m_server->start());
}

void TestFluxFeedClient::cleanup()
{
    // The server goes first: its handler dereferences m_feed, and a request arriving after the
    // script was freed would touch a dead object.
    m_server.reset();
    m_feed.reset();
}

std::unique_ptr<FluxFeedClient> TestFluxFeedClient::make_client() const
{
    return std::make_unique<FluxFeedClient>(m_server->base_url() + QLatin1StringView(FLUX_FEED_PATH));
}

void TestFluxFeedClient::not_modified_gives_the_same_parse()
{
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    // The 304 has no body, so whatever the second fetch returns must come from what the client
    // kept of the first answer.
    m_feed->push({304, {}, ETAG_A, MODIFIED_A});
    const auto client = make_client();

    const auto first = client->fetch();
    const auto second = client->fetch();

    QVERIFY(!first->reading.outage);
    QCOMPARE(first->reading.flare_class.text(), u"M2.3"_s);
    QCOMPARE(describe(*second), describe(*first));
    // Compared with a fresh parse as well, since the two fetches could agree with each other and
    // still both differ from what the body says.
    QCOMPARE(describe(*second), describe(parse_flux_feed(feed_body("2.3e-05"))));
    const auto sent = m_feed->sent();
    QCOMPARE(sent.size(), std::size_t(2));
    // The first request has to be unconditional, as the client has no body yet that a 304 could
    // refer to.
    QVERIFY(sent[0].if_none_match.isEmpty());
    QVERIFY(sent[0].if_modified_since.isEmpty());
    QCOMPARE(sent[1].if_none_match, QByteArray::fromStdString(ETAG_A));
    QCOMPARE(sent[1].if_modified_since, QByteArray::fromStdString(MODIFIED_A));
}

void TestFluxFeedClient::not_modified_without_a_kept_body_is_an_outage()
{
    // A server that answers 304 to a client holding nothing: there is no body to fall back on, so
    // the fetch can only be an outage.
    m_feed->push({304, {}, ETAG_A, MODIFIED_A});
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    const auto client = make_client();

    QVERIFY(client->fetch()->reading.outage);
    QVERIFY(!client->has_kept_body());
    // The 304 left nothing behind: the next request still asks for the body.
    QVERIFY(!client->fetch()->reading.outage);
    QVERIFY(m_feed->sent()[1].if_none_match.isEmpty());
}

// Three polls: M2.3 under the first tag, X1.2 under the second, then a 304. The 304 must give
// X1.2, which shows that the second body and its validators replaced the first pair together.
void TestFluxFeedClient::new_body_replaces_the_kept_one()
{
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    m_feed->push({200, feed_body("1.2e-04"), ETAG_B, MODIFIED_B});
    m_feed->push({304, {}, ETAG_B, MODIFIED_B});
    const auto client = make_client();

    client->fetch();
    QCOMPARE(client->fetch()->reading.flare_class.text(), u"X1.2"_s);
    const auto third = client->fetch();

    QCOMPARE(third->reading.flare_class.text(), u"X1.2"_s);
    QCOMPARE(describe(*third), describe(parse_flux_feed(feed_body("1.2e-04"))));
    QCOMPARE(m_feed->sent()[2].if_none_match, QByteArray::fromStdString(ETAG_B));
    QCOMPARE(m_feed->sent()[2].if_modified_since, QByteArray::fromStdString(MODIFIED_B));
}

void TestFluxFeedClient::failure_keeps_the_validators_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The tag the bad answer carries. It is empty for the error statuses and ETAG_B for the bad
    // 200s, so a client that stored validators before parsing the body would send ETAG_B on the
    // third request.
    QTest::addColumn<QByteArray>("etag");

    QTest::newRow("server error") << 503 << QByteArray("busy") << QByteArray();
    QTest::newRow("not found") << 404 << QByteArray("gone") << QByteArray();
    // Bad answers with a status of success and validators of their own.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << QByteArray::fromStdString(ETAG_B);
    QTest::newRow("no long-band sample") << 200 << QByteArray("[]") << QByteArray::fromStdString(ETAG_B);
}

void TestFluxFeedClient::failure_keeps_the_validators()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, etag);
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    // Sent without a Last-Modified, so a client that took over this answer's validators would also
    // lose MODIFIED_A, which the third request is checked for.
    m_feed->push({status, body, etag.toStdString(), {}});
    m_feed->push({304, {}, ETAG_A, MODIFIED_A});
    const auto client = make_client();

    const auto good = client->fetch();
    // The failed poll itself reports an outage instead of repeating the old reading; the kept body
    // is used again only when the server confirms it with a 304.
    QVERIFY(client->fetch()->reading.outage);
    const auto after = client->fetch();

    QCOMPARE(describe(*after), describe(*good));
    const auto sent = m_feed->sent();
    QCOMPARE(sent[2].if_none_match, QByteArray::fromStdString(ETAG_A));
    QCOMPARE(sent[2].if_modified_since, QByteArray::fromStdString(MODIFIED_A));
}

void TestFluxFeedClient::last_modified_alone()
{
    // With no ETag in the answer, Last-Modified alone must be enough to make the next request
    // conditional. The flux 4.5e-06 reads as C4.5.
    m_feed->push({200, feed_body("4.5e-06"), {}, MODIFIED_A});
    m_feed->push({304, {}, {}, MODIFIED_A});
    const auto client = make_client();

    const auto first = client->fetch();
    const auto second = client->fetch();

    QCOMPARE(second->reading.flare_class.text(), u"C4.5"_s);
    QCOMPARE(describe(*second), describe(*first));
    const ScriptedFeed::Sent sent = m_feed->sent()[1];
    QVERIFY(sent.if_none_match.isEmpty());
    QCOMPARE(sent.if_modified_since, QByteArray::fromStdString(MODIFIED_A));
}

void TestFluxFeedClient::body_without_validators_asks_unconditionally()
{
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    // This answer replaces a body that had validators with one that has none. The third answer has
    // a different flux, 3.1e-05, so M3.1 can only come from the third body.
    m_feed->push({200, feed_body("3.0e-05"), {}, {}});
    m_feed->push({200, feed_body("3.1e-05"), {}, {}});
    const auto client = make_client();

    client->fetch();
    client->fetch();
    QCOMPARE(client->fetch()->reading.flare_class.text(), u"M3.1"_s);

    // The stale validators of the first body must not ride along with the third request.
    const ScriptedFeed::Sent sent = m_feed->sent()[2];
    QVERIFY(sent.if_none_match.isEmpty());
    QVERIFY(sent.if_modified_since.isEmpty());
}

void TestFluxFeedClient::no_server_is_an_outage()
{
    m_feed->push({200, feed_body("2.3e-05"), ETAG_A, MODIFIED_A});
    const auto client = make_client();
    QVERIFY(!client->fetch()->reading.outage);
    // Stopped after one good poll, so the next fetch fails at the connection and not with a
    // status. Body and tag must survive that, ready for a conditional request once the server is
    // back.
    m_server->stop();

    QVERIFY(client->fetch()->reading.outage);
    QVERIFY(client->has_kept_body());
    QCOMPARE(client->etag(), QByteArray::fromStdString(ETAG_A));
}

QTEST_GUILESS_MAIN(TestFluxFeedClient)
#include "tst_fluxfeedclient.moc"
