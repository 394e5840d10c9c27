// The poll cycle of the monitor window against a feed that misbehaves, and
// against a flare log that cannot be written. A real HTTP server on 127.0.0.1
// answers each poll; the data folder is a temporary one. After every fault the
// window must show the outage or the reading the rules give, the flare log
// must hold exactly the expected whole lines, and the next good poll must
// recover.

#include "app/flareapp.h"
#include "core/flare/soundplayer.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/nothreads.h"
#include "tools/feedsim/gzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

enum class Answer {
    good,          // 200 with the body
    unavailable,   // 503
    not_found,     // 404
    reset,         // the connection is reset instead of answered
    cut_short,     // half the body, then the connection closes
    never_ends,    // half the body, then silence past the client's time-out
    gzip,          // the body gzipped as it is, sent with Content-Encoding: gzip
    web_page,      // 200 with the body, sent as an HTML page
    odd_type,      // 200 with the body, sent with a media type no window shows
};

// One run of minutes of a single satellite, both bands, as the feed sends it.
struct SampleRun
{
    const char *first_minute; // "2026-08-12T08:54:00Z"
    int minutes;
    int satellite;
    double flux;          // long band
    int zero_tail = 0;    // the last minutes read 0 in both bands (eclipse)
};

std::time_t parse_utc(const char *tag)
{
    std::tm tm{};
    std::sscanf(tag, "%d-%d-%dT%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return timegm(&tm);
}

// Objects shaped like the real feed's, extra members included.
void append_run(std::string &out, const SampleRun &run)
{
    const std::time_t start = parse_utc(run.first_minute);
    char object[400];
    for (int i = 0; i < run.minutes; ++i) {
        const std::time_t when = start + std::time_t(i) * 60;
        std::tm tm{};
        gmtime_r(&when, &tm);
        char tag[64];
        std::snprintf(tag, sizeof tag, "%04d-%02d-%02dT%02d:%02d:00Z", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min);
        const bool zero = i >= run.minutes - run.zero_tail;
        const double long_flux = zero ? 0.0 : run.flux;
        const double short_flux = zero ? 0.0 : run.flux / 100;
        for (const auto &[band, flux] : {std::pair{"0.05-0.4nm", short_flux}, std::pair{"0.1-0.8nm", long_flux}}) {
            const int length = std::snprintf(
                object, sizeof object,
                R"(%s{"time_tag": "%s", "satellite": %d, "flux": %.17g, "observed_flux": %.17g, )"
                R"("electron_correction": 0.0, "electron_contaminaton": false, "energy": "%s"})",
                out.size() > 1 ? ", " : "", tag, run.satellite, flux, flux, band);
            out.append(object, std::size_t(length));
        }
    }
}

QByteArray feed_body(std::initializer_list<SampleRun> runs)
{
    std::string out = "[";
    for (const SampleRun &run : runs)
        append_run(out, run);
    out += "]";
    return QByteArray::fromStdString(out);
}

// A flat class C1.0 reading: the poll before every fault.
QByteArray before_body()
{
    return feed_body({{"2026-08-12T08:54:00Z", 2, 16, 1.0e-06}});
}

// A flat class M2.3 reading: the poll after every fault, later than any
// minute a fault sends (a feed stepping back in time has no new reading).
QByteArray after_body()
{
    return feed_body({{"2026-10-01T10:00:00Z", 2, 16, 2.3e-05}});
}

// Three days of GOES-16, then the last day and a half again from GOES-18, to
// the same final minute: the feed during a switch of the primary satellite.
QByteArray satellite_switch_body()
{
    return feed_body({{"2026-08-13T00:00:00Z", 3 * 1440, 16, 2.0e-06},
                      {"2026-08-14T12:00:00Z", 1440 + 720, 18, 2.2e-06}});
}

// Three hours of C1.0, the last twenty minutes in the Earth's shadow.
QByteArray eclipse_body()
{
    return feed_body({{"2026-03-20T04:00:00Z", 180, 16, 1.0e-06, 20}});
}

// A flat class B5.0 reading, after the one before every fault.
QByteArray quiet_body()
{
    return feed_body({{"2026-08-12T08:59:00Z", 2, 16, 5.0e-07}});
}

// The same, after the one after every fault.
QByteArray later_quiet_body()
{
    return feed_body({{"2026-10-01T10:04:00Z", 2, 16, 5.0e-07}});
}

// More than 50 MB of valid feed: about three months of minutes, far past the
// body cap.
QByteArray huge_body()
{
    return feed_body({{"2026-05-01T00:00:00Z", 130'000, 16, 3.0e-06}});
}

// About 12 MB of valid feed (three weeks of minutes): large, but within the cap.
QByteArray large_body()
{
    return feed_body({{"2026-08-20T00:00:00Z", 30'000, 16, 3.0e-06}});
}

// Finds the server's side of a connection among this process's descriptors
// and closes it with an RST, as a peer that crashed or a middlebox would.
void reset_connection(int server_port, int client_port)
{
    const QStringList fds = QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t local_len = sizeof local;
        socklen_t peer_len = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &local_len) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peer_len) != 0 || local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) != server_port || ntohs(peer.sin_port) != client_port)
            continue;
        const linger abort_on_close{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
        // Swapping a fresh socket in closes the connection now, while the
        // server still owns a valid descriptor number to close later.
        const int spare = socket(AF_INET, SOCK_STREAM, 0);
        dup2(spare, fd);
        close(spare);
        return;
    }
}

// What the feed answers next; switched by the test between polls.
class FeedScript final
{
public:
    void set(Answer answer, const QByteArray &body = {})
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
        m_body = std::make_shared<const std::string>(body.toStdString());
    }

    void answer(const httplib::Request &request, httplib::Response &response, int server_port)
    {
        Answer answer;
        std::shared_ptr<const std::string> body;
        {
            const std::lock_guard lock(m_mutex);
            answer = m_answer;
            body = m_body;
        }
        switch (answer) {
        case Answer::good:
            response.set_content(*body, "application/json");
            return;
        case Answer::unavailable:
            response.status = 503;
            response.set_content("<html><body>Service Unavailable</body></html>", "text/html");
            return;
        case Answer::not_found:
            response.status = 404;
            response.set_content("<html><body>Not Found</body></html>", "text/html");
            return;
        case Answer::reset:
            reset_connection(server_port, request.remote_port);
            response.set_content(*body, "application/json");
            return;
        case Answer::gzip:
            response.set_header("Content-Encoding", "gzip");
            response.set_content(*body, "application/json");
            return;
        case Answer::web_page:
            response.set_content(*body, "text/html; charset=utf-8");
            return;
        case Answer::odd_type:
            response.set_content(*body, "text/html\"<b>" + std::string(100, 'x'));
            return;
        case Answer::cut_short:
        case Answer::never_ends:
            break;
        }
        const bool stall = answer == Answer::never_ends;
        response.set_content_provider(body->size(), "application/json",
                                      [this, body, stall](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (offset == 0)
                                              return sink.write(body->data(), body->size() / 2);
                                          if (stall)
                                              wait_for_release();
                                          return false; // closes the connection
                                      });
    }

    // Lets a stalled answer end (the client gave up on it long ago).
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_release.notify_all();
    }
    void arm()
    {
        const std::lock_guard lock(m_mutex);
        m_released = false;
    }

private:
    void wait_for_release()
    {
        std::unique_lock lock(m_mutex);
        m_release.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
    }

    std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_released = false;
    Answer m_answer = Answer::good;
    std::shared_ptr<const std::string> m_body = std::make_shared<const std::string>();
};

class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.append(sound); }
    QList<AlertSound> played;
};

