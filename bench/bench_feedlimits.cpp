// The flux feed at its limits, each beside the design it replaced: bytes on
// the wire a day (the three-day file every poll, the six-hour file after the
// first, the new records alone), requests a data minute and the delay to the
// display behind a CDN, and the CPU of a 304 over TLS on a kept connection
// and on handles made for the one request. All against servers on 127.0.0.1.

#define CPPHTTPLIB_OPENSSL_SUPPORT // the TLS case serves https itself

#include "app/flareapp.h"
#include "bench/benchapplication.h"
#include "bench/measure/linkproxy.h"
#include "core/flare/soundplayer.h"
#include "feeds/fluxfeedclient.h"
#include "feeds/httpclient.h"
#include "tests/support/monitorparts.h"
#include "tools/feedsim/cdnserver.h"
#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/recording.h"
#include "tools/feedsim/repeatedday.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using vantrel::feedsim::CdnServer;
using vantrel::feedsim::FeedServer;
using vantrel::feedsim::Recording;
using vantrel::feedsim::RepeatedDay;

constexpr double MB = 1e6;
constexpr int POLL_INTERVAL_SEC = 10; // the default interval
constexpr int POLLS_PER_MINUTE = 60 / POLL_INTERVAL_SEC;
constexpr int POLLS_PER_DAY = 24 * 60 * POLLS_PER_MINUTE;
// The data minutes replayed for the bytes a day; the day is scaled from them.
constexpr int REPLAYED_MINUTES = 60;
// The feed as a static file server serves it: ETag and Last-Modified, 304
// answers, the file stored gzipped at zlib's default level.
constexpr FeedServer::Style STATIC_FILE{FeedServer::Validators::file_stamp, 6};

// The CDN keeps each copy 60 s; the runs behind it go 30 times faster: a
// copy (and a data minute) lasts 2 s and the 10 s poll interval is 333 ms.
constexpr int CDN_MAX_AGE_SEC = 60;
constexpr int CDN_SCALE = 30;
constexpr std::chrono::seconds SCALED_MAX_AGE{CDN_MAX_AGE_SEC / CDN_SCALE};
constexpr std::chrono::milliseconds SCALED_POLL_INTERVAL{POLL_INTERVAL_SEC * 1000 / CDN_SCALE};

const Recording &recording()
{
    static const Recording recorded = [] {
        QString error;
        std::optional<Recording> loaded = Recording::load(
            QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/goes15-2012-06-01-1m.json"), error);
        if (!loaded)
            qFatal("The recorded day does not load: %s", qPrintable(error));
        return *std::move(loaded);
    }();
    return recorded;
}

const RepeatedDay &replayed_day()
{
    static const RepeatedDay day(recording());
    return day;
}

// Noon on the fourth replayed day: three whole days in the long file.
std::int64_t replay_start()
{
    return replayed_day().first_full_minute() + 1 + 12 * 60;
}

FeedServer::Bodies three_day_bodies()
{
    return [](std::int64_t minute) { return replayed_day().body_at(minute); };
}

FeedServer::Bodies six_hour_bodies()
{
    return [](std::int64_t minute) {
        return replayed_day().body_at(minute, vantrel::feedsim::RECENT_SPAN_MINUTES);
    };
}

QString url_at(int port, const char *path)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1StringView(path);
}

// The recorded objects of one day as the feed writes them: what a monitor
// could not do without, no framing, no headers, no compression.
double new_records_bytes_a_day()
{
    const std::int64_t day = vantrel::feedsim::day_of(recording().first_minute());
    double bytes = 0.0;
    for (const Recording::Object &object : recording().objects())
        if (vantrel::feedsim::day_of(object.minute) == day)
            bytes += double(object.text.size());
    return bytes;
}

