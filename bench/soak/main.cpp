// vantrel-soak: a long run of the real poll cycle. The monitor window polls a
// loopback server that replays a recorded day of the X-ray feed, one minute
// of data every six polls, with outages and broken bodies sprinkled in, while
// the flux graph and flare history windows are shown. It reports resident
// memory and open file descriptors after a warm-up and at the end, and fails
// when memory grew by more than the budget or any descriptor was left open.
//
//   vantrel-soak [--polls N] [--warmup N] [--day FILE.json]
//                [--history-every N] [--graph 0|1]      (--help describes them)
//
// About 13 ms per poll on a shared two-core machine: 20,000 polls take four
// to five minutes. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/flareapp.h"
#include "core/flare/soundplayer.h"
#include "tests/support/monitorparts.h"
#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/repeatedday.h"
#include "ui/history/flarehistorywindow.h"

#include <malloc.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace vantrel::feedsim;

namespace {

constexpr int DEFAULT_POLLS = 20'000;
// The fetch runs on a thread of its own, whose allocations glibc serves from
// an arena of their own; resident memory settles there only after some
// thousands of polls (flat from about poll 6,000 on, measured over 20,000).
constexpr int DEFAULT_WARMUP = 6'000;
constexpr int POLLS_PER_MINUTE = 6;   // 10 s polls
constexpr int HISTORY_REFRESH_EVERY = 360; // polls: a user pressing Refresh once an hour
constexpr int REPORT_EVERY = 2'000;
constexpr long RSS_BUDGET_KB = 5 * 1024;

// Polls that get a fault instead of the replayed feed: 503 on one in 97,
// a broken body on one in 149 (where both fall due, the 503 wins).
const FaultSchedule FAULTS = FaultSchedule::sprinkled(97, 149);
// The body is kept gzipped at zlib's fastest level, as a busy server keeps it.
constexpr FeedServer::Style FEED_STYLE{FeedServer::Validators::none, 1};

long resident_kb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Resident memory once the allocator has handed its free pages back, so the
// figure follows what the program holds rather than heap fragmentation.
long retained_kb()
{
    malloc_trim(0);
    return resident_kb();
}

qsizetype open_fds()
{
    return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// The server closes its side of the last connection a moment after the
// client: counted once that has happened.
qsizetype settled_fds()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return open_fds();
}

// Quiet: the run would otherwise ask the sound set to play hundreds of times.
class SilentPlayer final : public SoundPlayer
{
public:
    void play(AlertSound) override { ++played; }
    int played = 0;
};

struct Options
{
    int polls = DEFAULT_POLLS;
    int warmup = DEFAULT_WARMUP;
    QString day = QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/goes15-2012-06-01-1m.json");
    int history_every = HISTORY_REFRESH_EVERY; // 0: never
    bool graph = true;
};

void print_line(FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stream);
    std::fflush(stream);
}

[[noreturn]] void fail_usage(const QString &message)
{
    print_line(stderr, message + u"\n(vantrel-soak --help lists the options)"_s);
    std::exit(2);
}

int count_of(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int count = parser.value(option).toInt(&ok);
    if (!ok || count < 0)
        fail_usage(u"--%1 takes a count"_s.arg(option.names().constFirst()));
    return count;
}

Options parse_options(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"A long run of the real poll cycle against a replayed feed with faults sprinkled in;\n"
        "reports memory and descriptor growth and fails beyond the budget."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const Options defaults;
    const QCommandLineOption polls({u"polls"_s}, u"Polls in all (default %1)."_s.arg(defaults.polls), u"N"_s,
                                   QString::number(defaults.polls));
    const QCommandLineOption warmup(
        {u"warmup"_s},
        u"Polls before memory and descriptors are first read (default %1)."_s.arg(defaults.warmup), u"N"_s,
        QString::number(defaults.warmup));
    const QCommandLineOption day(
        {u"day"_s, u"fixture"_s},
        u"The recorded day the feed is made of (default: resources/replays/goes15-2012-06-01-1m.json)."_s,
        u"FILE.json"_s, defaults.day);
    const QCommandLineOption history_every(
        {u"history-every"_s},
        u"Refresh the flare history every N polls (0: never; default %1)."_s.arg(defaults.history_every),
        u"N"_s, QString::number(defaults.history_every));
    const QCommandLineOption graph({u"graph"_s}, u"Show the flux graph (1, the default) or not (0)."_s,
                                   u"0|1"_s, u"1"_s);
    parser.addOptions({polls, warmup, day, history_every, graph});
    if (!parser.parse(arguments))
        fail_usage(parser.errorText());
    if (parser.isSet(help))
        parser.showHelp();
    if (!parser.positionalArguments().isEmpty())
        fail_usage(u"unexpected argument "_s + parser.positionalArguments().constFirst());

    Options options;
    options.polls = count_of(parser, polls);
    options.warmup = count_of(parser, warmup);
    options.day = parser.value(day);
    options.history_every = count_of(parser, history_every);
    options.graph = parser.value(graph) != u"0";
    if (options.polls <= 0 || options.warmup >= options.polls)
        fail_usage(u"--polls must be positive and larger than --warmup"_s);
    return options;
}

qsizetype log_rows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Minus the header.
    return std::max<qsizetype>(0, file.readAll().count('\n') - 1);
}

} // namespace