const QString OUTAGE_STATUS = u"Status: DATA OUTAGE - auto-retrying\u2026"_s;
// The outage line names the kind of fault.
QString outage_status(const QString &what)
{
    return u"Status: DATA OUTAGE - "_s + what + u" - auto-retrying\u2026"_s;
}
const QString HEADER = u"logged_at_local,event_time_utc,satellite,flux,class,note"_s;
const QString BEFORE_ROW = u"2026-08-12T08:55:00Z,GOES-16,1.000e-06,C1.0,class_change"_s;
const QString AFTER_ROW = u"2026-10-01T10:01:00Z,GOES-16,2.300e-05,M2.3,class_change"_s;
const QString QUIET_ROW = u"2026-08-12T09:00:00Z,GOES-16,5.000e-07,B5.0,class_change"_s;
const QString LATER_QUIET_ROW = u"2026-10-01T10:05:00Z,GOES-16,5.000e-07,B5.0,class_change"_s;

// What the window shows after a poll.
struct Shown
{
    QString sat;
    QString time;
    QString flux;
    QString flare_class;
    QColor class_colour;
    QString rise;
    QString status;
};

const Shown BEFORE_DISPLAY{u"Satellite: GOES-16"_s, u"Time: 2026-08-12 08:55:00 UTC"_s, u"Flux: 1.000e-06"_s,
                             u"Class: C1.0"_s, QColor(u"yellow"_s),
                             u"Rise Rate: +0.00e+00/s"_s, u"Status: OK"_s};
