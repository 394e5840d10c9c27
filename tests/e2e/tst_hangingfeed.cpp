// The real program against a feed server that stops answering, against a
// name lookup that never answers (a dead DNS server), and beside a session bus
// that never answers (a frozen bus daemon): a quit signal while its fetch
// hangs ends it at once with exit code 0, and the flare log keeps every row
// written before.

#include "feeds/fluxfeed.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/silentsocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What "at once" means for the test; the fetch it cuts short waits 10 s.
constexpr qint64 PROMPTLY_MS = 3000;
// The promise to the user: a quit ends the program within a second, whatever
// the network does.
constexpr qint64 QUIT_WITHIN_MS = 1000;

const QByteArray FEED_BODY =
    R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.3e-05, "energy": "0.1-0.8nm"}])";

// Answers the first request (when asked to) and holds every later one until
// released, as a server that stopped answering does.
class StallingFeed
{
public:
    explicit StallingFeed(bool answer_first)
    {
        m_server.http().Get(vantrel::FLUX_FEED_PATH, [this, answer_first](const httplib::Request &,
                                                                          httplib::Response &res) {
            if (++m_requests == 1 && answer_first) {
                res.set_content(FEED_BODY.toStdString(), "application/json");
                return;
            }
            for (int waited = 0; !m_released && waited < 3000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.status = 503;
        });
    }
    ~StallingFeed() { m_released = true; }
    bool start() { return m_server.start(); }
    QString url() const { return m_server.base_url(); }
    int requests() const { return m_requests; }

private:
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_released{false};
    LoopbackServer m_server;
};

QStringList log_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestHangingFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quit_signal_while_the_fetch_hangs_data();
    void quit_signal_while_the_fetch_hangs();
    void quit_signal_while_the_lookup_hangs_data();
    void quit_signal_while_the_lookup_hangs();
};

void TestHangingFeed::quit_signal_while_the_fetch_hangs_data()
{
    QTest::addColumn<bool>("answer_first");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("silent_bus"); // where: "", "variable" or "runtime folder"
    QTest::addColumn<qint64>("quit_within_ms");
    QTest::newRow("SIGINT during the first fetch") << false << int(SIGINT) << 0 << QString() << PROMPTLY_MS;
    // The second poll comes one 10 s interval after the first.
    QTest::newRow("SIGTERM during the second fetch") << true << int(SIGTERM) << 1 << QString() << PROMPTLY_MS;
    // Qt's connect to such a bus never ends; the start must not wait for it.
    QTest::newRow("SIGTERM, session bus silent") << true << int(SIGTERM) << 1 << u"variable"_s << PROMPTLY_MS;
    // With the variable unset, D-Bus uses the runtime folder's bus (dbus-user-session).
    QTest::newRow("SIGTERM, the runtime folder's bus silent")
        << true << int(SIGTERM) << 1 << u"runtime folder"_s << QUIT_WITHIN_MS;
}

void TestHangingFeed::quit_signal_while_the_fetch_hangs()
{
    QFETCH(bool, answer_first);
    QFETCH(int, signal);
    QFETCH(int, rows);
    QFETCH(QString, silent_bus);
    QFETCH(qint64, quit_within_ms);

    StallingFeed feed(answer_first);
    QVERIFY(feed.start());
    QTemporaryDir home;
    const QString data = home.filePath(u"data"_s);
    const QString bus_path = home.filePath(u"bus"_s);
    SilentSocket bus(bus_path.toStdString(), false);
    QVERIFY(bus.listening());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"VANTREL_DATA_DIR"_s, data);
    env.insert(u"VANTREL_SWPC_URL"_s, feed.url());
    env.remove(u"VANTREL_EXTRACT_DIR"_s);
    if (silent_bus == u"variable"_s)
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + bus_path);
    if (silent_bus == u"runtime folder"_s) {
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path());
    }
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTREL_EXECUTABLE), {});
    QVERIFY(program.waitForStarted());

    const int hanging_request = answer_first ? 2 : 1;
    QTRY_VERIFY_WITH_TIMEOUT(feed.requests() >= hanging_request, 30000);
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    const qint64 took = clock.elapsed();

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(took < quit_within_ms, qPrintable(u"quit took %1 ms"_s.arg(took)));
    const QStringList lines = log_lines(data + u"/flares.csv"_s);
    QCOMPARE(lines.size(), rows == 0 ? 0 : rows + 1);
    if (rows > 0)
        QVERIFY2(lines[1].endsWith(u",GOES-16,2.300e-05,M2.3,class_change"_s), qPrintable(lines[1]));
    if (!silent_bus.isEmpty())
        QVERIFY(program.readAllStandardError().contains("session bus (unix:path=" + bus_path.toUtf8() +
                                                        ") does not answer"));
}

void TestHangingFeed::quit_signal_while_the_lookup_hangs_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestHangingFeed::quit_signal_while_the_lookup_hangs()
{
    QFETCH(int, signal);

    QTemporaryDir home;
    const QString data = home.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(data));
    // Rows of an earlier run, which the quit must leave as they are.
    const QByteArray rows = "logged_at_local,event_time_utc,satellite,flux,class,note\n"
                            "2026-08-12 10:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change\n";
    QFile log(data + u"/flares.csv"_s);
    QVERIFY(log.open(QIODevice::WriteOnly));
    QCOMPARE(log.write(rows), rows.size());
    log.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"VANTREL_DATA_DIR"_s, data);
    // Every lookup of this host hangs for 20 s, as with no DNS server answering.
    env.insert(u"VANTREL_SWPC_URL"_s, u"http://feed.hang.test:9"_s);
    env.insert(u"LD_PRELOAD"_s, QStringLiteral(VANTREL_HANG_LOOKUP_LIBRARY));
    env.remove(u"VANTREL_EXTRACT_DIR"_s);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTREL_EXECUTABLE), {});
    QVERIFY(program.waitForStarted());

    // Two seconds into the first poll's lookup.
    QTest::qWait(2000);
    QCOMPARE(program.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    const qint64 took = clock.elapsed();

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(took < QUIT_WITHIN_MS, qPrintable(u"quit took %1 ms"_s.arg(took)));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), rows);
}

QTEST_GUILESS_MAIN(TestHangingFeed)
#include "tst_hangingfeed.moc"
