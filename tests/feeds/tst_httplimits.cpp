// What the HTTP client refuses from a host that answers for the feed: a body
// past its cap (told, chunked or gzip that inflates without end) is a failure
// that costs no more memory than the cap, and a redirect never takes an https
// request down to plain http.

#define CPPHTTPLIB_OPENSSL_SUPPORT // this test serves https itself
#include <httplib.h>

#include "feeds/fluxfeed.h"
#include "feeds/fluxfeedclient.h"
#include "feeds/httpclient.h"

#include "tools/feedsim/gzip.h"
#include "tools/feedsim/loopbackserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest/QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace vantrel;
using vantrel::feedsim::LoopbackServer;

namespace {

constexpr qsizetype MB = 1024 * 1024;

// An absolute path from the source directory set at build time, so the tests find their files from
// any working directory.
QString source_path(const char *relative)
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/") + QLatin1StringView(relative);
}

// An https server on 127.0.0.1 with the tests' own certificate.
class TlsLoopback final
{
public:
    TlsLoopback()
        : m_server(QFile::encodeName(source_path("tests/data/tls/loopback-cert.pem")).constData(),
                   QFile::encodeName(source_path("tests/data/tls/loopback-key.pem")).constData())
    {
    }
    // stop() makes the listening call return so that join() can finish. Destroying a std::thread
    // that is still joinable would end the program.
    ~TlsLoopback()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    // The server thread holds this, so the object must stay where it was built.
    TlsLoopback(const TlsLoopback &) = delete;
    TlsLoopback &operator=(const TlsLoopback &) = delete;

    httplib::SSLServer &http() { return m_server; }
    // Binds on the calling thread, so the port is known on return, and leaves just the serving to
    // the new thread. An unusable certificate or key, or no free port, gives false before any
    // thread exists.
    bool start()
    {
        if (!m_server.is_valid())
            return false;
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return true;
    }
    // Useful only after start() has returned true; until then the port is 0.
    QString base_url() const { return u"https://127.0.0.1:%1"_s.arg(m_port); }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Peak resident memory of this process since the last reset, in bytes.
qint64 peak_resident()
{
    // Takes the VmHWM line, drops its 6-character label and reads the first word as kB: 2048 kB
    // gives 2097152. Without the file or the line the result is -1.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts a new peak at the memory held now.
bool reset_peak_resident()
{
    // On Linux, writing 5 here sets the peak back to the current resident size. A system without
    // this file gives false, and the caller skips its check.
    QFile refs(u"/proc/self/clear_refs"_s);
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The three ways differ in when the size shows: in the header, as the chunks arrive, or not until
// the data is inflated.
enum class Delivery { told_length, chunked, gzip };

} // namespace

// Lets QVariant hold a Delivery, which the data table needs. It specializes a Qt template and so
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Delivery)

class TestHttpLimits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void body_past_its_cap_is_a_failure_data();
    void body_past_its_cap_is_a_failure();
    void gzip_bomb_costs_the_feed_no_more_than_its_cap();
    void redirects_never_leave_https_data();
    void redirects_never_leave_https();
};

void TestHttpLimits::body_past_its_cap_is_a_failure_data()
{
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ok");
    const qint64 cap = MB;
    QTest::newRow("told length at the cap") << Delivery::told_length << cap << true;
    // One byte more than the row above, which fixes the cap as inclusive.
    QTest::newRow("told length past the cap") << Delivery::told_length << cap + 1 << false;
    QTest::newRow("chunked at the cap") << Delivery::chunked << cap << true;
    QTest::newRow("chunked past the cap") << Delivery::chunked << cap + 1 << false;
    QTest::newRow("gzip inflating to the cap") << Delivery::gzip << cap << true;
    QTest::newRow("gzip inflating to 64 MB") << Delivery::gzip << 64 * MB << false;
}

void TestHttpLimits::body_past_its_cap_is_a_failure()
{
    QFETCH(Delivery, delivery);
    QFETCH(qint64, size);
    QFETCH(bool, ok);

    // Shared, because the chunk provider keeps its own reference and runs after the handler has
    // returned.
    const auto body = std::make_shared<const std::string>(size_t(size), ' ');
    const QByteArray bomb = feedsim::gzip_bomb(size, ' ');
    QVERIFY(!bomb.isEmpty());
    LoopbackServer server;
    server.http().Get("/body", [&](const httplib::Request &, httplib::Response &res) {
        switch (delivery) {
        case Delivery::told_length: res.set_content(*body, "application/json"); return;
        case Delivery::gzip:
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb.toStdString(), "application/json");
            return;
        case Delivery::chunked:
            res.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink &sink) {
                // The offset is the number of body bytes already sent. For the cap plus one byte
                // the provider sends 16 chunks of 64 KB, then 1 byte, then ends the stream.
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
            });
            return;
        }
    });
    QVERIFY(server.start());

    HttpRequest request;
    request.url = server.base_url() + u"/body"_s;
    request.max_body_bytes = MB;
    const HttpResponse response = http_get(request);
    QCOMPARE(response.ok, ok);
    if (ok) {
        QCOMPARE(response.body.size(), size);
    } else {
        // A refused body must not be handed over in part. The error text shows that the cap ended
        // the request and not some other failure.
        QVERIFY(response.body.isEmpty());
        QVERIFY2(response.error.contains(u"larger than"_s), qPrintable(response.error));
    }
}