const Shown OUTAGE_DISPLAY{BEFORE_DISPLAY.sat, BEFORE_DISPLAY.time, BEFORE_DISPLAY.flux,
                             BEFORE_DISPLAY.flare_class, QColor(u"gray"_s),
                             u"Rise Rate: -"_s, OUTAGE_STATUS};
const Shown AFTER_DISPLAY{u"Satellite: GOES-16"_s, u"Time: 2026-10-01 10:01:00 UTC"_s, u"Flux: 2.300e-05"_s,
                            u"Class: M2.3"_s, QColor(u"orange"_s),
                            u"Rise Rate: +0.00e+00/s"_s, u"Status: OK"_s};
const Shown QUIET_DISPLAY{u"Satellite: GOES-16"_s, u"Time: 2026-08-12 09:00:00 UTC"_s, u"Flux: 5.000e-07"_s,
                            u"Class: B5.0"_s, QColor(u"lightblue"_s),
                            u"Rise Rate: +0.00e+00/s"_s, u"Status: OK"_s};
const Shown LATER_QUIET_DISPLAY{QUIET_DISPLAY.sat, u"Time: 2026-10-01 10:05:00 UTC"_s, QUIET_DISPLAY.flux,
                                  QUIET_DISPLAY.flare_class, QUIET_DISPLAY.class_colour, QUIET_DISPLAY.rise,
                                  QUIET_DISPLAY.status};

void compare_display(const FlareApp &window, const Shown &expected)
{
    QCOMPARE(label(window, "sat_label")->text(), expected.sat);
    QCOMPARE(label(window, "time_label")->text(), expected.time);
    QCOMPARE(label(window, "flux_label")->text(), expected.flux);
    QCOMPARE(label(window, "class_label")->text(), expected.flare_class);
    QCOMPARE(text_colour(label(window, "class_label")), expected.class_colour);
    QCOMPARE(label(window, "rise_label")->text(), expected.rise);
    // "*": an outage of any kind.
    if (expected.status == outage_status(u"*"_s))
        QVERIFY(label(window, "status_label")->text().startsWith(u"Status: DATA OUTAGE - "_s));
    else
        QCOMPARE(label(window, "status_label")->text(), expected.status);
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: QUIET"_s);
}

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log is the header and exactly `rows` (every column but the local
// write time), each a whole line, none twice.
void compare_log(const QByteArray &bytes, const QStringList &rows)
{
    QVERIFY2(bytes.endsWith('\n'), "the last line is not whole");
    QVERIFY(!bytes.contains('\r'));
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    lines.removeLast();
    QCOMPARE(lines.value(0), HEADER);
    QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), lines.size());
    static const QRegularExpression stamp(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,"_s);
    QStringList found;
    for (const QString &line : lines.mid(1)) {
        const QRegularExpressionMatch match = stamp.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        found.append(line.mid(match.capturedLength()));
    }
    QCOMPARE(found, rows);
}

