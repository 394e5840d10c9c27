#pragma once

#include "core/notify/flarenotifier.h"

#include <QString>
#include <QSystemTrayIcon>

// A notification balloon of the tray icon, as data: the monitor window asks
// for one, and tests can record the request instead of a desktop showing it.

namespace vantrel {

inline constexpr int TRAY_BALLOON_MS = 2500;
// A flare's balloon, where no notification service answers, stays longer.
inline constexpr int FLARE_BALLOON_MS = 10000;

struct TrayBalloon
{
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
    int msecs = 0;

    friend bool operator==(const TrayBalloon &, const TrayBalloon &) = default;
};

// Shown every time the monitor window is minimised to the tray.
inline TrayBalloon minimised_to_tray_balloon()
{
    return {QStringLiteral("Vantrel"),
            QStringLiteral("Minimized to tray.\nDouble-click the icon to restore."),
            QSystemTrayIcon::Information, TRAY_BALLOON_MS};
}

// A flare notification shown as a balloon; a flare's ending only informs.
inline TrayBalloon flare_balloon(const FlareNotification &note)
{
    QSystemTrayIcon::MessageIcon icon = note.critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Warning;
    if (note.action == NotificationAction::ended)
        icon = QSystemTrayIcon::Information;
    return {note.summary, note.body, icon, FLARE_BALLOON_MS};
}

} // namespace vantrel