// Arg 0: today's design before the short file, the three-day file every poll
// (validators and gzip); 1: the three-day file first, then the six-hour
// file. Every 10 s poll asks (a server without Cache-Control: the CDN's
// savings come on top). Bytes of both directions at a relay, headers included;
// the first poll once, the other polls scaled from the replayed minutes to a day.
void BM_FeedBytesADay(benchmark::State &state)
{
    const bool short_file = state.range(0) == 1;
    std::atomic<std::int64_t> minute = replay_start();
    FeedServer server(
        three_day_bodies(), [&minute] { return minute.load(); }, STATIC_FILE);
    server.serve_recent(six_hour_bodies());
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    vantrel::measure::LinkProxy relay(server.port(), {});
    if (!relay.start()) {
        state.SkipWithError("no relay");
        return;
    }
    const vantrel::FluxFeedUrls urls{url_at(relay.port(), vantrel::FLUX_FEED_PATH),
                                     short_file ? url_at(relay.port(), vantrel::RECENT_FLUX_FEED_PATH)
                                                : QString()};
    double first_poll = 0.0;
    double later_polls = 0.0;
    int outages = 0;
    for (auto _ : state) {
        vantrel::FluxFeedClient client(urls);
        relay.reset_counts();
        for (int poll = 0; poll < REPLAYED_MINUTES * POLLS_PER_MINUTE; ++poll) {
            state.PauseTiming();
            minute = replay_start() + poll / POLLS_PER_MINUTE;
            server.prepare(minute);
            state.ResumeTiming();
            outages += client.fetch()->reading.outage ? 1 : 0;
            if (poll == 0) {
                first_poll = double(relay.bytes_down() + relay.bytes_up());
                relay.reset_counts();
            }
        }
        later_polls = double(relay.bytes_down() + relay.bytes_up());
    }
    const int later_count = REPLAYED_MINUTES * POLLS_PER_MINUTE - 1;
    state.counters["mb_a_day"] = (first_poll + later_polls / later_count * (POLLS_PER_DAY - 1)) / MB;
    state.counters["first_poll_kb"] = first_poll / 1e3;
    state.counters["later_poll_kb"] = later_polls / later_count / 1e3;
    state.counters["new_records_mb_a_day"] = new_records_bytes_a_day() / MB;
    state.counters["three_day_requests"] = server.requests();
    state.counters["six_hour_requests"] = server.recent_requests();
    state.counters["outages"] = outages;
}
BENCHMARK(BM_FeedBytesADay)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

class SilentPlayer final : public vantrel::SoundPlayer
{
public:
    void play(vantrel::AlertSound) override {}
};

// The value `fraction` of the way up the sorted values (0.5: the median).
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const double at = fraction * double(values.size() - 1);
    const auto below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// The monitor window behind the loopback CDN, its polls at the scaled
// interval, for `data_minutes` copies after its first reading: the requests
// the CDN counted per copy, and per copy the monitor was sent (it is the
// edge's only client) the time from the edge having it to the stages of the
// poll that fetched it having run.
struct CdnRun
{
    double requests_per_copy = 0.0;
    std::vector<double> delays_ms;
    int copies = 0;
};

std::optional<CdnRun> run_behind_cdn(bool send_lifetime, int data_minutes)
{
    ensure_bench_application();
    // The origin's file moves on to the next minute before each copy is fetched.
    std::atomic<CdnServer *> edge = nullptr;
    const auto minute = [&edge] {
        const CdnServer *cdn = edge.load();
        return replay_start() + (cdn ? cdn->copies() : 0);
    };
    FeedServer origin(three_day_bodies(), minute, STATIC_FILE);
    origin.serve_recent(six_hour_bodies());
    if (!origin.start())
        return std::nullopt;
    CdnServer cdn(origin.port(), {vantrel::FLUX_FEED_PATH, vantrel::RECENT_FLUX_FEED_PATH}, SCALED_MAX_AGE,
                  send_lifetime);
    edge = &cdn;
    if (!cdn.start())
        return std::nullopt;

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    vantrel::Settings settings;
    settings.set_host(vantrel::Host::SwpcData, cdn.host_url());
    SilentPlayer silent;
    vantrel::AppContext context{vantrel::DataPaths::in_folder(home.path()), settings};
    context.sound_player = &silent;
    vantrel::FlareApp app(std::move(context));
    poll_timer(app)->start(int(SCALED_POLL_INTERVAL.count()));

    CdnRun run;
    int shown_copy = -1;
    int requests_from = -1;
    int copies_from = 0;
    QEventLoop loop;
    QObject::connect(&app, &vantrel::FlareApp::poll_finished, &loop, [&] {
        const std::optional<CdnServer::Served> served = cdn.newest_served();
        if (!served || served->copy == shown_copy)
            return;
        shown_copy = served->copy;
        if (requests_from < 0) { // the first reading: from here on, every copy counts
            requests_from = cdn.requests();
            copies_from = cdn.copies();
            return;
        }
        run.delays_ms.push_back(
            std::chrono::duration<double, std::milli>(CdnServer::Clock::now() - served->born).count());
        if (cdn.copies() - copies_from >= data_minutes)
            loop.quit();
    });
    QTimer::singleShot(std::chrono::seconds(data_minutes * SCALED_MAX_AGE * 2 + std::chrono::seconds(10)),
                       &loop, [&loop] { loop.exit(1); });
    const bool finished = loop.exec() == 0;
    run.copies = cdn.copies() - copies_from;
    run.requests_per_copy = double(cdn.requests() - requests_from) / std::max(run.copies, 1);
    app.quit_app();
    cdn.stop();
    if (!finished)
        return std::nullopt;
    return run;
}

