#pragma once

#include "core/notify/flarenotifier.h"
#include "core/spaceweather/spaceweather.h"

#include <optional>

// When the desktop hears of a solar radiation storm (S1 and up) or a
// geomagnetic storm (G3 and up), decided without a bus: one notification per
// event, updated in place as the event reaches a higher level, closed once
// it has ended (PROTON_EVENT_SETTLE, STORM_SETTLE). The user's "Desktop
// notifications from class" choice applies as to flares: "Off" tells of
// none; every other choice tells of both. The body names SWPC's alert codes
// of the event: the proton alerts, warnings and summaries, or the watches
// of a geomagnetic storm.

namespace vantrel {

class SpaceWeatherNotifier final
{
public:
    void set_threshold(NotifyFrom from) { m_from = from; }

    // The latest >=10 MeV sample; `alerts` may be null.
    std::optional<FlareNotification> on_protons(const ProtonSeries &series, const SpaceAlerts *alerts);
    // The latest Kp and when it was given.
    std::optional<FlareNotification> on_kp(double kp, UtcTime at, const SpaceAlerts *alerts);

private:
    struct Event
    {
        int key = 0;  // 0: none shown
        int told = 0; // the level told of
        std::optional<UtcTime> below_since;
    };
    struct Told
    {
        int level;
        QString summary;
        QString body;
    };

    std::optional<FlareNotification> follow(Event &event, int level, int from_level, UtcTime at,
                                            std::chrono::minutes settle, const Told &told);

    NotifyFrom m_from = DEFAULT_NOTIFY_FROM;
    Event m_protons;
    Event m_storm;
    int m_events = 0;
};

// The codes of the alerts issued from NOTIFY_ALERTS_SPAN before `at` on that
// `matches` takes, newest first, each once.
QStringList alert_codes_near(const SpaceAlerts *alerts, UtcTime at, bool (*matches)(const QString &code));
// SWPC's codes of a proton event ("ALTPX1", "WARPX1", "SUMPX1", "ALTPC0")
// and of a geomagnetic-storm watch ("WATA50").
bool is_proton_event_code(const QString &code);
bool is_storm_watch_code(const QString &code);

} // namespace vantrel
