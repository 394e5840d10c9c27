// A feed polled again and again keeps its connection: one TCP connection (one
// TLS handshake over https) serves poll after poll, and a connection the
// server drops is made again on the next poll, which still answers, without
// reading the CA bundle again.

#define CPPHTTPLIB_OPENSSL_SUPPORT // the TLS case serves https itself
#include <httplib.h>

#include "feeds/fluxfeed.h"
#include "feeds/fluxfeedclient.h"
#include "feeds/httpclient.h"

#include "tests/support/loopbackserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// One long-band sample is enough for the client to give a reading, so an outage in these tests
// points to the connection and not to the data.
const QByteArray FEED_BODY = R"([{"time_tag":"2026-01-01T00:00:00Z","satellite":18,"flux":1.0e-6,"energy":"0.1-0.8nm"}])";

// The client ports the server saw, one per connection made to it.
class ConnectionCount final
{
public:
    // Called from the server's worker threads while the test thread reads the counts, hence the
    // lock here and in the readers.
    void note(const httplib::Request &req)
    {
        const std::lock_guard lock(m_mutex);
        // A kept connection keeps its client port, so five requests over it insert the same number
        // five times and the set still holds one entry.
        m_ports.insert(req.remote_port);
        ++m_requests;
    }
    int connections() const
    {
        const std::lock_guard lock(m_mutex);
        return int(m_ports.size());
    }
    int requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::set<int> m_ports;
    int m_requests = 0;
};

// Serves the feed with an ETag, 304 to a request that carries it; `close_at`
// (1-based) is the request after which the server drops the connection.
template <typename Server> void serve_feed(Server &server, ConnectionCount &count, int close_at = 0)
{
    // Has to stay above the number of polls in a test. Otherwise the server would end the
    // connection by itself and the connection count would rise without close_at being involved.
    server.set_keep_alive_max_count(100);
    // The handler holds the counter by reference, so the counter must outlive the serving. The
    // plain tests declare it before the server; the TLS tests stop the server and join its thread
    // before either is destroyed.
    server.Get(FLUX_FEED_PATH, [&count, close_at](const httplib::Request &req, httplib::Response &res) {
        count.note(req);
        // The request is already noted, so the count is this request's own number as long as polls
        // come one at a time. The default of 0 never matches, because the count is at least 1
        // here. note() has released the lock by now, which matters as std::mutex cannot be locked
        // twice by one thread.
        if (count.requests() == close_at)
            res.set_header("Connection", "close");
        // Set before the check so that the 304 carries the tag as well: the TLS loop copies the
        // tag out of each response, the 304s included, into its next request.
        res.set_header("ETag", "\"a\"");
        if (req.get_header_value("If-None-Match") == "\"a\"") {
            res.status = 304;
            return;
        }
        res.set_content(FEED_BODY.toStdString(), "application/json");
    });
}

// The source directory is a string literal given by the build and is joined to the slash at
// compile time, so the tests find their files whatever the working directory.
QString source_path(const char *relative)
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + QLatin1StringView(relative);
}

} // namespace

class TestKeptConnection final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polls_share_one_connection();
    void a_dropped_connection_is_made_again_data();
    void a_dropped_connection_is_made_again();
    void polls_over_tls_share_one_handshake();
    void a_connection_made_again_over_tls_reuses_the_parsed_bundle();
};

void TestKeptConnection::polls_share_one_connection()
{
    ConnectionCount count;
    LoopbackServer server;
    serve_feed(server.http(), count);
    QVERIFY(server.start());
    FluxFeedClient client(server.base_url() + QLatin1StringView(FLUX_FEED_PATH));

    // The first poll gets the body and the later ones a 304, so connection reuse is tested across
    // both kinds of answer.
    for (int poll = 0; poll < 5; ++poll)
        QVERIFY(!client.fetch()->reading.outage);

    QCOMPARE(count.requests(), 5);
    QCOMPARE(count.connections(), 1);
}

void TestKeptConnection::a_dropped_connection_is_made_again_data()
{
    QTest::addColumn<int>("close_at");
    // The first request carries no tag and gets the full body; the second carries it and gets a
    // 304. The two rows thus drop the connection after an answer with a body and after one
    // without.
    QTest::newRow("after the first answer") << 1;
    QTest::newRow("after a 304") << 2;
}

