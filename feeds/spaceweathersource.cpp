/*
 * Keeps five feeds running side by side, each with a slot holding its job, its retry state and a
 * one-shot timer. A feed goes round from fetch to its job, on to answered, which stores the
 * outcome and arms the timer, whose timeout calls fetch again. Nothing runs until start, because
 * the source begins stopped. Values are replaced as whole shared pointers to const data, so a
 * reader holding an older one is not disturbed.
 */
#include "feeds/spaceweathersource.h"

#include "core/poll/feedfailure.h"
#include "core/tuning.h"
#include "feeds/backgroundfetch.h"
#include "feeds/spaceweatherclients.h"
#include "feeds/spaceweatherfeed.h"

#include <QTimer>

#include <algorithm>

namespace vantrel {

struct SpaceWeatherSource::Slot
{
    QString name;
    FeedRetry retry;
    // Owned by the source as its QObject parent, as the timer is; the slot only points to them.
    BackgroundFetch *fetch = nullptr;
    QTimer *timer = nullptr;
    // Starts the feed's job on `fetch`; its answer comes back through `answered`.
    std::function<void()> start;
};

SpaceWeatherSource::Urls SpaceWeatherSource::Urls::from(const Settings &settings)
{
    // Filled by position, so the order must match the members of Urls.
    return {protons_primary_url(settings),
            protons_secondary_url(settings),
            kp_url(settings),
            kp_minute_url(settings),
            scales_url(settings),
            alerts_url(settings)};
}

SpaceWeatherPace SpaceWeatherPace::at_speed(double speed)
{
    const auto sped_up = [speed](std::chrono::milliseconds refresh) {
        // A refresh of 60000 ms at speed 60 becomes 1000 ms; fractions of a millisecond are cut
        // off.
        return std::chrono::milliseconds(std::chrono::milliseconds::rep(double(refresh.count()) / speed));
    };
    const SpaceWeatherPace live;
    // Written as a negation so that NaN, as well as zero and negative speeds, gives the live pace
    // and never reaches the division.
    if (!(speed > 1.0))
        return live;
    return {sped_up(live.protons), sped_up(live.kp), sped_up(live.kp_minute), sped_up(live.scales),
            sped_up(live.alerts)};
}

// Every Feed must be defined here, since `slot` dereferences its entry unchecked.
SpaceWeatherSource::SpaceWeatherSource(Urls urls, QObject *parent, FeedClock clock, SpaceWeatherPace pace)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    define<ProtonSeries>(Feed::Protons, u"SWPC proton flux", pace.protons,
                         std::make_shared<ProtonClient>(urls.protons_primary, urls.protons_secondary),
                         m_protons);
    define<KpSeries>(Feed::Kp, u"SWPC Kp index", pace.kp,
                     std::shared_ptr<ConditionalClient<KpSeries>>(make_kp_client(urls.kp)), m_kp);
    define<KpMinuteSeries>(
        Feed::KpMinute, u"SWPC Kp estimate", pace.kp_minute,
        std::shared_ptr<ConditionalClient<KpMinuteSeries>>(make_kp_minute_client(urls.kp_minute)),
        m_kp_minute);
    define<NoaaScales>(Feed::Scales, u"SWPC scales", pace.scales,
                       std::shared_ptr<ConditionalClient<NoaaScales>>(make_scales_client(urls.scales)),
                       m_scales);
    define<SpaceAlerts>(Feed::Alerts, u"SWPC alerts", pace.alerts,
                        std::shared_ptr<ConditionalClient<SpaceAlerts>>(make_alerts_client(urls.alerts)),
                        m_alerts);
}

// Left to QObject, the fetches would be deleted only after m_slots and the kept values, which
// their callbacks use, were gone.
SpaceWeatherSource::~SpaceWeatherSource()
{
    // Each worker owns its share of its client: cancelling returns at once.
    for (auto &each : m_slots)
        delete each->fetch;
}

// `kept` is captured by reference in a job that outlives this call, so it must be a member of the
// source.
template <typename Value, typename Client>
void SpaceWeatherSource::define(Feed feed, const char16_t *name, std::chrono::milliseconds refresh,
                                std::shared_ptr<Client> client, std::shared_ptr<const Value> &kept)
{
    auto made = std::make_unique<Slot>(
        Slot{QString::fromUtf16(name), FeedRetry(refresh), new BackgroundFetch(this), new QTimer(this), {}});
    made->timer->setSingleShot(true);
    connect(made->timer, &QTimer::timeout, this, [this, feed] { fetch(feed); });
    using Answer = SpaceWeatherAnswer<Value>;
    made->start = [this, feed, client, &kept] {
        slot(feed).fetch->template start<Answer>(
            [client](HttpCancel &cancel) { return client->fetch(&cancel); },
            [this, feed, &kept](Answer answer) {
                // Compares pointers, not contents: an answer carrying the very value already kept
                // is good but not fresh.
                const bool fresh = answer.value && answer.value != kept;
                if (fresh)
                    kept = answer.value;
                answered(feed, answer.value != nullptr, fresh, answer.failure.value_or(FeedFailure{}));
            });
    };
    m_slots[std::size_t(feed)] = std::move(made);
}

void SpaceWeatherSource::start()
{
    // Cleared first, or each fetch below would return at once.
    m_stopped = false;
    for (int feed = 0; feed < FEED_COUNT; ++feed)
        fetch(Feed(feed));
}

void SpaceWeatherSource::stop()
{
    // Set before cancelling, so that an answer still delivered is dropped by `answered`.
    m_stopped = true;
    for (auto &each : m_slots) {
        each->timer->stop();
        each->fetch->cancel();
    }
}

bool SpaceWeatherSource::is_fetching(Feed feed) const
{
    return slot(feed).fetch->is_running();
}

const QTimer *SpaceWeatherSource::fetch_timer(Feed feed) const
{
    return slot(feed).timer;
}

int SpaceWeatherSource::failures(Feed feed) const
{
    return slot(feed).retry.failures();
}

void SpaceWeatherSource::fetch(Feed feed)
{
    // Returning here arms no timer; a fetch already running does so when it is answered.
    if (m_stopped || is_fetching(feed))
        return;
    // A job that throws gives the default answer: a failure.
    slot(feed).start();
}

void SpaceWeatherSource::arm(Feed feed)
{
    Slot &s = slot(feed);
    // At least 1 ms, so a wait of zero or less cannot make the timer spin.
    s.timer->start(std::max<std::chrono::milliseconds>(s.retry.wait(true), std::chrono::milliseconds(1)));
}

void SpaceWeatherSource::answered(Feed feed, bool ok, bool fresh, const FeedFailure &failure)
{
    if (m_stopped)
        return;
    Slot &s = slot(feed);
    // Read before the retry state takes in this answer, as `recovered` depends on the earlier
    // count.
    const bool was_failing = s.retry.failures() > 0;
    s.retry.answered(ok);
    // Armed after the retry state is updated, which sets the wait, and before the signals: a
    // receiver that calls stop then stops this timer too.
    arm(feed);
    if (!ok) {
        const UtcTime failed_at = m_clock.utc();
        Q_EMIT fetch_failed(feed,
                            feed_retry_text(s.name, failure, failed_at, failed_at + s.retry.wait(true)));
        return;
    }
    if (fresh)
        Q_EMIT changed(feed);
    if (was_failing)
        Q_EMIT recovered(feed);
}

} // namespace vantrel
