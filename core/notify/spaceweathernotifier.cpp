/*
 * Turns proton samples and Kp values into desktop notifications, with one running notification per
 * event. Both entry points reduce their input to a scale level, build the texts for it and hand
 * them to follow(), which opens an event at its threshold level, updates it at a higher level and
 * closes it once the level has stayed below long enough. Protons and storms keep separate Event
 * state but take their keys from one counter, so both can be shown at once.
 */
#include "core/notify/spaceweathernotifier.h"

#include "core/spaceweather/scalesnow.h"
#include "core/spaceweather/spacescales.h"
#include "core/tuning.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString codes_line(const QStringList &codes)
{
    // The newline belongs to the codes, so a body without codes ends after its time.
    return codes.isEmpty() ? QString() : u"\nSWPC: "_s + codes.join(u", "_s);
}

} // namespace

std::optional<FlareNotification> SpaceWeatherNotifier::on_protons(const ProtonSeries &series,
                                                                  const SpaceAlerts *alerts)
{
    const auto latest = series.latest();
    if (!latest)
        return std::nullopt;
    const int level = proton_level(latest->pfu);
    const QString pfu = pfu_text(latest->pfu) + u" pfu"_s;
    const Told told{level,
                    proton_level_text(level) + u" solar radiation storm - \u226510 MeV protons at "_s + pfu,
                    u"Proton flux (\u226510 MeV): "_s + pfu + u" at "_s + format_time_display(latest->time) +
                        codes_line(alert_codes_near(alerts, latest->time, is_proton_event_code))};
    return follow(m_protons, level, NOTIFY_PROTON_LEVEL, latest->time,
                  std::chrono::duration_cast<std::chrono::minutes>(PROTON_EVENT_SETTLE), told);
}

std::optional<FlareNotification> SpaceWeatherNotifier::on_kp(double kp, UtcTime at, const SpaceAlerts *alerts)
{
    const int level = storm_level(kp);
    const Told told{level, storm_level_text(level) + u" geomagnetic storm - Kp "_s + kp_text(kp),
                    u"Planetary K index: "_s + kp_text(kp) + u" at "_s + format_time_display(at) +
                        codes_line(alert_codes_near(alerts, at, is_storm_watch_code))};
    return follow(m_storm, level, NOTIFY_STORM_LEVEL, at,
                  std::chrono::duration_cast<std::chrono::minutes>(STORM_SETTLE), told);
}

std::optional<FlareNotification> SpaceWeatherNotifier::follow(Event &event, int level, int from_level,
                                                              UtcTime at, std::chrono::minutes settle,
                                                              const Told &told)
{
    if (level >= from_level) {
        // A sample back at the threshold cancels the settle time already run, so a short dip does
        // not split one event in two.
        event.below_since.reset();
        // With 3 told, the levels 4, 3, 4 give one update, at the first 4.
        if (event.key != 0 && level <= event.told)
            return std::nullopt;
        // "Off" stops new events only: one already shown is still updated and closed.
        if (event.key == 0 && m_from == NotifyFrom::off)
            return std::nullopt;
        const bool fresh = event.key == 0;
        if (fresh)
            event.key = -(++m_events); // below the flares' keys, which count up from 1
        event.told = level;
        FlareNotification note;
        note.key = event.key;
        note.summary = told.summary;
        note.body = told.body;
        note.critical = level >= CRITICAL_SCALE_LEVEL;
        note.action = fresh ? NotificationAction::notify : NotificationAction::update;
        return note;
    }
    if (event.key == 0)
        return std::nullopt;
    // Counted in the samples' own times, so polling the same sample again brings the close no
    // nearer.
    if (!event.below_since)
        event.below_since = at;
    if (at - *event.below_since < settle)
        return std::nullopt;
    FlareNotification close;
    close.key = event.key;
    close.action = NotificationAction::close;
    // Back to key 0 and level 0, so the next rise opens a new notification under a new key.
    event = {};
    return close;
}

QStringList alert_codes_near(const SpaceAlerts *alerts, UtcTime at, bool (*matches)(const QString &code))
{
    QStringList codes;
    if (!alerts)
        return codes;
    for (const SpaceAlert &alert : alerts->alerts) {
        const QString code = alert_code(alert);
        // There is no upper bound: an alert issued after `at` counts too.
        if (alert.issued >= at - NOTIFY_ALERTS_SPAN && matches(code) && !codes.contains(code))
            codes << code;
    }
    return codes;
}

bool is_proton_event_code(const QString &code)
{
    // Three letters of kind, two for the series and one last character: "WARPX1" splits into
    // "WAR", "PX" and "1".
    return code.size() == 6 &&
           (code.startsWith(u"ALT"_s) || code.startsWith(u"WAR"_s) || code.startsWith(u"SUM"_s)) &&
           (code.mid(3, 2) == u"PX"_s || code.mid(3, 2) == u"PC"_s);
}

bool is_storm_watch_code(const QString &code)
{
    return code.size() == 6 && code.startsWith(u"WATA"_s);
}

} // namespace vantrel