void TestKeptConnection::a_dropped_connection_is_made_again()
{
    QFETCH(int, close_at);
    ConnectionCount count;
    LoopbackServer server;
    serve_feed(server.http(), count, close_at);
    QVERIFY(server.start());
    FluxFeedClient client(server.base_url() + QLatin1StringView(FLUX_FEED_PATH));

    for (int poll = 0; poll < 4; ++poll)
        QVERIFY2(!client.fetch()->reading.outage, qPrintable(u"poll %1"_s.arg(poll + 1)));

    // Four requests for four polls: the drop costs no repeated request at the server. With
    // close_at 2, polls 1 and 2 share the first connection and polls 3 and 4 the second.
    QCOMPARE(count.requests(), 4);
    QCOMPARE(count.connections(), 2);
}

void TestKeptConnection::polls_over_tls_share_one_handshake()
{
    httplib::SSLServer server(QFile::encodeName(source_path("tests/data/tls/loopback-cert.pem")).constData(),
                              QFile::encodeName(source_path("tests/data/tls/loopback-key.pem")).constData());
    // False when the certificate or key could not be loaded, which would otherwise show up later
    // as a failed connection.
    QVERIFY(server.is_valid());
    ConnectionCount count;
    serve_feed(server, count);
    // Bound before the thread starts, so the port number is known here and can go into the
    // request's address.
    const int port = server.bind_to_any_port("127.0.0.1");
    QVERIFY(port > 0);
    std::thread serving([&server] { server.listen_after_bind(); });
    // A failing QVERIFY returns from the function at once, and destroying a thread that is still
    // joinable ends the program. The guard stops and joins on each way out, and being declared
    // last of the three it runs before the thread, the counter and the server are destroyed.
    const auto stop = qScopeGuard([&] {
        server.stop();
        serving.join();
    });

    HttpSession session;
    HttpRequest request;
    request.url = u"https://127.0.0.1:%1"_s.arg(port) + QLatin1StringView(FLUX_FEED_PATH);
    // The certificate the server presents is itself given as the CA bundle, so verification works
    // without the system's store.
    request.ca_file = source_path("tests/data/tls/loopback-cert.pem");
    for (int poll = 0; poll < 3; ++poll) {
        const HttpResponse response = session.get(request);
        QVERIFY2(response.ok, qPrintable(response.error));
        // From the second poll on the server answers 304, and response.ok is expected to hold for
        // that as well.
        request.if_none_match = response.etag;
    }

    QCOMPARE(count.requests(), 3);
    QCOMPARE(count.connections(), 1);
}

void TestKeptConnection::a_connection_made_again_over_tls_reuses_the_parsed_bundle()
{
    httplib::SSLServer server(QFile::encodeName(source_path("tests/data/tls/loopback-cert.pem")).constData(),
                              QFile::encodeName(source_path("tests/data/tls/loopback-key.pem")).constData());
    QVERIFY(server.is_valid());
    ConnectionCount count;
    // Drops the connection after the first answer, which forces the second get() to make a new TLS
    // connection.
    serve_feed(server, count, 1);
    const int port = server.bind_to_any_port("127.0.0.1");
    QVERIFY(port > 0);
    std::thread serving([&server] { server.listen_after_bind(); });
    const auto stop = qScopeGuard([&] {
        server.stop();
        serving.join();
    });
    QTemporaryDir dir;
    // Works on a copy, since the test deletes the bundle and the original is shared with the other
    // TLS test.
    const QString bundle = dir.filePath(u"bundle.pem"_s);
    QVERIFY(QFile::copy(source_path("tests/data/tls/loopback-cert.pem"), bundle));

    HttpSession session;
    HttpRequest request;
    request.url = u"https://127.0.0.1:%1"_s.arg(port) + QLatin1StringView(FLUX_FEED_PATH);
    request.ca_file = bundle;
    const HttpResponse first = session.get(request);
    QVERIFY2(first.ok, qPrintable(first.error));
    // Gone: a new connection that read the bundle again would fail.
    QVERIFY(QFile::remove(bundle));
    request.if_none_match = first.etag;
    const HttpResponse again = session.get(request);

    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(again.status, 304L);
    // Without this the success above would prove nothing: it could have come over the first
    // connection, which never needs the bundle a second time.
    QCOMPARE(count.connections(), 2);
}

QTEST_GUILESS_MAIN(TestKeptConnection)

#include "tst_keptconnection.moc"
