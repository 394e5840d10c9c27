/*
 * Runs the built program as a child process against a loopback feed server and observes it from
 * outside: xdotool tells when its window is mapped, and /proc gives its memory and CPU time. A
 * measurement creates the FeedServer before the Program that polls it, so at scope end the child
 * is stopped first. Start-up and handover hold the feed at one fixed minute to make runs
 * comparable, while the memory and idle measurements let it advance with a ReplayClock. Figures
 * are reported after the last run has succeeded, so a measurement that fails returns 1 without
 * printing a partial set.
 */
#include "measures.h"

#include "feeds/fluxfeed.h"
#include "feeds/httpclient.h"
#include "tools/feedsim/replayclock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace vantrel::measure {

namespace {

// Preloaded for sped-up runs alone. The path is fixed, so the library has to be installed exactly
// there.
const QString FAKETIME_LIBRARY = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
// Has to agree with the title the monitor gives its window. The bare window is looked for with the
// same search.
const QString WINDOW_TITLE = QStringLiteral("GOES X-ray Flux - LIVE Vantrel");
// Interleaved runs of the monitor and of the bare window.
constexpr int STARTUP_RUNS = 7;
// Upper bound for a window to appear, for one to disappear and for a second start to end; reaching
// it fails the measurement.
constexpr int WINDOW_WAIT_MS = 20000;
// Also limits the resolution of the timed figures: a window is noticed up to this pause plus one
// xdotool run after it was mapped.
constexpr int SEARCH_PAUSE_MS = 5;
// A replayed hour at this many times real speed.
constexpr int SPEEDUP = 60;
constexpr int IDLE_WATCH_SEC = 60;
constexpr int HANDOVER_RUNS = 7;

// Takes a copy, so sorting leaves the caller's run order alone. Seven values give index 7 / 2 = 3,
// the true middle; an even count gives the upper of the two middle values, and an empty list gives
// 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The built program in a temporary home, talking to the loopback feed.
class Program final
{
public:
    // Prepares the process without launching it, which lets callers start their clock right before
    // start().
    Program(const QString &path, int port, bool sped_up)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every Program gets its own new directory as home, so files written there by one run
        // cannot influence the next.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("VANTREL_SWPC_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        // xdotool finds X windows only, so the child must not pick another platform, such as one
        // inherited from the caller's environment.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (sped_up) {
            // "+0 x60" means no offset and a clock running 60 times as fast, so the child's timers
            // come due in a sixtieth of the real time.
            env.insert(QStringLiteral("FAKETIME"), QStringLiteral("+0 x%1").arg(SPEEDUP));
            env.insert(QStringLiteral("LD_PRELOAD"), FAKETIME_LIBRARY);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProgram(path);
        // The child's errors stay visible on this tool's stderr, while its standard output is
        // dropped so that it cannot mix with the figures.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Allows five seconds for an orderly end before killing. The wait after it collects
            // the process, so it is gone before its home directory is removed and before the next
            // run is timed.
            m_process.terminate(); // SIGTERM runs the quit sequence
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // True means the process was launched, not that its window is up; wait_for_window() answers
    // that.
    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    // Lets a second process be started with the same home and feed address as this one.
    QProcessEnvironment environment() const { return m_process.processEnvironment(); }

