// Bytes on the wire with both satellites' feeds: a normal hour (the secondary
// never asked for) and a 72-minute eclipse of the primary with its return.

#include "measures.h"

#include "linkproxy.h"

#include "core/poll/satellitefailover.h"
#include "feeds/satellitefeeds.h"
#include "tools/feedsim/satellitepair.h"

#include <QFile>

#include <atomic>

namespace vantrel::measure {

namespace {

constexpr double MB = 1e6;
// The normal hour polled is the replayed hour of the wire measurement (noon
// to one), so its figure compares with that one. The eclipse: 72 minutes from
// two hours later on every recorded day, the longest an equinox eclipse
// lasts; the window polled runs on through the return to the primary (5
// usable minutes) and a few minutes more.
constexpr int ECLIPSE_AFTER_NORMAL_HOUR = 120;
constexpr int ECLIPSE_START_OF_DAY = 12 * 60 + ECLIPSE_AFTER_NORMAL_HOUR;
constexpr double MINUTES_PER_HOUR = 60.0;
constexpr int ECLIPSE_MINUTES = 72;
constexpr int WINDOW_MINUTES = ECLIPSE_MINUTES + 8;

feedsim::Recording recording_of(const QByteArray &json)
{
    QString error;
    auto recording = feedsim::Recording::from_json(json, error);
    if (!recording)
        qFatal("the recording does not load: %s", qPrintable(error));
    return *recording;
}

struct Counted
{
    double bytes = 0.0;
    int secondary_requests = 0;
    int secondary_polls = 0; // polls that read the secondary
    int outages = 0;
};

// Polls `polls` times from `start`, 10 s apart, through a counting relay to a
// feed server of `primary` with `secondary` served beside it.
Counted poll_both(const RepeatedDay &primary, const RepeatedDay &secondary, std::int64_t start, int polls)
{
    std::atomic<std::int64_t> minute = start;
    FeedServer server(bodies_of(primary), [&minute] { return minute.load(); }, STATIC_FILE);
    server.serve_secondary(bodies_of(secondary));
    if (!server.start())
        qFatal("the feed server does not start");
    LinkProxy proxy(server.port(), {});
    if (!proxy.start())
        qFatal("the relay does not start");
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    SatelliteFeeds feeds(FluxFeedUrls{host + QLatin1StringView(FLUX_FEED_PATH)},
                         FluxFeedUrls{host + QLatin1StringView(SECONDARY_FLUX_FEED_PATH)});
    SatelliteFailover failover;
    SatelliteFailover::Instant now{};
    Counted counted;
    for (int poll = 0; poll < polls; ++poll, now += std::chrono::seconds(POLL_INTERVAL_SEC)) {
        minute = start + poll * POLL_INTERVAL_SEC / 60;
        server.prepare(minute);
        const SatelliteFetches fetches = feeds.fetch(failover, now);
        const SatelliteChoice choice = failover.choose(fetches.primary, fetches.secondary, now);
        counted.outages += choice.fetch ? 0 : 1;
        counted.secondary_polls += choice.role == FeedRole::secondary ? 1 : 0;
    }
    counted.bytes = double(proxy.bytes_down() + proxy.bytes_up());
    counted.secondary_requests = server.secondary_requests();
    return counted;
}

} // namespace

int measure_eclipse_wire(const QString &recording_path)
{
    QFile file(recording_path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray json = file.readAll();
    const feedsim::Recording plain = recording_of(json);
    const std::int64_t first_day = feedsim::day_of(plain.first_minute()) * feedsim::MINUTES_PER_DAY;
    const RepeatedDay normal_primary(plain);
    const RepeatedDay eclipsed_primary(recording_of(feedsim::eclipsed_recording(
        json, first_day + ECLIPSE_START_OF_DAY, first_day + ECLIPSE_START_OF_DAY + ECLIPSE_MINUTES - 1)));
    const RepeatedDay secondary(recording_of(feedsim::secondary_recording(json)));

    // A normal day: the same hour as the wire measurement, the secondary served.
    const std::int64_t normal_start = replayed_hour_start(normal_primary);
    const Counted normal = poll_both(normal_primary, secondary, normal_start, POLLS_PER_HOUR);
    // A day of the eclipse season: its three days of feed hold three eclipses.
    const int window_polls = WINDOW_MINUTES * 60 / POLL_INTERVAL_SEC;
    const Counted eclipse =
        poll_both(eclipsed_primary, secondary, normal_start + ECLIPSE_AFTER_NORMAL_HOUR, window_polls);
    const Counted eclipse_hour = poll_both(eclipsed_primary, secondary, normal_start, POLLS_PER_HOUR);

    const double window_hours = WINDOW_MINUTES / MINUTES_PER_HOUR;
    report("wire_two_satellites_normal_per_day", normal.bytes * 24 / MB, "MB",
           QStringLiteral("the wire measurement's hour with the secondary served too: %1 requests of it, %2 outages")
               .arg(normal.secondary_requests).arg(normal.outages));
    report("wire_eclipse_window", eclipse.bytes / MB, "MB",
           QStringLiteral("%1 polls over %2 minutes: a %3-minute eclipse of the primary and the return after 5 usable "
                          "minutes; %4 polls read the secondary, %5 requests of it, %6 outages")
               .arg(window_polls).arg(WINDOW_MINUTES).arg(ECLIPSE_MINUTES).arg(eclipse.secondary_polls)
               .arg(eclipse.secondary_requests).arg(eclipse.outages));
    report("wire_eclipse_day", (eclipse_hour.bytes * (24 - window_hours) + eclipse.bytes) / MB, "MB",
           QStringLiteral("the rest of the day at the rate of an hour outside the eclipse (%1 MB a day)")
               .arg(eclipse_hour.bytes * 24 / MB, 0, 'f', 1));
    return normal.secondary_requests > 0 || eclipse.outages > 0 ? 1 : 0;
}

} // namespace vantrel::measure
