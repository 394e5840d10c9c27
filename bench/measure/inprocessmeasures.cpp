#include "measures.h"

#include "linkproxy.h"

#include "app/flareapp.h"
#include "core/flare/soundplayer.h"
#include "feeds/fluxfeedclient.h"
#include "feeds/httpclient.h"
#include "tests/support/monitorparts.h"
#include "tools/feedsim/silentserver.h"
#include "ui/alert/xclassalertwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace vantrel::measure {

namespace {

constexpr double MB = 1e6;
// The link of the freeze measurement.
constexpr LinkShape SLOW_LINK{10e6, std::chrono::milliseconds(40)};
// How long the event loop is watched at rest, per case.
constexpr int REST_MS = 15000;
constexpr int SETTLE_MS = 2000;
// The X-class alert window's pulse period.
constexpr int ALERT_PULSE_MS = 600;
// What a poll's repaints are given after its stages ran.
constexpr int REPAINT_MS = 30;
// How long the program is watched against a server that never answers.
constexpr int SILENT_WATCH_MS = 60000;

class SilentPlayer final : public SoundPlayer
{
public:
    void play(AlertSound) override {}
};

// Watches the GUI thread from inside its event loop: a 1 ms timer whose ticks
// come late by as long as the thread was busy with anything else (a fetch, a
// poll's stages, a repaint).
class LoopProbe final
{
public:
    LoopProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_clock.start();
        reset();
        m_timer.start(PROBE_MS);
    }
    // The longest stretch since reset() in which the event loop turned not once.
    double longest_busy_ms() const { return m_longest_ms; }
    void reset()
    {
        m_longest_ms = 0.0;
        m_last_ns = m_clock.nsecsElapsed();
    }

private:
    static constexpr int PROBE_MS = 1;

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest_ms = std::max(m_longest_ms, double(now - m_last_ns) / 1e6 - PROBE_MS);
        m_last_ns = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last_ns = 0;
    double m_longest_ms = 0.0;
};