    // The X window of the monitor once it is mapped; empty when it never is.
    QString wait_for_window(int timeout_ms) const
    {
        QElapsedTimer waited;
        waited.start();
        // The limit is tested between searches, so a search already under way may carry the wait
        // past it.
        while (waited.elapsed() < timeout_ms) {
            const QString found = shown_window();
            if (!found.isEmpty())
                return found;
            // A pause between searches leaves the starting program the CPU.
            QThread::msleep(SEARCH_PAUSE_MS);
        }
        return {};
    }
    // The X window of the monitor while it is mapped; empty when it is not.
    QString shown_window() const
    {
        // Each call runs a separate xdotool process, whose own run time is therefore part of
        // whatever the caller is timing.
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid()),
                                                 QStringLiteral("--name"), WINDOW_TITLE});
        search.waitForFinished(2000);
        const QString found = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
        // A non-zero exit counts as no window. When several windows match, their ids come one per
        // line and the first is used.
        return search.exitCode() == 0 ? found.split(u'\n').first() : QString();
    }

    // Whole-process figures from /proc.
    double status_kb(const QByteArray &key) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The colon keeps a key from matching a longer one that begins with it. For key VmRSS,
            // "VmRSS:   51200 kB" is cut after 6 characters, trimmed to "51200 kB" and read as
            // 51200. A file that cannot be opened or a key that is absent gives -1.
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble();
        }
        return -1;
    }
    // CPU time of all the program's threads, from the scheduler's count.
    double cpu_seconds() const
    {
        // Sums the threads that exist at the moment of the call. The first field of schedstat is
        // the time spent on the CPU in nanoseconds; a thread that ends between the listing and the
        // open is skipped.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid()));
        double ns = 0.0;
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (schedstat.open(QIODevice::ReadOnly))
                ns += schedstat.readAll().split(' ').first().toDouble();
        }
        return ns / 1e9;
    }

private:
    // Declared before m_process so that it is destroyed after it: the directory is removed once
    // the process using it has ended.
    QTemporaryDir m_home;
    QProcess m_process;
};

void sleep_ms(int ms)
{
    // Blocks the calling thread without turning an event loop.
    QThread::msleep(ulong(ms));
}

