#pragma once

#include "core/poll/feedretry.h"
#include "core/settings/settings.h"
#include "core/spaceweather/spaceweather.h"
#include "core/tuning.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace vantrel {

class BackgroundFetch;
struct FeedFailure;

// How often each space-weather file is fetched.
struct SpaceWeatherPace
{
    std::chrono::milliseconds protons = PROTONS_REFRESH;
    std::chrono::milliseconds kp = KP_REFRESH;
    std::chrono::milliseconds kp_minute = KP_MINUTE_REFRESH;
    std::chrono::milliseconds scales = SCALES_REFRESH;
    std::chrono::milliseconds alerts = ALERTS_REFRESH;

    // Each refresh divided by the data's speed (a replay's minutes per
    // real minute), so a drill sees its protons, scales and alerts move.
    static SpaceWeatherPace at_speed(double speed);
};

// SWPC's space-weather files, each fetched off the GUI thread at its own
// pace from `start` until `stop` (live: the proton flux every PROTONS_REFRESH,
// the 1-minute Kp every KP_MINUTE_REFRESH, the 3-hour Kp, the scales and the
// alerts every KP_REFRESH, SCALES_REFRESH and ALERTS_REFRESH). A 304 keeps
// the value; after a failure the feed tries again sooner (FeedRetry), the
// last value stays, and the failure is told.
class SpaceWeatherSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpaceWeatherSource)

public:
    enum class Feed { Protons, Kp, KpMinute, Scales, Alerts };
    Q_ENUM(Feed)
    static constexpr int FEED_COUNT = 5;

    struct Urls
    {
        QString protons_primary;
        QString protons_secondary;
        QString kp;
        QString kp_minute;
        QString scales;
        QString alerts;

        static Urls from(const Settings &settings);
    };

    explicit SpaceWeatherSource(Urls urls, QObject *parent = nullptr, FeedClock clock = FeedClock::system(),
                                SpaceWeatherPace pace = {});
    ~SpaceWeatherSource() override;

    // Fetches every feed at once, then each at its pace.
    void start();
    // Abandons the fetches in flight and fetches no more (the quit sequence).
    void stop();

    // The last good values; null before the first.
    std::shared_ptr<const ProtonSeries> protons() const { return m_protons; }
    std::shared_ptr<const KpSeries> kp() const { return m_kp; }
    std::shared_ptr<const KpMinuteSeries> kp_minute() const { return m_kp_minute; }
    std::shared_ptr<const NoaaScales> scales() const { return m_scales; }
    std::shared_ptr<const SpaceAlerts> alerts() const { return m_alerts; }

    bool is_fetching(Feed feed) const;
    // Runs until the feed's next fetch is due.
    const QTimer *fetch_timer(Feed feed) const;
    // The feed's failures since its last good answer.
    int failures(Feed feed) const;

Q_SIGNALS:
    // A feed's value changed (a 304 changes nothing).
    void changed(vantrel::SpaceWeatherSource::Feed feed);
    // A fetch failed: "SWPC proton flux: server answered 404 at 12:03 UTC, retrying at 12:04".
    void fetch_failed(vantrel::SpaceWeatherSource::Feed feed, const QString &text);
    // A feed answered again after failing.
    void recovered(vantrel::SpaceWeatherSource::Feed feed);

private:
    struct Slot;

    Slot &slot(Feed feed) { return *m_slots[std::size_t(feed)]; }
    const Slot &slot(Feed feed) const { return *m_slots[std::size_t(feed)]; }
    void fetch(Feed feed);
    void answered(Feed feed, bool ok, bool fresh, const FeedFailure &failure);
    void arm(Feed feed);

    template <typename Value, typename Client>
    void define(Feed feed, const char16_t *name, std::chrono::milliseconds refresh,
                std::shared_ptr<Client> client, std::shared_ptr<const Value> &kept);

    FeedClock m_clock;
    std::array<std::unique_ptr<Slot>, FEED_COUNT> m_slots;
    std::shared_ptr<const ProtonSeries> m_protons;
    std::shared_ptr<const KpSeries> m_kp;
    std::shared_ptr<const KpMinuteSeries> m_kp_minute;
    std::shared_ptr<const NoaaScales> m_scales;
    std::shared_ptr<const SpaceAlerts> m_alerts;
    bool m_stopped = true;
};

} // namespace vantrel
