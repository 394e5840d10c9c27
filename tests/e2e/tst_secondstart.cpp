// Starting the real program twice, as a user does from the menu while an
// autostarted copy runs: one data folder has one monitor, and a second start
// brings that monitor's window forward. Each run has a temporary home, its own
// temporary and runtime folders (the local socket lives in the latter) and a
// loopback feed.

#include "tests/support/feedanswer.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/privatebus.h"

#include "feeds/fluxfeed.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString WINDOW_TITLE = u"GOES X-ray Flux - LIVE Vantrel"_s;
const QString LOCK_FILE = u"vantrel.lock"_s;
const QString HANDED_OVER = u"its monitor window was brought forward"_s;
const QString FAKETIME_LIBRARY = u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s;
constexpr int START_TIMEOUT_MS = 30000;

// The newest long-band sample is a C2.4: the first poll of a monitor logs one
// class change, and an unchanged feed logs nothing more. Below M, so no flare
// balloon stands beside the window this test minimises and restores.
const QByteArray FEED_BODY =
    R"([{"time_tag": "2026-08-12T08:54:00Z", "satellite": 16, "flux": 2.1e-06, "energy": "0.1-0.8nm"},)"
    R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.4e-06, "energy": "0.1-0.8nm"}])";

// The built program, killed at the end of the test if still running.
class Program final
{
public:
    explicit Program(const QProcessEnvironment &env, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VANTREL_EXECUTABLE), arguments);
    }
    ~Program()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Ended by itself (not by a signal) within the time.
    bool finish(int timeout_ms)
    {
        return m_process.waitForFinished(timeout_ms) && m_process.exitStatus() == QProcess::NormalExit;
    }
    bool killed(int timeout_ms)
    {
        return m_process.waitForFinished(timeout_ms) && m_process.exitStatus() == QProcess::CrashExit;
    }
    int exit_code() const { return m_process.exitCode(); }
    // A signal as a session logout (SIGTERM), Ctrl+C (SIGINT) or a crash (SIGKILL) sends it.
    bool signal(int number) { return pid() > 0 && ::kill(pid_t(pid()), number) == 0; }
    QString out() { return QString::fromLocal8Bit(m_process.readAllStandardOutput()); }
    QString err() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// A home, a temporary folder and data folders under one temporary root.
class Sandbox final
{
public:
    bool valid() const { return m_root.isValid(); }
    QString folder(const QString &name) const
    {
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    QProcessEnvironment environment(const QString &feed_url, const QString &data_dir) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"VANTREL_EXTRACT_DIR"_s);
        env.insert(u"HOME"_s, folder(u"home"_s));
        env.insert(u"TMPDIR"_s, folder(u"tmp"_s));
        // As in a desktop session: Qt on X11 warns without one.
        const QString runtime = folder(u"runtime"_s);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + runtime + u"/no-bus"_s);
        env.insert(u"VANTREL_SWPC_URL"_s, feed_url);
        env.insert(u"VANTREL_DATA_DIR"_s, data_dir);
        return env;
    }
    // Local sockets of the programs: they live in the private runtime folder,
    // none in the temporary folder that other users share.
    QStringList sockets() const
    {
        if (!QDir(folder(u"tmp"_s)).entryList({u"vantrel-*"_s}, QDir::System).isEmpty())
            return {u"a socket in the shared temporary folder"_s};
        return QDir(folder(u"runtime"_s)).entryList({u"vantrel-*"_s}, QDir::System);
    }

private:
    QTemporaryDir m_root;
};

int class_changes(const QString &data_dir)
{
    QFile log(QDir(data_dir).filePath(u"flares.csv"_s));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n'))
        count += line.trimmed().endsWith(",class_change") ? 1 : 0;
    return count;
}

// Names, sizes and modification times: what writing anything would change.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        entries << u"%1 %2 %3"_s.arg(info.fileName())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return entries;
}