int measure_startup(const RepeatedDay &day, const QString &path)
{
    // The feed's clock returns this one minute for the whole measurement, so each run fetches and
    // draws the same data.
    const std::int64_t minute = replayed_hour_start(day);
    FeedServer server(bodies_of(day), [minute] { return minute; }, STATIC_FILE);
    server.serve_recent(recent_bodies_of(day));
    if (!server.start())
        return 1;
    // Done ahead of the first timed request, to keep this step out of the figures.
    server.prepare(minute);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QLatin1StringView(FLUX_FEED_PATH);

    std::vector<double> fetch_ms, parse_ms;
    // Fetch and parse are timed in this process, apart from the program, to show how much of its
    // start-up they could account for.
    for (int i = 0; i < STARTUP_RUNS; ++i) {
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = http_get({url, std::chrono::seconds(10), {}, {}});
        fetch_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        parse_flux_feed(response.body);
        parse_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Process start to the mapped window, and the CPU all its threads used by then.
    const auto start_once = [&server](const QString &program_path, std::vector<double> &shown,
                                      std::vector<double> *cpu) {
        // Local to the call, so the destructor stops this program before the next start and two
        // runs never compete for the CPU.
        Program program(program_path, server.port(), false);
        QElapsedTimer clock;
        clock.start();
        if (!program.start() || program.wait_for_window(WINDOW_WAIT_MS).isEmpty())
            return false;
        // Read before the CPU figure, so that walking /proc is not counted in the start-up time.
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The program's own work, which the machine's load does not stretch.
        if (cpu)
            cpu->push_back(program.cpu_seconds() * 1e3);
        return true;
    };
    std::vector<double> shown_ms, bare_ms, cpu_ms;
    for (int i = 0; i < STARTUP_RUNS; ++i) {
        // One after the other, so that a change in the machine's load falls on both.
        if (!start_once(QStringLiteral(VANTREL_BARE_WINDOW), bare_ms, nullptr) ||
            !start_once(path, shown_ms, &cpu_ms))
            return 1;
    }
    const double shown = median(shown_ms);
    const double bare = median(bare_ms);
    const double fetch = median(fetch_ms);
    report("startup_to_window", shown, "ms",
           QStringLiteral("process start to the mapped window, median of %1 (xdotool searching every 5 ms)").arg(STARTUP_RUNS));
    report("startup_bare_window", bare, "ms",
           QStringLiteral(
               "a bare Qt window of the same Qt (vantrel-bare-window), the same way, runs interleaved"));
    // Dividing by the bare window's time takes out much of what the machine and Qt itself cost:
    // medians of 420 ms and 140 ms would give 3.
    report("startup_over_bare", shown / bare, "x",
           QStringLiteral(
               "the two medians' ratio (%1 to %2 ms for the monitor, %3 to %4 ms for the bare window)")
               .arg(*std::min_element(shown_ms.begin(), shown_ms.end()), 0, 'f', 0)
               .arg(*std::max_element(shown_ms.begin(), shown_ms.end()), 0, 'f', 0)
               .arg(*std::min_element(bare_ms.begin(), bare_ms.end()), 0, 'f', 0)
               .arg(*std::max_element(bare_ms.begin(), bare_ms.end()), 0, 'f', 0));
    report("startup_fetch", fetch, "ms", QStringLiteral("the first poll's request alone, gzipped body, loopback"));
    report("startup_parse", median(parse_ms), "ms", {});
    // Subtracts the fetch timed in this process from the program's start-up: 420 ms less 12 ms
    // would leave 408 ms.
    report("startup_beyond_fetch", shown - fetch, "ms", {});
    report("startup_cpu", median(cpu_ms), "ms",
           QStringLiteral("CPU time of all the program's threads when its window was seen, median"));
    return 0;
}

int measure_rss(const RepeatedDay &day, const QString &path)
{
    // The feed moves on one minute for every replayed minute of the program's clock.
    const feedsim::ReplayClock clock(replayed_hour_start(day), SPEEDUP);
    FeedServer server(bodies_of(day), [&clock] { return clock.minute_now(); }, STATIC_FILE);
    server.serve_recent(recent_bodies_of(day));
    if (!server.start())
        return 1;
    // The program's clock must run at the same rate as the feed's, or its polls would meet data
    // that is too old or too new for its own time.
    Program program(path, server.port(), true);
    if (!program.start() || program.wait_for_window(WINDOW_WAIT_MS).isEmpty())
        return 1;
    // The baseline for the note, taken once the window is mapped; the request count beside it
    // leaves the start-up requests out of the polls.
    const double at_start = program.status_kb("VmRSS");
    const int requests_before = server.requests();
    // 3600 * 1000 / 60 = 60000, so a replayed hour takes one real minute. At the interval in
    // measures.h that hour holds 3600 / 10 = 360 polls.
    sleep_ms(3600 * 1000 / SPEEDUP);
    const double rss = program.status_kb("VmRSS");
    // VmHWM is the kernel's high-water mark since the process began, so this peak covers start-up
    // as well as the replayed hour.
    const double peak = program.status_kb("VmHWM");
    const int polls = server.requests() - requests_before;
    report("rss_after_hour", rss / 1024.0, "MB",
           QStringLiteral("%1 polls in a replayed hour (libfaketime x%2); %3 MB once the window was up")
               .arg(polls).arg(SPEEDUP).arg(at_start / 1024.0, 0, 'f', 1));
    report("rss_peak", peak / 1024.0, "MB", {});
    return 0;
}

int measure_idle(const RepeatedDay &day, const QString &path)
{
    // Real time: the file changes once a minute, polls every 10 s.
    const feedsim::ReplayClock clock(replayed_hour_start(day), 1.0);
    FeedServer server(bodies_of(day), [&clock] { return clock.minute_now(); }, STATIC_FILE);
    server.serve_recent(recent_bodies_of(day));
    if (!server.start())
        return 1;
    Program program(path, server.port(), false);
    // A failed start gives the same empty id as a window that never showed, so one check handles
    // both.
    const QString window = program.start() ? program.wait_for_window(WINDOW_WAIT_MS) : QString();
    if (window.isEmpty())
        return 1;
    // No window manager runs here to minimise to the tray: unmapping takes the
    // window off the screen as hiding it to the tray does.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), window});
    // Lets the work of starting and unmapping die down before the first CPU reading, since it
    // would otherwise count as idle use.
    sleep_ms(5000);
    const double before = program.cpu_seconds();
    const int requests_before = server.requests();
    sleep_ms(IDLE_WATCH_SEC * 1000);
    const double used = program.cpu_seconds() - before;
    // CPU seconds over watched seconds, as a percentage: 0.3 s used in 60 s gives 0.5. Several
    // busy threads together could exceed 100.
    report("idle_cpu", used / IDLE_WATCH_SEC * 100.0, "% of a core",
           QStringLiteral("over %1 s, window off screen, %2 polls included (%3 ms CPU in all)")
               .arg(IDLE_WATCH_SEC).arg(server.requests() - requests_before).arg(used * 1e3, 0, 'f', 0));
    return 0;
}

// A window manager on the display, so minimising hides the monitor to the
// tray as on a desktop; stopped when the object goes.
class WindowManager final
{
public:
    // Returns without waiting for openbox to be ready; wait_until_managing() has to succeed before
    // a window is minimised.
    WindowManager() { m_process.start(QStringLiteral("openbox"), {}); }
    ~WindowManager()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Once it manages the screen it announces its desktops.
    bool wait_until_managing(int timeout_ms) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeout_ms) {
            QProcess query;
            // The query fails while no window manager has published a desktop count, so an exit
            // code of 0 serves as the sign that openbox has taken over.
            query.start(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")});
            if (query.waitForFinished(2000) && query.exitCode() == 0)
                return true;
            sleep_ms(50);
        }
        return false;
    }

private:
    QProcess m_process;
};

} // namespace

