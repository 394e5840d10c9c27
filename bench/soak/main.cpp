// vantrel-soak: a long run of the real poll cycle. The monitor window polls a
// loopback server that replays a recorded day of the X-ray feed, one minute
// of data every six polls, with outages and broken bodies sprinkled in, while
// the flux graph and flare history windows are shown. It reports resident
// memory and open file descriptors after a warm-up and at the end, and fails
// when memory grew by more than the budget or any descriptor was left open.
//
//   vantrel-soak [--polls N] [--warmup N] [--fixture FILE.json]
//                [--history-every N] [--graph 0|1]
//
// About 13 ms per poll on a shared two-core machine: 20,000 polls take four
// to five minutes. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/flareapp.h"
#include "app/soundplayer.h"
#include "ui/flarehistorywindow.h"

#include <httplib.h>
#include <malloc.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

constexpr int DEFAULT_POLLS = 20'000;
constexpr int DEFAULT_WARMUP = 1'200;
constexpr int POLLS_PER_MINUTE = 6;   // 10 s polls
constexpr int MINUTES_PER_DAY = 1440;
constexpr int FEED_DAYS = 3;
constexpr int HISTORY_REFRESH_EVERY = 360; // polls: a user pressing Refresh once an hour
constexpr int REPORT_EVERY = 2'000;
constexpr long RSS_BUDGET_KB = 5 * 1024;

// Polls that get a fault instead of the replayed feed: 503 on one in 97,
// a broken body on one in 149 (where both fall due, the 503 wins).
constexpr int UNAVAILABLE_PERIOD = 97;
constexpr int BAD_BODY_PERIOD = 149;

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

enum class Fault { none, unavailable, bad_body };

Fault fault_for(int poll)
{
    if (poll % UNAVAILABLE_PERIOD == UNAVAILABLE_PERIOD - 1)
        return Fault::unavailable;
    if (poll % BAD_BODY_PERIOD == BAD_BODY_PERIOD - 1)
        return Fault::bad_body;
    return Fault::none;
}

// The body as a gzip stream; empty if zlib fails.
std::string gzip(const std::string &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

// One object of the recorded day.
struct DayObject
{
    int minute_of_day;
    std::string energy;
    std::optional<double> flux;
    int satellite;
};

struct RecordedDay
{
    QDate date; // of the first time tag
    std::vector<DayObject> objects;
};

// Reads the recorded day; no objects when the file does not read as the feed.
RecordedDay load_day(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    RecordedDay day;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject object = value.toObject();
        const QDateTime time = QDateTime::fromString(object.value(u"time_tag"_s).toString(), Qt::ISODate);
        if (!time.isValid())
            continue;
        const QJsonValue flux = object.value(u"flux"_s);
        if (!day.date.isValid())
            day.date = time.toUTC().date();
        day.objects.push_back({time.time().msecsSinceStartOfDay() / 60000, object.value(u"energy"_s).toString().toStdString(),
                       flux.isDouble() ? std::optional<double>(flux.toDouble()) : std::nullopt,
                       object.value(u"satellite"_s).toInt()});
    }
    std::stable_sort(day.objects.begin(), day.objects.end(),
                     [](const DayObject &a, const DayObject &b) { return a.minute_of_day < b.minute_of_day; });
    return day;
}

// The feed as the service serves it: always the last three days, here the
// recorded day over and over with its time tags moving on, so every body has
// the full size (about 8640 objects, 1.8 MB) from the first poll.
class ReplayFeed final
{
public:
    explicit ReplayFeed(std::vector<DayObject> day, const QDateTime &first_day)
        : m_day(std::move(day))
        , m_epoch(first_day.toSecsSinceEpoch())
    {
    }

    void set_poll(int poll) { m_poll.store(poll); }

