// What the automation adds to a poll on the GUI thread: the events and the
// reading it hands over (the command runner and the MQTT client each take a
// queued call), and what the MQTT client's thread then decides per poll.

#include "bench/benchapplication.h"
#include "core/automation/commandrunner.h"
#include "core/automation/mqttlink.h"
#include "core/automation/mqttmessages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace std::chrono_literals;

vantrel::AutomationEvent peak_event()
{
    vantrel::AutomationEvent event;
    event.kind = vantrel::AutomationEventKind::peak;
    event.flare_class = QStringLiteral("X2.3");
    event.flux = 2.3e-04;
    event.level_flux = 2.3e-04;
    event.phase = QStringLiteral("peak");
    event.time_utc = QStringLiteral("2026-01-01T01:14:00Z");
    event.satellite = QStringLiteral("GOES-16");
    event.radio_level = 3;
    return event;
}

vantrel::AutomationReading reading(int step)
{
    return {step % 2 ? QStringLiteral("X2.3") : QStringLiteral("X2.2"),
            2.3e-04,
            QStringLiteral("peak"),
            QStringLiteral("2026-01-01T01:14:00Z"),
            QStringLiteral("GOES-16"),
            3,
            QString()};
}

// The GUI thread's part of a poll with one event: a queued call to each.
void BM_AutomationHandOff(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::CommandRunner runner;
    vantrel::MqttLink link;
    const vantrel::AutomationEvent event = peak_event();
    int step = 0;
    for (auto _ : state) {
        link.publish_reading(reading(++step), std::chrono::seconds(step));
        link.publish_event(event);
        runner.post(event);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_AutomationHandOff)->Unit(benchmark::kMicrosecond);

// The MQTT thread's decision per poll: the state kept, what changed, an event's JSON.
void BM_MqttMessagesPerPoll(benchmark::State &state)
{
    vantrel::MqttMessages messages(QStringLiteral("vantrel"));
    messages.on_connected();
    const vantrel::AutomationEvent event = peak_event();
    int step = 0;
    for (auto _ : state) {
        messages.update(reading(++step), std::chrono::seconds(step));
        benchmark::DoNotOptimize(messages.take_changes());
        benchmark::DoNotOptimize(messages.event_message(event));
    }
}
BENCHMARK(BM_MqttMessagesPerPoll)->Unit(benchmark::kMicrosecond);

} // namespace
