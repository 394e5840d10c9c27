// The poll cycle without the network, on a three-day feed body: its stages
// alone (the display-free poll cycle), and the whole monitor window's poll with
// the flux graph window shown, repaint of both windows included. Each also on
// the fetch a 304 gives, which skips the parse.

#include "bench/benchapplication.h"
#include "app/flareapp.h"
#include "bench/threedaybody.h"
#include "core/poll/pollcycle.h"
#include "core/flare/soundplayer.h"
#include "feeds/fluxfeed.h"
#include "tests/support/monitorparts.h"
#include "ui/graph/fluxgraphwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
namespace {

class SilentPlayer final : public vantrel::SoundPlayer
{
public:
    void play(vantrel::AlertSound) override {}
};

// A monitor window in a temporary home whose feed host answers nothing: its
// first poll is an outage, and the benchmark hands it the parsed body.
class OfflineMonitor final
{
public:
    OfflineMonitor()
    {
        ensure_bench_application();
        qputenv("HOME", m_home.path().toLocal8Bit());
        vantrel::Settings settings;
        settings.set_host(vantrel::Host::SwpcData, QStringLiteral("http://127.0.0.1:9"));
        vantrel::AppContext context{vantrel::DataPaths::in_folder(m_home.path()), settings};
        context.sound_player = &m_silent;
        m_app = std::make_unique<vantrel::FlareApp>(std::move(context));
        poll_timer(m_app)->stop();
        m_app->show();
        // The other windows are made just after the monitor's first paint.
        const QDeadlineTimer deadline(5000);
        while (!graph_window() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!graph_window())
            qFatal("the monitor made no graph window");
        graph_window()->show();
        QCoreApplication::processEvents();
    }
    OfflineMonitor(const OfflineMonitor &) = delete;
    OfflineMonitor &operator=(const OfflineMonitor &) = delete;

    // The stages, then the repaint the event loop would do next.
    void poll(const std::shared_ptr<const vantrel::FluxFetch> &fetch)
    {
        m_app->run_poll_stages(vantrel::SatelliteChoice{fetch});
        m_app->repaint();
        graph_window()->repaint();
    }

private:
    QTemporaryDir m_home;
    SilentPlayer m_silent;
    std::unique_ptr<vantrel::FlareApp> m_app;
};

void BM_PollStagesNewBody(benchmark::State &state)
{
    const QByteArray body = three_day_body();
    vantrel::PollCycle cycle;
    for (auto _ : state)
        benchmark::DoNotOptimize(cycle.run(std::make_shared<const vantrel::FluxFetch>(vantrel::parse_flux_feed(body))));
}
BENCHMARK(BM_PollStagesNewBody)->Unit(benchmark::kMillisecond);

void BM_PollStagesNotModified(benchmark::State &state)
{
    const auto kept = std::make_shared<const vantrel::FluxFetch>(vantrel::parse_flux_feed(three_day_body()));
    vantrel::PollCycle cycle;
    for (auto _ : state)
        benchmark::DoNotOptimize(cycle.run(kept));
}
BENCHMARK(BM_PollStagesNotModified)->Unit(benchmark::kMillisecond);

void BM_PollCycleNewBody(benchmark::State &state)
{
    const QByteArray body = three_day_body();
    OfflineMonitor monitor;
    for (auto _ : state)
        monitor.poll(std::make_shared<const vantrel::FluxFetch>(vantrel::parse_flux_feed(body)));
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_PollCycleNewBody)->Unit(benchmark::kMillisecond);

void BM_PollCycleNotModified(benchmark::State &state)
{
    const auto kept = std::make_shared<const vantrel::FluxFetch>(vantrel::parse_flux_feed(three_day_body()));
    OfflineMonitor monitor;
    for (auto _ : state)
        monitor.poll(kept);
}
BENCHMARK(BM_PollCycleNotModified)->Unit(benchmark::kMillisecond);

} // namespace