    void answer(const httplib::Request &request, httplib::Response &response)
    {
        const int poll = m_poll.load();
        switch (fault_for(poll)) {
        case Fault::unavailable:
            response.status = 503;
            response.set_content("<html><body>Service Unavailable</body></html>", "text/html");
            return;
        case Fault::bad_body: {
            // Rotates through a half-written file, a non-array and plain text.
            const int kind = (poll / BAD_BODY_PERIOD) % 3;
            const std::shared_ptr<const std::string> body = body_for(poll);
            if (kind == 0)
                response.set_content(body->substr(0, body->size() / 2), "application/json");
            else if (kind == 1)
                response.set_content(R"({"error": "temporarily unavailable"})", "application/json");
            else
                response.set_content("<html><body>Maintenance</body></html>", "application/json");
            return;
        }
        case Fault::none:
            break;
        }
        const std::shared_ptr<const std::string> body = body_for(poll);
        if (request.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) {
            response.set_content(*body, "application/json");
            return;
        }
        // Compressed once per replayed minute, as a static file server keeps
        // it; the charset keeps the server from compressing it again.
        response.set_header("Content-Encoding", "gzip");
        response.set_content(*gzip_for(poll), "application/json; charset=utf-8");
    }

private:
    std::shared_ptr<const std::string> body_for(int poll)
    {
        // The newest minute on the air; the first poll sees three full days.
        const std::int64_t newest = FEED_DAYS * MINUTES_PER_DAY - 1 + poll / POLLS_PER_MINUTE;
        const std::lock_guard lock(m_mutex);
        if (newest != m_cached_minute) {
            m_cached_body = std::make_shared<const std::string>(build_body(newest));
            m_cached_minute = newest;
        }
        return m_cached_body;
    }

    std::shared_ptr<const std::string> gzip_for(int poll)
    {
        const std::shared_ptr<const std::string> body = body_for(poll);
        const std::lock_guard lock(m_mutex);
        if (body != m_gzip_source) {
            m_gzip = std::make_shared<const std::string>(gzip(*body));
            m_gzip_source = body;
        }
        return m_gzip;
    }

    std::string build_body(std::int64_t newest) const
    {
        const std::int64_t oldest = newest - FEED_DAYS * MINUTES_PER_DAY + 1;
        std::string body = "[";
        body.reserve(2'000'000);
        char object[400];
        for (std::int64_t day = oldest / MINUTES_PER_DAY; day <= newest / MINUTES_PER_DAY; ++day) {
            for (const DayObject &sample : m_day) {
                const std::int64_t minute = day * MINUTES_PER_DAY + sample.minute_of_day;
                if (minute < oldest || minute > newest)
                    continue;
                const std::time_t when = std::time_t(m_epoch + minute * 60);
                std::tm tm{};
                gmtime_r(&when, &tm);
                char flux[40] = "null";
                if (sample.flux)
                    std::snprintf(flux, sizeof flux, "%.17g", *sample.flux);
                const int length = std::snprintf(
                    object, sizeof object,
                    R"(%s{"time_tag": "%04d-%02d-%02dT%02d:%02d:00Z", "satellite": %d, "flux": %s, )"
                    R"("observed_flux": %s, "electron_correction": 0.0, "electron_contaminaton": false, )"
                    R"("energy": "%s"})",
                    body.size() > 1 ? ", " : "", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                    tm.tm_min, sample.satellite, flux, flux, sample.energy.c_str());
                body.append(object, std::size_t(std::clamp(length, 0, int(sizeof object) - 1)));
            }
        }
        body += "]";
        return body;
    }

    const std::vector<DayObject> m_day;
    const std::int64_t m_epoch;
    std::atomic<int> m_poll{0};
    std::mutex m_mutex;
    std::int64_t m_cached_minute = -1;
    std::shared_ptr<const std::string> m_cached_body;
    std::shared_ptr<const std::string> m_gzip_source;
    std::shared_ptr<const std::string> m_gzip;
};

struct Options
{
    int polls = DEFAULT_POLLS;
    int warmup = DEFAULT_WARMUP;
    QString fixture = QStringLiteral(VANTREL_SHARED_FIXTURES "/goes15-2012-06-01-1m.json");
    int history_every = HISTORY_REFRESH_EVERY; // 0: never
    bool graph = true;
};

[[noreturn]] void usage(const char *message)
{
    std::fprintf(stderr,
                 "%s\nusage: vantrel-soak [--polls N] [--warmup N] [--fixture FILE.json]\n"
                 "                    [--history-every N] [--graph 0|1]\n",
                 message);
    std::exit(2);
}