// The flag that chattr +i sets; false when the file system or the
// process's rights do not allow it.
bool set_immutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Writes until the device refuses another byte.
void fill_device(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) > 0) {
    }
    while (filler.write("f", 1) > 0) {
    }
}

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Shown)

class TestPollFaults final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void feed_fault_then_recovery_data();
    void feed_fault_then_recovery();
    void log_fault_keeps_the_row_waiting_data();
    void log_fault_keeps_the_row_waiting();
    void full_disk_keeps_the_rows_until_there_is_room();
    void poll_without_a_thread_is_an_outage();

private:
    std::unique_ptr<FlareApp> make_window(const QString &data_dir);
    void unmount();
    QString log_path() const { return m_data->filePath(u"flares.csv"_s); }

    QTemporaryDir m_home;
    FeedScript m_feed;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_data;
    RecordingPlayer m_player;
    QString m_mount_point;
};

void TestPollFaults::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");

    m_server = std::make_unique<LoopbackServer>();
    m_server->http().Get(FLUX_FEED_PATH, [this](const httplib::Request &request, httplib::Response &response) {
        m_feed.answer(request, response, m_server->port());
    });
    QVERIFY(m_server->start());
}

void TestPollFaults::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    m_feed.arm();
    m_feed.set(Answer::good, before_body());
    m_player.played.clear();
}

void TestPollFaults::cleanup()
{
    m_feed.release();
    // The small device sits inside the temporary folder: off first.
    unmount();
    m_data.reset();
}

void TestPollFaults::cleanupTestCase()
{
    unmount();
    m_feed.release();
    m_server->stop();
}

void TestPollFaults::unmount()
{
    if (m_mount_point.isEmpty())
        return;
    umount2(QFile::encodeName(m_mount_point).constData(), MNT_DETACH);
    m_mount_point.clear();
}

std::unique_ptr<FlareApp> TestPollFaults::make_window(const QString &data_dir)
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server->base_url());
    // The constructor starts the first poll, against the feed as set. A
    // stalled answer is given up on well before the product's ten seconds.
    AppContext context{DataPaths::in_folder(data_dir), settings};
    context.flux_feed_timeout = std::chrono::milliseconds(300);
    context.sound_player = &m_player;
    auto window = std::make_unique<FlareApp>(std::move(context));
    wait_for_poll(*window);
    m_player.played.clear(); // the first poll's
    // Polls happen only when the test calls them.
    poll_timer(window)->stop();
    return window;
}