// The constructor starts the first poll off the GUI thread; its answer comes
// through the event loop.
void wait_for_first_poll(const FlareApp &window)
{
    while (window.poll_in_flight())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"vantrel-soak"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    const Options options = parse_options(QApplication::arguments());

    QString error;
    const auto recording = Recording::load(options.day, error);
    if (!recording) {
        print_line(stderr, u"vantrel-soak: %1: not a readable X-ray feed (%2)"_s.arg(options.day, error));
        return 1;
    }
    const RepeatedDay day(*recording);

    // Nothing of the run lands in the user's folders.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    const QString data_dir = home.filePath(u"data"_s);
    QDir().mkpath(data_dir);

    // The feed as the service serves it: always the last three days, from the
    // first poll on, the recorded day moving on one minute every six polls.
    std::atomic<int> feed_poll = 0;
    FeedServer server([&day](std::int64_t minute) { return day.body_at(minute); },
                      [&] { return day.first_full_minute() + feed_poll / POLLS_PER_MINUTE; }, FEED_STYLE);
    server.serve_recent([&day](std::int64_t minute) { return day.body_at(minute, RECENT_SPAN_MINUTES); });
    server.set_faults([&feed_poll](std::int64_t) { return FAULTS.at(feed_poll); });
    if (!server.start()) {
        print_line(stderr, u"vantrel-soak: cannot listen on 127.0.0.1"_s);
        return 1;
    }

    Settings settings;
    settings.set_host(Host::SwpcData, server.host_url());
    // Also the region tracker's host: its five-minute refresh may fall due.
    SilentPlayer player;
    AppContext context{DataPaths::in_folder(data_dir), settings};
    context.sound_player = &player;
    auto window = std::make_unique<FlareApp>(std::move(context));
    // The run drives the polls itself, one after the other, through the event loop.
    poll_timer(window)->stop();
    window->show();
    if (options.graph)
        button(window, "toggle_graph_btn")->click();
    button(window, "toggle_history_btn")->click();

    const QString log_path = DataPaths::in_folder(data_dir).flare_log_path;
    const QString outage_text = QString::fromUtf16(u"Status: DATA OUTAGE - auto-retrying\u2026");
    int poll = 0;
    int outages = 0;
    int faults = 0;
    long raw_start = 0;
    long raw_end = 0;
    long rss_start = 0;
    long rss_end = 0;
    qsizetype fds_start = 0;
    qsizetype fds_end = 0;
    QElapsedTimer clock;
    clock.start();
    print_line(stdout, u"vantrel-soak: %1 polls (%2 of warm-up), RSS %3 kB and %4 fds before the first"_s
                           .arg(options.polls).arg(options.warmup).arg(resident_kb()).arg(open_fds()));

    // One poll at a time, each started on a fresh turn of the event loop once
    // the last one's stages ran, so repaints and deferred deletions happen
    // between polls as they would between timer ticks.
    const auto start_next = [&] {
        if (poll == options.warmup) {
            raw_start = resident_kb();
            rss_start = retained_kb();
            fds_start = settled_fds();
        }
        if (poll == options.polls) {
            raw_end = resident_kb();
            rss_end = retained_kb();
            fds_end = settled_fds();
            // The real quit sequence: a plain quit() is refused while
            // secondary windows are shown, as they only hide on close.
            window->quit_app();
            return;
        }
        feed_poll = poll;
        if (FAULTS.at(poll) != Fault::none)
            ++faults;
        window->update_flare();
    };
    const auto on_finished = [&] {
        if (label(window, "status_label")->text() == outage_text)
            ++outages;
        if (options.history_every > 0 && poll % options.history_every == 0)
            history_window()->refresh();
        ++poll;
        if (poll % REPORT_EVERY == 0)
            print_line(stdout, u"  poll %1: RSS %2 kB, %3 fds, %4 log rows, %5 s"_s.arg(poll, 6)
                                   .arg(resident_kb())
                                   .arg(open_fds())
                                   .arg(log_rows(log_path))
                                   .arg(double(clock.elapsed()) / 1000, 0, 'f', 1));
        QTimer::singleShot(0, window.get(), start_next);
    };
    // The constructor's own first poll is not counted; the run starts after it.
    wait_for_first_poll(*window);
    QObject::connect(window.get(), &FlareApp::poll_finished, window.get(), on_finished);
    start_next();
    QApplication::exec();

    const double seconds = double(clock.elapsed()) / 1000;
    const qsizetype rows = log_rows(log_path);
    window.reset();
    server.stop();

    const long growth = rss_end - rss_start;
    print_line(stdout, u"polls %1, faults served %2, outages shown %3, flare-log rows %4, sounds %5"_s
                           .arg(options.polls).arg(faults).arg(outages).arg(rows).arg(player.played));
    print_line(stdout, u"wall time %1 s (%2 ms per poll)"_s.arg(seconds, 0, 'f', 1)
                           .arg(1000 * seconds / options.polls, 0, 'f', 2));
    print_line(stdout, u"RSS after warm-up %1 kB, at end %2 kB (before trimming the heap: %3 kB, %4 kB)"_s
                           .arg(rss_start).arg(rss_end).arg(raw_start).arg(raw_end));
    print_line(stdout, u"RSS growth %1 kB (budget %2 kB)"_s.arg(growth).arg(RSS_BUDGET_KB));
    print_line(stdout, u"open fds after warm-up %1, at end %2"_s.arg(fds_start).arg(fds_end));
    const bool ok = growth <= RSS_BUDGET_KB && fds_end <= fds_start && outages == faults;
    print_line(stdout, ok ? u"PASS"_s : u"FAIL"_s);
    return ok ? 0 : 1;
}