// An X server with a window manager and a tray, so minimising really hides
// the monitor to the tray as on a desktop.
class Desktop final
{
public:
    static bool available()
    {
        for (const char *tool : {"Xvfb", "openbox", "trayer", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
                return false;
        }
        return true;
    }
    ~Desktop()
    {
        for (QProcess *process : {&m_tray, &m_window_manager, &m_server}) {
            process->kill();
            process->waitForFinished();
        }
    }
    bool start()
    {
        // Xvfb picks a free display and writes its number once it accepts clients.
        m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                                   u"1280x800x24"_s});
        if (!m_server.waitForReadyRead(10000))
            return false;
        m_display = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        m_window_manager.setProcessEnvironment(env);
        m_window_manager.start(u"openbox"_s, {});
        // openbox announces its desktops once it manages the screen.
        QDeadlineTimer deadline(10000);
        while (!xdotool({u"get_num_desktops"_s})) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        m_tray.setProcessEnvironment(env);
        m_tray.start(u"trayer"_s, {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s});
        while (!xdotool({u"search"_s, u"--class"_s, u"trayer"_s})) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    // Whether `window` is on screen (the tray's balloon, of the same program,
    // may be on screen beside it).
    bool is_viewable(const QString &window) const
    {
        const auto info = run(u"xwininfo"_s, {u"-id"_s, window});
        return info && info->contains(u"Map State: IsViewable"_s);
    }
    // Minimised windows stay iconic; a window hidden to the tray is withdrawn.
    bool is_iconic(const QString &window) const
    {
        const auto state = run(u"xprop"_s, {u"-id"_s, window, u"WM_STATE"_s});
        return state && state->contains(u"Iconic"_s);
    }
    QString display() const { return m_display; }

    // The monitor window of `pid` while it is on screen; null when it is not.
    QString shown_window(qint64 pid) const
    {
        const auto found = xdotool(
            {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, WINDOW_TITLE});
        return found ? found->split(u'\n').first() : QString();
    }
    bool minimise(const QString &window) const { return xdotool({u"windowminimize"_s, window}).has_value(); }
    // The window of `pid` with exactly this title (no regular-expression
    // characters in it), shown or not; null when none.
    QString window_named(qint64 pid, const QString &title) const
    {
        const auto found = xdotool(
            {u"search"_s, u"--all"_s, u"--pid"_s, QString::number(pid), u"--name"_s, u"^"_s + title + u"$"_s});
        return found ? found->split(u'\n').first() : QString();
    }
    // Keys typed into `window` as the user would: it is activated first.
    bool type_keys(const QString &window, const QString &keys) const
    {
        return xdotool({u"windowactivate"_s, u"--sync"_s, window, u"key"_s, keys}).has_value();
    }
    bool move(const QString &window, int x, int y) const
    {
        return xdotool({u"windowmove"_s, u"--sync"_s, window, QString::number(x), QString::number(y)}).has_value();
    }
    // The geometry once the window manager is done with it: the same twice
    // in a row, 200 ms apart (at most 5 s).
    QRect settled_geometry(const QString &window) const
    {
        QRect last = geometry(window);
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
            QTest::qWait(200);
            const QRect now = geometry(window);
            if (now == last && now.isValid())
                return now;
            last = now;
        }
        return last;
    }
    // Where the window is on the screen and its size; empty when unknown.
    QRect geometry(const QString &window) const
    {
        const auto info = run(u"xwininfo"_s, {u"-id"_s, window});
        if (!info)
            return {};
        const auto value = [&](const QString &key) {
            const QRegularExpressionMatch match =
                QRegularExpression(QRegularExpression::escape(key) + u":\\s*(-?\\d+)"_s).match(*info);
            return match.hasMatch() ? match.captured(1).toInt() : 0;
        };
        return {value(u"Absolute upper-left X"_s), value(u"Absolute upper-left Y"_s), value(u"Width"_s),
                value(u"Height"_s)};
    }