void TestPollFaults::feed_fault_then_recovery_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("outage");
    QTest::addColumn<Shown>("display");
    QTest::addColumn<QString>("row");

    const QByteArray good = quiet_body();
    const QByteArray huge = huge_body();
    QVERIFY(huge.size() > 50'000'000);
    const QByteArray large = large_body();
    QVERIFY(large.size() > 10'000'000 && large.size() < FLUX_FEED_MAX_BODY_BYTES);
    QTest::newRow("200") << Answer::good << good << false << QUIET_DISPLAY << QUIET_ROW;
    const auto outage = [](const QString &what) {
        Shown shown = OUTAGE_DISPLAY;
        shown.status = outage_status(what);
        return shown;
    };
    QTest::newRow("503") << Answer::unavailable << good << true << outage(u"the feed answered HTTP 503"_s)
                         << QString();
    QTest::newRow("404") << Answer::not_found << good << true << outage(u"the feed answered HTTP 404"_s)
                         << QString();
    QTest::newRow("connection reset") << Answer::reset << good << true << outage(u"no answer from the feed"_s)
                                      << QString();
    QTest::newRow("HTML instead of the list")
        << Answer::good << "<html><body>Service Unavailable</body></html>"_ba << true
        << outage(u"the feed sent no X-ray list"_s) << QString();
    QTest::newRow("a web page, named by its media type")
        << Answer::web_page << "<html><body>Service Unavailable</body></html>"_ba << true
        << outage(u"the feed sent no X-ray list (text/html)"_s) << QString();
    QTest::newRow("a media type unfit to show is not shown")
        << Answer::odd_type << "<html><body>Service Unavailable</body></html>"_ba << true
        << outage(u"the feed sent no X-ray list"_s) << QString();
    QTest::newRow("every sample dated ahead of the clock")
        << Answer::good << feed_body({{"9999-12-31T23:58:00Z", 2, 16, 1e-05}}) << true
        << outage(u"the feed's newest sample lies in the future"_s) << QString();
    QTest::newRow("body cut short") << Answer::cut_short << satellite_switch_body() << true
                                    << outage(u"the feed's answer was cut short"_s)
                                    << QString();
    // Costs the client's whole time-out, shortened here (make_window).
    QTest::newRow("body never ends") << Answer::never_ends << satellite_switch_body() << true
                                     << outage(u"the feed's answer was cut short"_s)
                                     << QString();
    // Equal time tags from both satellites with their own fluxes (C2.0 on
    // GOES-16, C2.2 on GOES-18): one minute is never two readings, so the
    // day and a half both sent are gaps and the reading is the last minute
    // only GOES-16 sent.
    QTest::newRow("satellite switch") << Answer::good << satellite_switch_body() << false
                                      << Shown{u"Satellite: GOES-16"_s, u"Time: 2026-08-14 11:59:00 UTC"_s,
                                                 u"Flux: 2.000e-06"_s, u"Class: C2.0"_s,
                                                 QColor(u"yellow"_s),
                                                 u"Rise Rate: +0.00e+00/s"_s, u"Status: OK"_s}
                                      << u"2026-08-14T11:59:00Z,GOES-16,2.000e-06,C2.0,class_change"_s;
    // A newest time tag four minutes before the one read: no new reading,
    // nothing logged, as with a feed that froze.
    QTest::newRow("time tag steps back") << Answer::good << feed_body({{"2026-08-12T08:50:00Z", 2, 16, 3.0e-05}})
                                         << false << BEFORE_DISPLAY << QString();
    // What the feed cannot mean is not a sample: the reading is the minute
    // before it, C5.0.
    const Shown c5{u"Satellite: GOES-16"_s, u"Time: 2026-08-13 10:00:00 UTC"_s, u"Flux: 5.000e-06"_s,
                   u"Class: C5.0"_s, QColor(u"yellow"_s), u"Rise Rate: +0.00e+00/s"_s,
                   u"Status: OK"_s};
    const QString c5_row = u"2026-08-13T10:00:00Z,GOES-16,5.000e-06,C5.0,class_change"_s;
    const auto c5_then = [](std::initializer_list<SampleRun> last) {
        QByteArray body = feed_body({{"2026-08-13T09:59:00Z", 2, 16, 5.0e-06}});
        body.chop(1);
        return body + ", " + feed_body(last).mid(1);
    };
    QTest::newRow("flux 1e308") << Answer::good << c5_then({{"2026-08-13T10:01:00Z", 1, 16, 1e308}}) << false
                                << c5 << c5_row;
    QTest::newRow("flux 1e300") << Answer::good << c5_then({{"2026-08-13T10:01:00Z", 1, 16, 1e300}}) << false
                                << c5 << c5_row;
    QTest::newRow("flux 0.5") << Answer::good << c5_then({{"2026-08-13T10:01:00Z", 1, 16, 0.5}}) << false << c5
                              << c5_row;
    QTest::newRow("a sample dated 9999") << Answer::good << c5_then({{"9999-12-31T23:59:00Z", 1, 16, 1e-03}})
                                         << false << c5 << c5_row;
    QTest::newRow("satellite 1000") << Answer::good << c5_then({{"2026-08-13T10:01:00Z", 1, 1000, 3e-05}})
                                    << false << c5 << c5_row;
    // The newest minute sent twice, B5 and M3: a gap, whichever comes first.
    QTest::newRow("a minute sent with two fluxes")
        << Answer::good
        << c5_then({{"2026-08-13T10:01:00Z", 1, 16, 5e-07}, {"2026-08-13T10:01:00Z", 1, 16, 3e-05}}) << false << c5
        << c5_row;
    // Zeros are the satellite not seeing, not a flux: with no secondary to
    // read (this server has none), the outage display says why; no row.
    QTest::newRow("eclipse zeros")
        << Answer::good << eclipse_body() << true
        << Shown{OUTAGE_DISPLAY.sat,
                 OUTAGE_DISPLAY.time,
                 OUTAGE_DISPLAY.flux,
                 OUTAGE_DISPLAY.flare_class,
                 OUTAGE_DISPLAY.class_colour,
                 OUTAGE_DISPLAY.rise,
                 u"Status: NO USABLE DATA - the primary satellite is in eclipse or "
                 "blind (no usable flux), the secondary too - auto-retrying\u2026"_s}
        << QString();
    QTest::newRow("12 MB body") << Answer::good << large << false
                                << Shown{u"Satellite: GOES-16"_s, u"Time: 2026-09-09 19:59:00 UTC"_s,
                                           u"Flux: 3.000e-06"_s, u"Class: C3.0"_s,
                                           QColor(u"yellow"_s),
                                           u"Rise Rate: +0.00e+00/s"_s, u"Status: OK"_s}
                                << u"2026-09-09T19:59:00Z,GOES-16,3.000e-06,C3.0,class_change"_s;
    // Past the feed's body cap: refused as a whole, however valid.
    QTest::newRow("50 MB body") << Answer::good << huge << true << outage(u"*"_s) << QString();
    // 256 MB of whitespace (sixteen times the cap) in a quarter megabyte of
    // gzip: aborted at the cap, not inflated.
    QTest::newRow("gzip bomb") << Answer::gzip << feedsim::gzip_bomb(qint64(1) << 28, ' ') << true
                               << outage(u"the feed's answer is too large"_s) << QString();
}