// Runs the event loop until `app`'s poll has run its stages, then a moment
// more for the repaints it asked for.
bool finish_poll(const FlareApp &app)
{
    QEventLoop loop;
    QObject::connect(&app, &FlareApp::poll_finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
    if (app.poll_in_flight() && loop.exec() != 0)
        return false;
    QTimer::singleShot(REPAINT_MS, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

QString feed_url(int port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1StringView(FLUX_FEED_PATH);
}

// Polls the replayed hour once with `fetch`; returns the outage polls.
template <typename Fetch>
int poll_hour(const RepeatedDay &day, FeedServer &server, std::atomic<std::int64_t> &minute, Fetch fetch)
{
    int outages = 0;
    for (int poll = 0; poll < POLLS_PER_HOUR; ++poll) {
        minute = minute_of_poll(day, poll);
        server.prepare(minute);
        outages += fetch() ? 0 : 1;
    }
    return outages;
}

// CPU time of the calling thread, from the scheduler's own count (nanoseconds,
// where getrusage only samples at the clock tick).
double thread_cpu_ms()
{
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0.0;
    return schedstat.readAll().split(' ').first().toDouble() / 1e6;
}

void run_event_loop(int ms)
{
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// CPU the GUI thread spends over REST_MS of an event loop left alone, per
// minute, after a moment to settle what construction left queued.
double cpu_ms_per_minute_at_rest()
{
    run_event_loop(SETTLE_MS);
    const double before = thread_cpu_ms();
    run_event_loop(REST_MS);
    return (thread_cpu_ms() - before) * 60000.0 / REST_MS;
}

} // namespace

void report(const char *name, double value, const char *unit, const QString &note)
{
    const QString line = QStringLiteral("figure\t%1\t%2\t%3\t%4\n")
                             .arg(QLatin1StringView(name), QString::number(value, 'g', 6), QString::fromUtf8(unit), note);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

FeedServer::Bodies bodies_of(const RepeatedDay &day)
{
    return [&day](std::int64_t minute) { return day.body_at(minute); };
}

FeedServer::Bodies recent_bodies_of(const RepeatedDay &day)
{
    return [&day](std::int64_t minute) { return day.body_at(minute, feedsim::RECENT_SPAN_MINUTES); };
}

std::int64_t replayed_hour_start(const RepeatedDay &day)
{
    return day.first_full_minute() + 1 + 12 * 60;
}

std::int64_t minute_of_poll(const RepeatedDay &day, int index)
{
    return replayed_hour_start(day) + index * POLL_INTERVAL_SEC / 60;
}

int measure_wire(const RepeatedDay &day)
{
    std::atomic<std::int64_t> minute = replayed_hour_start(day);
    FeedServer server(bodies_of(day), [&minute] { return minute.load(); }, STATIC_FILE);
    if (!server.start())
        return 1;
    LinkProxy proxy(server.port(), {});
    if (!proxy.start())
        return 1;
    const QString url = feed_url(proxy.port());

    FluxFeedClient client(url);
    const int outages = poll_hour(day, server, minute, [&] { return !client.fetch()->reading.outage; });
    const double conditional_hour = double(proxy.bytes_down() + proxy.bytes_up());
    const int not_modified = server.not_modified();

    proxy.reset_counts();
    const int naive_outages = poll_hour(day, server, minute, [&] { return !fetch_flux_series(url).reading.outage; });
    const double naive_gzip_hour = double(proxy.bytes_down() + proxy.bytes_up());

    const double plain_body = double(server.last_plain_size());
    report("wire_conditional_per_day", conditional_hour * 24 / MB, "MB",
           QStringLiteral("%1 polls in the replayed hour, %2 answered 304, %3 outages; both directions, headers included")
               .arg(POLLS_PER_HOUR).arg(not_modified).arg(outages));
    report("wire_naive_gzip_per_day", naive_gzip_hour * 24 / MB, "MB",
           QStringLiteral("every poll fetches the whole gzipped body (%1 outages)").arg(naive_outages));
    report("wire_naive_plain_per_day", plain_body * POLLS_PER_DAY / MB, "MB",
           QStringLiteral("body size x %1 polls, no gzip, no validators").arg(POLLS_PER_DAY));
    report("feed_body_plain", plain_body / 1e3, "KB", {});
    report("feed_body_gzip", double(server.last_sent_size()) / 1e3, "KB", {});
    return outages + naive_outages > 0 ? 1 : 0;
}

int measure_freeze(const RepeatedDay &day)
{
    std::atomic<std::int64_t> minute = replayed_hour_start(day) - 1;
    FeedServer server(bodies_of(day), [&minute] { return minute.load(); }, STATIC_FILE);
    if (!server.start())
        return 1;
    server.prepare(minute);
    LinkProxy proxy(server.port(), SLOW_LINK);
    if (!proxy.start())
        return 1;

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    Settings settings;
    settings.set_host(Host::SwpcData, QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()));
    SilentPlayer silent;
    AppContext context{DataPaths::in_folder(home.path()), settings};
    context.sound_player = &silent;
    FlareApp app(std::move(context));
    poll_timer(app)->stop(); // the replayed hour drives the polls
    app.show();

    // The constructor's first poll, then the replayed hour poll by poll.
    if (!finish_poll(app))
        return 1;
    LoopProbe probe;
    std::vector<double> all, changed, unchanged;
    for (int poll = 0; poll < POLLS_PER_HOUR; ++poll) {
        minute = minute_of_poll(day, poll);
        server.prepare(minute);
        QCoreApplication::processEvents();
        const int before = server.not_modified();
        probe.reset();
        app.update_flare();
        if (!finish_poll(app))
            return 1;
        const double ms = probe.longest_busy_ms();
        all.push_back(ms);
        (server.not_modified() > before ? unchanged : changed).push_back(ms);
    }
    const QString counts = QStringLiteral("%1 polls: %2 new bodies, %3 answered 304").arg(all.size()).arg(changed.size()).arg(unchanged.size());
    report("freeze_median", percentile(all, 0.5), "ms", counts);
    report("freeze_p90", percentile(all, 0.9), "ms", {});
    report("freeze_max", percentile(all, 1.0), "ms", {});
    report("freeze_new_body_median", percentile(changed, 0.5), "ms", QStringLiteral("polls that fetched a new body"));
    report("freeze_not_modified_median", percentile(unchanged, 0.5), "ms", QStringLiteral("polls answered 304"));

    // The same link without validators: every poll fetches the gzipped body.
    std::vector<double> naive;
    const QString url = feed_url(proxy.port());
    for (int poll = 0; poll < 12; ++poll) {
        QElapsedTimer held;
        held.start();
        const FluxFetch fetch = fetch_flux_series(url);
        naive.push_back(double(held.nsecsElapsed()) / 1e6);
    }
    report("freeze_naive_gzip_fetch_median", percentile(naive, 0.5), "ms", QStringLiteral("fetch and parse only, 12 polls"));
    return 0;
}

int measure_silent()
{
    feedsim::SilentServer server;
    if (!server.is_listening())
        return 1;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    Settings settings;
    settings.set_host(Host::SwpcData, server.base_url());
    LoopProbe probe;
    SilentPlayer silent;
    AppContext context{DataPaths::in_folder(home.path()), settings};
    context.sound_player = &silent;
    FlareApp app(std::move(context));
    app.show();
    run_event_loop(SILENT_WATCH_MS);
    report("silent_server_longest_busy", probe.longest_busy_ms(), "ms",
           QStringLiteral("longest the GUI thread went without turning its event loop over %1 s of 10 s polls "
                          "against a server that accepts and never answers (%2 connections), construction included")
               .arg(SILENT_WATCH_MS / 1000)
               .arg(server.connections()));
    app.quit_app();
    return 0;
}

int measure_pulse()
{
    const double idle = cpu_ms_per_minute_at_rest();
    report("event_loop_rest_cpu", idle, "ms/min", QStringLiteral("no window"));
    {
        // What the wake-ups alone cost: a bare timer at the pulse's period.
        QTimer bare;
        QObject::connect(&bare, &QTimer::timeout, &bare, [] {});
        bare.start(ALERT_PULSE_MS);
        report("bare_600ms_timer_cpu", cpu_ms_per_minute_at_rest() - idle, "ms/min",
               QStringLiteral("an empty slot on a 600 ms timer, beyond the bare loop"));
    }
    {
        XClassAlertWindow hidden;
        hidden.hide();
        const double with_hidden = cpu_ms_per_minute_at_rest();
        report("alert_hidden_pulse_cpu", with_hidden - idle, "ms/min",
               QStringLiteral("hidden X-class alert window, 600 ms pulse, beyond the bare loop (%1 ms/min in all)")
                   .arg(with_hidden, 0, 'f', 2));
        hidden.show_alert(FlareClass::parse(u"X2.1"), 2.1e-04, FlarePhase::peak,
                          QStringLiteral("2026-08-12T08:55:00Z"));
        const double with_shown = cpu_ms_per_minute_at_rest();
        report("alert_shown_pulse_cpu", with_shown - idle, "ms/min",
               QStringLiteral("shown X-class alert window pulsing (offscreen), beyond the bare loop"));
    }
    return 0;
}

} // namespace vantrel::measure