int measure_program_startup(const RepeatedDay &day, const QString &program)
{
    return measure_startup(day, program);
}

int measure_program(const RepeatedDay &day, const QString &program)
{
    // Each part returns 0 or 1 and runs even if an earlier one failed, so the figures that can be
    // had are still printed.
    int failures = 0;
    failures += measure_startup(day, program);
    failures += measure_rss(day, program);
    failures += measure_idle(day, program);
    return failures > 0 ? 1 : 0;
}

int measure_handover(const RepeatedDay &day, const QString &path)
{
    const std::int64_t minute = replayed_hour_start(day);
    FeedServer server(bodies_of(day), [minute] { return minute; }, STATIC_FILE);
    server.serve_recent(recent_bodies_of(day));
    if (!server.start())
        return 1;
    server.prepare(minute);
    // Must be managing before the monitor starts, because the minimise request in the loop relies
    // on a window manager to carry it out.
    WindowManager window_manager;
    if (!window_manager.wait_until_managing(WINDOW_WAIT_MS))
        return 1;
    Program monitor(path, server.port(), false);
    const QString window = monitor.start() ? monitor.wait_for_window(WINDOW_WAIT_MS) : QString();
    if (window.isEmpty())
        return 1;

    std::vector<double> forward_ms;
    for (int i = 0; i < HANDOVER_RUNS; ++i) {
        // Minimised, the monitor hides itself to the tray.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        QElapsedTimer waited;
        waited.start();
        // The window must really be gone before the clock starts. If it were still mapped, the
        // wait after the second start would find it at once and report a time close to zero.
        while (!monitor.shown_window().isEmpty()) {
            if (waited.elapsed() > WINDOW_WAIT_MS)
                return 1;
            sleep_ms(SEARCH_PAUSE_MS);
        }
        // A short rest so that the work of hiding is over and does not overlap the timed handover.
        sleep_ms(500);

        QProcess second;
        // The second start shares the first one's home and feed address, so it runs as the same
        // user setup and can find the running monitor.
        second.setProcessEnvironment(monitor.environment());
        second.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        second.start(path, {});
        // Searches by the first monitor's process id, so the time runs until the old window
        // returns and includes launching the second process.
        if (monitor.wait_for_window(WINDOW_WAIT_MS).isEmpty())
            return 1;
        forward_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // It handed over and ended; a second monitor would still be running.
        if (!second.waitForFinished(WINDOW_WAIT_MS) || second.exitCode() != 0)
            return 1;
    }
    // Every round that gets this far has added a value, so the list holds seven entries and both
    // iterators can be dereferenced.
    const auto [fastest, slowest] = std::minmax_element(forward_ms.begin(), forward_ms.end());
    report("handover_to_window", median(forward_ms), "ms",
           QStringLiteral("a second start until the first monitor's window, hidden to the tray, is mapped again; "
                          "median of %1 under openbox (%2-%3 ms; xdotool searching every 5 ms)")
               .arg(HANDOVER_RUNS)
               .arg(*fastest, 0, 'f', 0)
               .arg(*slowest, 0, 'f', 0));
    return 0;
}

} // namespace vantrel::measure