Options parse_options(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            usage(("missing value for " + name).c_str());
        const std::string value = argv[++i];
        if (name == "--polls")
            options.polls = std::atoi(value.c_str());
        else if (name == "--warmup")
            options.warmup = std::atoi(value.c_str());
        else if (name == "--fixture")
            options.fixture = QString::fromStdString(value);
        else if (name == "--history-every")
            options.history_every = std::atoi(value.c_str());
        else if (name == "--graph")
            options.graph = value != "0";
        else
            usage(("unknown option " + name).c_str());
    }
    if (options.polls <= 0 || options.warmup < 0 || options.warmup >= options.polls)
        usage("--polls must be positive and larger than --warmup");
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

int main(int argc, char **argv)
{
    const Options options = parse_options(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    RecordedDay day = load_day(options.fixture);
    if (day.objects.empty()) {
        std::fprintf(stderr, "vantrel-soak: %s: not a readable X-ray feed\n", qPrintable(options.fixture));
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Nothing of the run lands in the user's folders.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    const QString data_dir = home.filePath(u"data"_s);
    QDir().mkpath(data_dir);

    ReplayFeed feed(std::move(day.objects), QDateTime(day.date, QTime(0, 0), Qt::UTC));
    httplib::Server server;
    server.Get(FLUX_FEED_PATH, [&feed](const httplib::Request &request, httplib::Response &response) {
        feed.answer(request, response);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "vantrel-soak: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::thread listener([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    Settings settings;
    settings.set_host(Host::SwpcData, u"http://127.0.0.1:%1"_s.arg(port));
    // Also the region tracker's host: its five-minute refresh may fall due.
    auto window = std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(data_dir), settings});
    // The run drives the polls itself, one after the other, through the event loop.
    window->timer->stop();
    SilentPlayer player;
    window->set_sound_player(&player);
    window->show();
    if (options.graph)
        window->toggle_graph();
    window->toggle_history();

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
    std::printf("vantrel-soak: %d polls (%d of warm-up), RSS %ld kB and %lld fds before the first\n", options.polls,
                options.warmup, resident_kb(), static_cast<long long>(open_fds()));

    // One poll per turn of the event loop, so repaints and deferred deletions
    // happen between polls as they would between timer ticks.
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, window.get(), [&] {
        if (poll == options.warmup) {
            raw_start = resident_kb();
            rss_start = retained_kb();
            fds_start = settled_fds();
        }
        if (poll == options.polls) {
            raw_end = resident_kb();
            rss_end = retained_kb();
            fds_end = settled_fds();
            driver.stop();
            // The real quit sequence: a plain quit() is refused while
            // secondary windows are shown, as they only hide on close.
            window->quit_app();
            return;
        }
        feed.set_poll(poll);
        if (fault_for(poll) != Fault::none)
            ++faults;
        window->update_flare();
        if (window->status_label->text() == outage_text)
            ++outages;
        if (options.history_every > 0 && poll % options.history_every == 0)
            window->history_window->refresh();
        ++poll;
        if (poll % REPORT_EVERY == 0)
            std::printf("  poll %6d: RSS %ld kB, %lld fds, %lld log rows, %.1f s\n", poll, resident_kb(),
                        static_cast<long long>(open_fds()), static_cast<long long>(log_rows(log_path)),
                        double(clock.elapsed()) / 1000);
        std::fflush(stdout);
    });
    driver.start();
    QApplication::exec();

    const double seconds = double(clock.elapsed()) / 1000;
    const qsizetype rows = log_rows(log_path);
    window.reset();
    server.stop();
    listener.join();

    const long growth = rss_end - rss_start;
    std::printf("polls %d, faults served %d, outages shown %d, flare-log rows %lld, sounds %d\n", options.polls, faults,
                outages, static_cast<long long>(rows), player.played);
    std::printf("wall time %.1f s (%.2f ms per poll)\n", seconds, 1000 * seconds / options.polls);
    std::printf("RSS after warm-up %ld kB, at end %ld kB (before trimming the heap: %ld kB, %ld kB)\n", rss_start,
                rss_end, raw_start, raw_end);
    std::printf("RSS growth %ld kB (budget %ld kB)\n", growth, RSS_BUDGET_KB);
    std::printf("open fds after warm-up %lld, at end %lld\n", static_cast<long long>(fds_start),
                static_cast<long long>(fds_end));
    const bool ok = growth <= RSS_BUDGET_KB && fds_end <= fds_start && outages == faults;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