void TestHttpLimits::gzip_bomb_costs_the_feed_no_more_than_its_cap()
{
    // 512 MB of whitespace in about half a megabyte: valid JSON padding as far
    // as any layer below the cap can tell.
    constexpr qint64 INFLATED = 512 * MB;
    const std::string bomb = feedsim::gzip_bomb(INFLATED, ' ').toStdString();
    QVERIFY(!bomb.empty());
    QVERIFY(bomb.size() < size_t(MB));
    LoopbackServer server;
    // Counted on a server thread and read by the test, hence atomic.
    std::atomic<int> requests = 0;
    server.http().Get(FLUX_FEED_PATH, [&](const httplib::Request &, httplib::Response &res) {
        ++requests;
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/json");
    });
    QVERIFY(server.start());
    FluxFeedClient client(server.base_url() + QLatin1StringView(FLUX_FEED_PATH));

    // Reset after the compressed body is built and the server runs, so their memory is in the
    // starting value and the growth is that of the polls.
    if (!reset_peak_resident())
        QSKIP("this kernel cannot reset the peak resident memory");
    const qint64 before = peak_resident();
    QElapsedTimer clock;
    clock.start();
    for (int poll = 0; poll < 3; ++poll)
        QVERIFY(client.fetch()->reading.outage);
    const qint64 took = clock.elapsed();
    const qint64 grown = peak_resident() - before;

    // Three polls, three requests: a refused body is not asked for again within the same poll.
    QCOMPARE(requests.load(), 3);
    QVERIFY(!client.has_kept_body());
#if defined(__SANITIZE_ADDRESS__)
    // QSKIP leaves the function, so in such a build the two limits below are not checked, while
    // the checks above have already run.
    QSKIP("AddressSanitizer keeps freed buffers resident; the normal build checks the peak");
#endif
    // The cap (16 MB) and a growth step of the buffer, with room; the bomb
    // itself would need 512 MB and more.
    QVERIFY2(grown < 3 * FLUX_FEED_MAX_BODY_BYTES, qPrintable(u"peak grew by %1 MB"_s.arg(grown / MB)));
    QVERIFY2(took < 10000, qPrintable(u"three polls took %1 ms"_s.arg(took)));
}

// All four pairs of schemes. The step from https to http is the one refused; the others show that
// a redirect as such, or a change of scheme upwards, still works.
void TestHttpLimits::redirects_never_leave_https_data()
{
    QTest::addColumn<bool>("from_https");
    QTest::addColumn<bool>("to_https");
    QTest::addColumn<bool>("followed");
    QTest::newRow("https to http") << true << false << false;
    QTest::newRow("https to https") << true << true << true;
    QTest::newRow("http to https") << false << true << true;
    QTest::newRow("http to http") << false << false << true;
}

void TestHttpLimits::redirects_never_leave_https()
{
    QFETCH(bool, from_https);
    QFETCH(bool, to_https);
    QFETCH(bool, followed);

    TlsLoopback tls;
    LoopbackServer plain;
    std::atomic<int> target_hits = 0;
    const auto target = [&](const httplib::Request &, httplib::Response &res) {
        ++target_hits;
        res.set_content("[]", "application/json");
    };
    tls.http().Get("/target", target);
    plain.http().Get("/target", target);
    // Filled in once both servers have their ports. The handlers hold it by reference and read it
    // when a request comes, which is after that.
    QString target_url;
    const auto redirect = [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(target_url.toStdString(), 302);
    };
    tls.http().Get("/start", redirect);
    plain.http().Get("/start", redirect);
    QVERIFY(tls.start());
    QVERIFY(plain.start());
    target_url = (to_https ? tls.base_url() : plain.base_url()) + u"/target"_s;

    HttpRequest request;
    request.url = (from_https ? tls.base_url() : plain.base_url()) + u"/start"_s;
    // Makes the client accept the test server's certificate. Otherwise the https rows would fail
    // on the certificate and say nothing about redirects.
    request.ca_file = source_path("tests/data/tls/loopback-cert.pem");
    const HttpResponse response = http_get(request);
    QVERIFY2(response.ok == followed, qPrintable(response.error));
    // Both servers share this counter, so 0 proves that the refused target was not contacted at
    // all, rather than its answer being thrown away.
    QCOMPARE(target_hits.load(), followed ? 1 : 0);
    if (followed)
        QCOMPARE(response.body, QByteArray("[]"));
}

QTEST_GUILESS_MAIN(TestHttpLimits)
#include "tst_httplimits.moc"