// Arg 1: the CDN sends Cache-Control and Age, as SWPC's does, and the
// monitor asks once just after each copy expires; 0: the same CDN without
// them, every poll asks (as every poll did before). Each copy holds a new
// data minute. Real time, 30 times faster than the CDN's 60 s copies.
void BM_PollsBehindCdn(benchmark::State &state)
{
    const bool send_lifetime = state.range(0) == 1;
    std::optional<CdnRun> run;
    for (auto _ : state)
        run = run_behind_cdn(send_lifetime, send_lifetime ? 30 : 10);
    if (!run) {
        state.SkipWithError("the monitor did not see the copies in time");
        return;
    }
    state.counters["requests_per_data_minute"] = run->requests_per_copy;
    state.counters["data_minutes"] = run->copies;
    const double measured = percentile(run->delays_ms, 0.5);
    state.counters["measured_median_delay_ms"] = measured;
    state.counters["measured_p90_delay_ms"] = percentile(run->delays_ms, 0.9);
    state.counters["measured_max_delay_ms"] = percentile(run->delays_ms, 1.0);
    // After an expiry the delay is the margin, the jitter and the fraction
    // of a second that Age (whole seconds) leaves out, none of which scale;
    // blind polls wait a share of the interval, which does.
    state.counters["median_delay_s"] = measured / 1e3 * (send_lifetime ? 1 : CDN_SCALE);
}
BENCHMARK(BM_PollsBehindCdn)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

// An https server on 127.0.0.1 answering the feed's path with a small body
// and a 304 to its ETag, with the certificate the tests use.
class TlsFeed final
{
public:
    // `kept_requests`: how many requests a connection carries before the
    // server closes it.
    explicit TlsFeed(std::size_t kept_requests)
        : m_server(QFile::encodeName(QStringLiteral(VANTREL_SOURCE_DIR "/tests/data/tls/loopback-cert.pem"))
                       .constData(),
                   QFile::encodeName(QStringLiteral(VANTREL_SOURCE_DIR "/tests/data/tls/loopback-key.pem"))
                       .constData())
    {
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_max_count(kept_requests);
        m_server.Get(vantrel::FLUX_FEED_PATH,
                     [](const httplib::Request &request, httplib::Response &response) {
                         response.set_header("ETag", "\"same\"");
                         if (request.get_header_value("If-None-Match") == "\"same\"")
                             response.status = 304;
                         else
                             response.set_content("[]", "application/json");
                     });
        if (!m_server.is_valid())
            return;
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port > 0)
            m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsFeed()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    TlsFeed(const TlsFeed &) = delete;
    TlsFeed &operator=(const TlsFeed &) = delete;

    int port() const { return m_port; }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// The system's CA bundle with the loopback certificate added: what a
// request over TLS parses, at the size it has on this machine.
std::unique_ptr<QTemporaryFile> system_sized_bundle()
{
    auto bundle = std::make_unique<QTemporaryFile>();
    if (!bundle->open())
        return nullptr;
    for (const char *path :
         {"/etc/ssl/certs/ca-certificates.crt", VANTREL_SOURCE_DIR "/tests/data/tls/loopback-cert.pem"}) {
        QFile part(QString::fromUtf8(path));
        if (part.open(QIODevice::ReadOnly))
            bundle->write(part.readAll() + '\n');
    }
    bundle->flush();
    return bundle;
}

// Client CPU (of the benchmark's thread) per 304 over https. Arg 0: handles
// made for the one request and closed after it (the bundle read and a whole
// handshake each time, as every poll did before); 1: the feed client's kept
// session on a connection the server keeps, as a CDN's edge keeps a
// client's for many requests (the HTTP library's own default closes it after
// five); 2: the kept session against a server that closes every connection
// after its answer (an edge whose idle time-out is shorter than the poll
// interval): a new connection and handshake each time, the parsed CA
// bundle kept.
void BM_NotModifiedOverTls(benchmark::State &state)
{
    constexpr std::size_t KEPT_REQUESTS = 100000;
    const bool kept = state.range(0) >= 1;
    TlsFeed feed(state.range(0) == 2 ? 1 : KEPT_REQUESTS);
    const std::unique_ptr<QTemporaryFile> bundle = system_sized_bundle();
    if (feed.port() <= 0 || !bundle) {
        state.SkipWithError("no loopback TLS server");
        return;
    }
    vantrel::HttpRequest request;
    request.url =
        QStringLiteral("https://127.0.0.1:%1").arg(feed.port()) + QLatin1StringView(vantrel::FLUX_FEED_PATH);
    request.ca_file = bundle->fileName();
    request.if_none_match = "\"same\"";
    vantrel::HttpSession session;
    session.get(request); // the handshake of the kept connection, before the clock
    int unexpected = 0;
    for (auto _ : state) {
        const vantrel::HttpResponse response = kept ? session.get(request) : vantrel::http_get(request);
        unexpected += response.status == 304 ? 0 : 1;
    }
    if (unexpected > 0)
        state.SkipWithError("an answer was not a 304");
    state.counters["ca_bundle_kb"] = double(bundle->size()) / 1e3;
}
BENCHMARK(BM_NotModifiedOverTls)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