void TestPollFaults::feed_fault_then_recovery()
{
    QFETCH(Answer, answer);
    QFETCH(QByteArray, body);
    QFETCH(bool, outage);
    QFETCH(Shown, display);
    QFETCH(QString, row);

    const auto window = make_window(m_data->path());
    compare_display(*window, BEFORE_DISPLAY);
    compare_log(read_bytes(log_path()), {BEFORE_ROW});
    if (QTest::currentTestFailed())
        return;
    const QString phase_before = label(*window, "phase_label")->text();
    const TrayMark mark_before = monitor_tray(*window)->mark();

    m_feed.set(answer, body);
    QVERIFY(poll_now(*window));
    compare_display(*window, display);
    if (QTest::currentTestFailed())
        return;
    QStringList rows{BEFORE_ROW};
    if (outage) {
        // An outage leaves the flare tracking as it was: the phase, and the
        // last class with its mark (the recovery below is judged from them).
        QCOMPARE(label(*window, "phase_label")->text(), phase_before);
        QCOMPARE(monitor_tray(*window)->mark(), mark_before);
    } else if (!row.isEmpty()) {
        rows.append(row);
    }
    compare_log(read_bytes(log_path()), rows);
    if (QTest::currentTestFailed())
        return;

    m_feed.set(Answer::good, after_body());
    QVERIFY(poll_now(*window));
    compare_display(*window, AFTER_DISPLAY);
    rows.append(AFTER_ROW);
    compare_log(read_bytes(log_path()), rows);
}

enum class LogFault { folder_removed, immutable, replaced_by_folder, replaced_by_link, replaced_by_pipe, read_only };
Q_DECLARE_METATYPE(LogFault)

void TestPollFaults::log_fault_keeps_the_row_waiting_data()
{
    QTest::addColumn<LogFault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("data folder removed") << LogFault::folder_removed << u"its folder does not exist"_s;
    QTest::newRow("file immutable") << LogFault::immutable << u"it cannot be opened: permission denied"_s;
    QTest::newRow("file replaced by a folder") << LogFault::replaced_by_folder << u"it is a folder"_s;
    QTest::newRow("file replaced by a link") << LogFault::replaced_by_link << u"it is a symbolic link"_s;
    QTest::newRow("file replaced by a pipe") << LogFault::replaced_by_pipe << u"it is not a regular file"_s;
    QTest::newRow("read-only file system") << LogFault::read_only
                                           << u"it cannot be opened: the file system is read-only"_s;
}