private:
    // An X tool's output on this display, or nothing when it fails.
    std::optional<QString> run(const QString &program, const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        tool.setProcessEnvironment(env);
        tool.start(program, arguments);
        if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
            return {};
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }
    std::optional<QString> xdotool(const QStringList &arguments) const { return run(u"xdotool"_s, arguments); }

    QProcess m_server;
    QProcess m_window_manager;
    QProcess m_tray;
    QString m_display;
};

} // namespace

class TestSecondStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void second_start_brings_the_hidden_window_forward();
    void lock_of_a_killed_instance_is_taken_over();
    void quit_frees_the_data_folder_data();
    void quit_frees_the_data_folder();
    void different_data_folders_run_side_by_side();
    void cleanup_mode_runs_beside_a_running_monitor();
    void minimised_windows_come_back_where_they_were();

private:
    QString feed_url() const { return m_feed_server.base_url(); }

    LoopbackServer m_feed_server;
    FeedAnswer m_feed;
};

void TestSecondStart::initTestCase()
{
    m_feed.set(200, FEED_BODY);
    m_feed_server.http().Get(vantrel::FLUX_FEED_PATH, [this](const httplib::Request &,
                                                             httplib::Response &res) { m_feed.answer(res); });
    QVERIFY(m_feed_server.start());
}

void TestSecondStart::second_start_brings_the_hidden_window_forward()
{
    if (!Desktop::available())
        QSKIP("Xvfb, openbox, trayer, xdotool or xprop is not installed (scripts/test installs them)");
    Desktop desktop;
    QVERIFY(desktop.start());
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data = sandbox.folder(u"data"_s);
    QProcessEnvironment env = sandbox.environment(feed_url(), data);
    env.insert(u"DISPLAY"_s, desktop.display());
    env.remove(u"QT_QPA_PLATFORM"_s);

    Program first(env);
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = desktop.shown_window(first.pid())).isEmpty(), START_TIMEOUT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(class_changes(data), 1, START_TIMEOUT_MS);
    // Minimised, the monitor hides to the tray: off the screen. On a loaded
    // machine the window manager may not manage the fresh window yet and
    // drop the request, so it is repeated until the window is gone.
    QDeadlineTimer hidden(10000);
    while (desktop.is_viewable(window) && !hidden.hasExpired()) {
        QVERIFY(desktop.minimise(window));
        QTest::qWait(500);
    }
    QVERIFY(!desktop.is_viewable(window));
    QVERIFY(!desktop.is_iconic(window));
    const QStringList before = snapshot(data);

    Program second(env);
    QVERIFY(second.finish(10000));
    const QString err = second.err();
    QVERIFY2(second.exit_code() == 0, qPrintable(err));
    const QString out = second.out();
    QVERIFY2(out.contains(HANDED_OVER) && out.count(u'\n') == 1, qPrintable(out));
    QCOMPARE(err, QString());

    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_viewable(window), 10000);
    QCOMPARE(snapshot(data), before);
    QCOMPARE(class_changes(data), 1);
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.finish(30000));
    QCOMPARE(first.exit_code(), 0);
}

void TestSecondStart::lock_of_a_killed_instance_is_taken_over()
{
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data = sandbox.folder(u"data"_s);
    const QProcessEnvironment env = sandbox.environment(feed_url(), data);

    {
        Program crashed(env);
        QTRY_COMPARE_WITH_TIMEOUT(class_changes(data), 1, START_TIMEOUT_MS);
        QVERIFY(crashed.signal(SIGKILL));
        QVERIFY(crashed.killed(10000));
    }
    // The killed monitor left its lock and its socket behind.
    QVERIFY(QFileInfo::exists(QDir(data).filePath(LOCK_FILE)));
    QCOMPARE(sandbox.sockets().size(), 1);

    Program next(env);
    // It runs the monitor: the lock is its own. Its first poll reads the
    // feed that has not moved, whose row the log already ends with: not
    // written again.
    const auto lock_holder = [&] {
        QFile lock(QDir(data).filePath(LOCK_FILE));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lock_holder(), next.pid(), START_TIMEOUT_MS);
    QVERIFY(next.running());
    Program later(env);
    QVERIFY(later.finish(10000));
    QVERIFY2(later.exit_code() == 0, qPrintable(later.err()));
    QVERIFY2(later.out().contains(HANDED_OVER), "the next start did not take the folder over");
    QCOMPARE(class_changes(data), 1);
}

