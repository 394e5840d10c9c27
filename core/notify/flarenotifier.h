#pragma once

#include "core/flare/flarephase.h"
#include "core/flare/fluxreading.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <optional>

// When the desktop hears of a flare, decided without a bus: one notification
// per flare, updated in place as its class letter and radio-blackout level
// climb and when its peak is known, replaced by the flare's ending when it
// ends, at most one new one a minute, and only from the user's class up.

namespace vantrel {

// The lowest class letter that notifies ("Desktop notifications from class").
enum class NotifyFrom {
    off,
    c,
    m,
    x,
};

inline constexpr NotifyFrom DEFAULT_NOTIFY_FROM = NotifyFrom::m;
// Fewer new notifications than this apart fold into the last one instead.
inline constexpr std::chrono::seconds NEW_NOTIFICATION_MIN_GAP{60};
// Where no notification service answers, tray balloons come at most this
// often; what comes sooner folds into the next one.
inline constexpr std::chrono::seconds FALLBACK_BALLOON_MIN_GAP{60};
// A flux that stays below a class letter or radio-blackout level it reached
// for this long has left it: climbing back is a new flare. Shorter dips are
// the same flare wavering at a band's edge.
inline constexpr std::chrono::minutes FLARE_SETTLE_TIME{10};
// From this radio-blackout level up a notification is critical.
inline constexpr int CRITICAL_RADIO_LEVEL = 3;

// "Off", "C", "M", "X": the Settings dialog's choices, in this order.
QString notify_from_text(NotifyFrom from);

// What the desktop is asked to do with a flare's notification.
enum class NotificationAction {
    notify, // a new flare: a new notification
    update, // the flare's notification changed in place; never a new one
    ended,  // the flare ended: its notification tells the ending in place
    close,  // an earlier flare's notification goes (only as `closes`)
};

struct FlareNotification
{
    // The flare it tells of: a request with the key of an earlier one
    // replaces that notification in place.
    int key = 0;
    // "M5.2 flare - R2 Moderate radio blackout", "X2.3 flare ended - peak
    // 01:14 UTC, R3"; empty for a close.
    QString summary;
    QString body; // flux, phase and UTC time, one a line
    bool critical = false;
    NotificationAction action = NotificationAction::notify;
    // With notify: the key of an earlier flare's notification still shown,
    // which the new one closes; 0 for none.
    int closes = 0;

    friend bool operator==(const FlareNotification &, const FlareNotification &) = default;
};

// What a poll's peak row describes: the rise's highest sample.
struct FlarePeak
{
    FlareClass flare_class;
    double flux = 0.0;
    std::optional<UtcTime> time; // the sample's, not the poll's
};

class FlareNotifier final
{
    Q_DISABLE_COPY_MOVE(FlareNotifier)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The steady clock unless a test passes its own.
    explicit FlareNotifier(Clock clock = {});

    void set_threshold(NotifyFrom from) { m_from = from; }
    NotifyFrom threshold() const { return m_from; }

    // One successful poll, after its phase tracking: a notification when the
    // class letter rises above the highest one told of (at or above the
    // threshold), when the radio-blackout level rises above the highest one
    // told of, or when a strong rise starts there; with the poll's peak, the
    // flare's notification tells the peak instead of the reading (and its
    // time). The ending, with the flare's highest flux since it was told and
    // its time, when the phase turns quiet after a notified flare's rise,
    // peak or decay. Heights the flux has left for FLARE_SETTLE_TIME are
    // forgotten, and the flare with them.
    std::optional<FlareNotification> on_poll(const FluxReading &reading, FlarePhase phase,
                                             std::optional<double> rise_rate,
                                             const std::optional<FlarePeak> &peak = std::nullopt);

private:
    void settle(int rank, int level);
    bool starts_new_rise(FlarePhase phase) const;
    bool flare_ended(FlarePhase phase) const;
    FlareNotification request(const FluxReading &reading, FlarePhase phase, std::optional<double> rise_rate);
    FlareNotification ending();

    Clock m_clock;
    NotifyFrom m_from = DEFAULT_NOTIFY_FROM;
    bool m_in_flare = false;
    int m_key = 0;
    int m_class_rank = -1; // highest letter told of and not yet left
    int m_radio_level = 0; // highest radio-blackout level told of and not yet left
    std::optional<std::chrono::steady_clock::time_point> m_below_since; // under those
    FlarePhase m_phase = FlarePhase::quiet; // the previous poll's phase
    std::optional<std::chrono::steady_clock::time_point> m_last_new;
    std::optional<int> m_shown; // key of the notification shown and not yet ended
    double m_told_flux = 0.0;   // the flux it tells
    FluxReading m_top;          // the flare's highest reading since it was told
};

} // namespace vantrel