void TestPollFaults::log_fault_keeps_the_row_waiting()
{
    QFETCH(LogFault, fault);
    QFETCH(QString, reason);
    // The data folder is one level down, so that it can go away; on a small
    // device of its own to be made read-only.
    QString base = m_data->path();
    if (fault == LogFault::read_only) {
        base = m_data->filePath(u"small"_s);
        QVERIFY(QDir().mkpath(base));
        if (mount("tmpfs", QFile::encodeName(base).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP(qPrintable(u"a tmpfs cannot be mounted here: "_s + QString::fromLocal8Bit(strerror(errno))));
        m_mount_point = base;
    }
    const QString data_dir = base + u"/Vantrel"_s;
    const QString path = data_dir + u"/flares.csv"_s;
    const QString outside = m_data->filePath(u"outside.csv"_s);
    QVERIFY(QDir().mkpath(data_dir));
    const auto window = make_window(data_dir);
    const QByteArray before = read_bytes(path);
    compare_log(before, {BEFORE_ROW});
    if (QTest::currentTestFailed())
        return;

    const auto remount = [&](unsigned long read_only) {
        return mount("tmpfs", QFile::encodeName(base).constData(), "tmpfs", MS_REMOUNT | read_only, "size=1m") == 0;
    };
    switch (fault) {
    case LogFault::folder_removed:
        QVERIFY(QDir(data_dir).removeRecursively());
        break;
    case LogFault::immutable:
        if (!set_immutable(path, true))
            QSKIP("the immutable flag cannot be set here (needs CAP_LINUX_IMMUTABLE and ext4 or similar)");
        break;
    case LogFault::replaced_by_folder:
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        break;
    case LogFault::replaced_by_link:
        QVERIFY(QFile::rename(path, outside));
        QVERIFY(QFile::link(outside, path));
        break;
    case LogFault::replaced_by_pipe:
        QVERIFY(QFile::remove(path));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case LogFault::read_only:
        QVERIFY(remount(MS_RDONLY));
        break;
    }
    auto undo_immutable = qScopeGuard([&] {
        if (fault == LogFault::immutable)
            set_immutable(path, false);
    });

    // The poll goes on past the row it cannot write: reading, sound and
    // memory; the status line and the tray say why the row waits.
    m_feed.set(Answer::good, after_body());
    m_player.played.clear();
    QVERIFY(poll_now(*window));
    const QString waiting = u"Flare log not written: "_s + reason + u" (1 row waiting)"_s;
    Shown shown = AFTER_DISPLAY;
    shown.status = waiting;
    compare_display(*window, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(text_colour(label(*window, "status_label")), QColor(u"red"_s));
    QVERIFY(monitor_tray(*window)->icon()->toolTip().endsWith(u'\n' + waiting));
    QCOMPARE(m_player.played, QList<AlertSound>{AlertSound::m});
    QCOMPARE(monitor_tray(*window)->mark(), TrayMark::M);
    QStringList rows{AFTER_ROW, LATER_QUIET_ROW};
    switch (fault) {
    case LogFault::folder_removed:
        QVERIFY(!QFileInfo::exists(data_dir));
        QVERIFY(QDir().mkpath(data_dir));
        break;
    case LogFault::immutable:
        QCOMPARE(read_bytes(path), before);
        undo_immutable.dismiss();
        QVERIFY(set_immutable(path, false));
        rows.prepend(BEFORE_ROW);
        break;
    case LogFault::replaced_by_folder:
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).isEmpty());
        QVERIFY(QDir().rmdir(path));
        break;
    case LogFault::replaced_by_link:
        QCOMPARE(read_bytes(outside), before);
        QVERIFY(QFile::remove(path));
        break;
    case LogFault::replaced_by_pipe:
        QVERIFY(QFile::remove(path));
        break;
    case LogFault::read_only:
        QCOMPARE(read_bytes(path), before);
        QVERIFY(remount(0));
        rows.prepend(BEFORE_ROW);
        break;
    }

    // Once the fault is gone the waiting row goes in first, whole and once,
    // then this poll's; a log made anew starts with its header.
    m_feed.set(Answer::good, later_quiet_body());
    QVERIFY(poll_now(*window));
    compare_display(*window, LATER_QUIET_DISPLAY);
    compare_log(read_bytes(path), rows);
    QVERIFY(poll_now(*window));
    compare_log(read_bytes(path), rows);
}

void TestPollFaults::full_disk_keeps_the_rows_until_there_is_room()
{
    QVERIFY(m_mount_point.isEmpty());
    const QString mount_point = m_data->filePath(u"small"_s);
    QVERIFY(QDir().mkpath(mount_point));
    if (mount("tmpfs", QFile::encodeName(mount_point).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP(qPrintable(u"a small tmpfs cannot be mounted here: "_s + QString::fromLocal8Bit(strerror(errno))));
    m_mount_point = mount_point;
    const QString data_dir = mount_point + u"/Vantrel"_s;
    const QString path = data_dir + u"/flares.csv"_s;
    QVERIFY(QDir().mkpath(data_dir));

    const auto window = make_window(data_dir);
    compare_log(read_bytes(path), {BEFORE_ROW});
    if (QTest::currentTestFailed())
        return;
    // Earlier rows bring the log to 20 bytes short of a page; the device is
    // then filled, so a new row (about 80 bytes) fits only in part.
    const long page = sysconf(_SC_PAGESIZE);
    {
        QFile log(path);
        QVERIFY(log.open(QIODevice::Append));
        const QByteArray start = "2026-08-12 08:00:00,2026-08-12T08:00:00Z,GOES-16,1.000e-06,C1.0,";
        const qint64 pad = page - 20 - log.size() - start.size() - 1;
        QVERIFY(pad > 0);
        QVERIFY(log.write(start + QByteArray(pad, 'n') + '\n') > 0);
    }
    fill_device(mount_point + u"/filler"_s);
    struct statvfs device{};
    QCOMPARE(statvfs(QFile::encodeName(mount_point).constData(), &device), 0);
    QCOMPARE(device.f_bavail, fsblkcnt_t(0));
    const QByteArray before = read_bytes(path);
    QCOMPARE(before.size(), page - 20);
    const QString padded_row = QString::fromUtf8(before.split('\n').at(2)).section(u',', 1);

    // Two polls, two rows that cannot go down: neither torn, both waiting.
    m_feed.set(Answer::good, after_body());
    QVERIFY(poll_now(*window));
    QCOMPARE(m_player.played.value(0), AlertSound::m);
    m_feed.set(Answer::good, later_quiet_body());
    QVERIFY(poll_now(*window));
    const QString status = label(*window, "status_label")->text();
    QVERIFY2(status.startsWith(u"Flare log not written: "_s) && status.endsWith(u" (2 rows waiting)"_s),
             qPrintable(status));
    QCOMPARE(read_bytes(path), before);

    // Room again: the waiting rows go in whole, in order, after the earlier ones.
    QVERIFY(QFile::remove(mount_point + u"/filler"_s));
    QVERIFY(poll_now(*window));
    compare_display(*window, LATER_QUIET_DISPLAY);
    compare_log(read_bytes(path), {BEFORE_ROW, padded_row, AFTER_ROW, LATER_QUIET_ROW});
}

void TestPollFaults::poll_without_a_thread_is_an_outage()
{
    const auto window = make_window(m_data->path());
    compare_display(*window, BEFORE_DISPLAY);
    m_feed.set(Answer::good, after_body());
    {
        const ThreadsCannotStart no_threads;
        if (!no_threads.active())
            QSKIP("the C library refuses the thread setting this test needs");
        // The timer's slot: nothing may throw out of it.
        window->update_flare();
    }
    QVERIFY(wait_for_poll(*window));
    compare_display(*window, OUTAGE_DISPLAY);
    compare_log(read_bytes(log_path()), {BEFORE_ROW});

    QVERIFY(poll_now(*window));
    compare_display(*window, AFTER_DISPLAY);
    compare_log(read_bytes(log_path()), {BEFORE_ROW, AFTER_ROW});
}

QTEST_MAIN(TestPollFaults)
#include "tst_pollfaults.moc"