void TestSecondStart::quit_frees_the_data_folder_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    // A closed terminal: quits as the others do, the lock released.
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSecondStart::quit_frees_the_data_folder()
{
    QFETCH(int, signal_number);
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data = sandbox.folder(u"data"_s);
    const QProcessEnvironment env = sandbox.environment(feed_url(), data);

    Program monitor(env);
    QTRY_COMPARE_WITH_TIMEOUT(class_changes(data), 1, START_TIMEOUT_MS);
    QVERIFY(QFileInfo::exists(QDir(data).filePath(LOCK_FILE)));
    QCOMPARE(sandbox.sockets().size(), 1);

    QVERIFY(monitor.signal(signal_number));
    QVERIFY(monitor.finish(30000));
    QCOMPARE(monitor.exit_code(), 0);
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(LOCK_FILE)));
    QCOMPARE(sandbox.sockets(), QStringList());
}

void TestSecondStart::different_data_folders_run_side_by_side()
{
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data_a = sandbox.folder(u"data-a"_s);
    const QString data_b = sandbox.folder(u"data-b"_s);
    const QProcessEnvironment env_a = sandbox.environment(feed_url(), data_a);

    Program monitor_a(env_a);
    Program monitor_b(sandbox.environment(feed_url(), data_b));
    QTRY_COMPARE_WITH_TIMEOUT(class_changes(data_a), 1, START_TIMEOUT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(class_changes(data_b), 1, START_TIMEOUT_MS);
    QVERIFY(monitor_a.running());
    QVERIFY(monitor_b.running());
    QCOMPARE(sandbox.sockets().size(), 2);

    // A start with the first folder still finds the first monitor.
    Program again_a(env_a);
    QVERIFY(again_a.finish(10000));
    QVERIFY2(again_a.exit_code() == 0, qPrintable(again_a.err()));
    QCOMPARE(class_changes(data_a), 1);
    QCOMPARE(class_changes(data_b), 1);
}

void TestSecondStart::cleanup_mode_runs_beside_a_running_monitor()
{
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data = sandbox.folder(u"data"_s);
    QProcessEnvironment env = sandbox.environment(feed_url(), data);
    Program monitor(env);
    QTRY_COMPARE_WITH_TIMEOUT(class_changes(data), 1, START_TIMEOUT_MS);

    // An extraction folder left by a packed run: the helper starts beside the
    // monitor (no second start), leaves the folder while the monitor it was
    // given runs, and removes it once that monitor has ended.
    const QString extraction = sandbox.folder(u"tmp/vantrel-sfx-test"_s);
    QFile leftover(QDir(extraction).filePath(u"vantrel"_s));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QString cleanup_log = QDir(data).filePath(u"cleanup.log"_s);
    Program helper(env, {u"--cleanup-temp"_s, QString::number(monitor.pid()), extraction, cleanup_log});
    const auto log_text = [&] {
        QFile log(cleanup_log);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(log_text().contains("Cleanup helper started"), 10000);
    QVERIFY(helper.running());
    QVERIFY(QFileInfo::exists(extraction));
    QVERIFY(monitor.running());

    QVERIFY(monitor.signal(SIGTERM));
    QVERIFY(monitor.finish(10000));
    QVERIFY(helper.finish(30000));
    QCOMPARE(helper.exit_code(), 0);
    QCOMPARE(helper.out(), QString());
    QVERIFY(!QFileInfo::exists(extraction));
}

// The monitor's toggles and the notification's action bring a minimised
// window back, normal and where it was; "Always on Top" and a second start
// leave the monitor where the user put it, at its size.
void TestSecondStart::minimised_windows_come_back_where_they_were()
{
    if (!Desktop::available())
        QSKIP("Xvfb, openbox, trayer, xdotool or xprop is not installed (scripts/test installs them)");
    PrivateBus bus;
    QVERIFY(bus.is_running());
    RecordingNotificationService service;
    QVERIFY(service.register_on(bus.connect(u"service"_s)));
    Desktop desktop;
    QVERIFY(desktop.start());
    Sandbox sandbox;
    QVERIFY(sandbox.valid());
    const QString data = sandbox.folder(u"data"_s);
    // Notifications from C up, so the feed's C2.4 raises one.
    QFile settings(QDir(data).filePath(u"settings.conf"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("[alerts]\nnotify_from=C\n") > 0);
    settings.close();
    QProcessEnvironment env = sandbox.environment(feed_url(), data);
    env.insert(u"DISPLAY"_s, desktop.display());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    env.remove(u"QT_QPA_PLATFORM"_s);

    Program first(env);
    QString monitor;
    QTRY_VERIFY_WITH_TIMEOUT(!(monitor = desktop.shown_window(first.pid())).isEmpty(), START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!service.calls.isEmpty(), START_TIMEOUT_MS);
    QVERIFY(desktop.move(monitor, 1000, 30));
    const QRect placed = desktop.settled_geometry(monitor);
    QVERIFY(placed.isValid());

    // The graph, minimised with the window manager's button, comes back by
    // the notification's action, where it was.
    QVERIFY(desktop.type_keys(monitor, u"alt+g"_s));
    QString graph;
    QTRY_VERIFY_WITH_TIMEOUT(!(graph = desktop.window_named(first.pid(), u"GOES Flux - last 6 hours"_s)).isEmpty() &&
                                 desktop.is_viewable(graph),
                             10000);
    // Its first place is beside the monitor, not over it.
    const auto where = [&](const QRect &r) {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!desktop.geometry(graph).intersects(placed),
                              qPrintable(where(desktop.geometry(graph)) + u" over the monitor at "_s + where(placed)),
                              5000);
    const QRect graph_placed = desktop.settled_geometry(graph);
    QVERIFY(desktop.minimise(graph));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_iconic(graph), 10000);
    Q_EMIT service.ActionInvoked(service.calls.last().id, u"default"_s);
    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_viewable(graph) && !desktop.is_iconic(graph), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.geometry(graph), graph_placed, 5000);

    // History, minimised, comes back by its button (Alt+H), where it was.
    QVERIFY(desktop.type_keys(monitor, u"alt+h"_s));
    QString history;
    QTRY_VERIFY_WITH_TIMEOUT(!(history = desktop.window_named(first.pid(), u"Flare History"_s)).isEmpty() &&
                                 desktop.is_viewable(history),
                             10000);
    const QRect history_placed = desktop.settled_geometry(history);
    QVERIFY(desktop.minimise(history));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_iconic(history), 10000);
    QVERIFY(desktop.type_keys(monitor, u"alt+h"_s));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_viewable(history) && !desktop.is_iconic(history), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.geometry(history), history_placed, 5000);

    // "Always on Top" on and off: the monitor stays put, at its size. The
    // flag's change gives the monitor a new native window.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(desktop.type_keys(monitor, u"alt+t"_s));
        QTest::qWait(500);
        QTRY_VERIFY_WITH_TIMEOUT(!(monitor = desktop.shown_window(first.pid())).isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.geometry(monitor), placed, 5000);
    }

    // Hidden to the tray, then brought forward by a second start: where it was.
    QDeadlineTimer hidden(10000);
    while (desktop.is_viewable(monitor) && !hidden.hasExpired()) {
        QVERIFY(desktop.minimise(monitor));
        QTest::qWait(500);
    }
    QVERIFY(!desktop.is_viewable(monitor));
    Program second(env);
    QVERIFY(second.finish(10000));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.is_viewable(monitor), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.geometry(monitor), placed, 5000);

    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.finish(30000));
}

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
