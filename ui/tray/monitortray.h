#pragma once

#include "core/display/traymark.h"
#include "ui/tray/trayballoon.h"
#include "ui/tray/trayicons.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QAction;
class QIcon;

namespace vantrel {

// The monitor window's tray icon and its menu: "Show", "Radio Map",
// "Always on Top", "Sounds", a separator, "Quit". It reports the user's choices with signals; the
// monitor window decides what they do.
class MonitorTray final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonitorTray)

public:
    using BalloonSink = std::function<void(const TrayBalloon &)>;

    // Creates the icon (tooltip "Vantrel") and its menu, and shows it.
    explicit MonitorTray(const QIcon &icon, QWidget *owner);

    // The icon; null once disposed of.
    QSystemTrayIcon *icon() const { return m_icon; }
    // The menu's checkable "Always on Top" entry.
    QAction *always_on_top_action() const { return m_always_on_top; }
    // The menu's checkable "Sounds" entry.
    QAction *sounds_action() const { return m_sounds; }
    // Checks "Sounds" when on. Without an audio output it reads "Sounds (no
    // audio output)", found as the menu opens: the audio back end starts no
    // earlier than it must.
    void show_sounds(bool on);

    // The icon's tooltip: "Vantrel" and the latest reading, then the
    // "Scales:" line once one is set.
    void set_tooltip(const QString &text);
    void set_scales_line(const QString &line);

    // Shows a balloon on the icon, or hands it to the sink tests set.
    void show_balloon(const TrayBalloon &balloon);
    void set_balloon_sink(BalloonSink sink) { m_balloon_sink = std::move(sink); }

    // Whether the desktop has a tray to hide into right now (stock GNOME and
    // many tiling window managers have none). Tests replace the question.
    bool is_available() const;
    void set_availability(std::function<bool()> probe) { m_availability = std::move(probe); }

    // Gives the icon the mark of the current class level; an unchanged mark
    // leaves it as it is.
    void show_mark(TrayMark mark);
    TrayMark mark() const { return m_mark; }

    // Hides the icon and schedules it for deletion, with its menu.
    void dispose();

Q_SIGNALS:
    void show_requested();
    void always_on_top_triggered(bool checked);
    void radio_map_requested();
    void sounds_triggered(bool on);
    void quit_requested();
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QPointer<QSystemTrayIcon> m_icon;
    QString m_reading_tip;
    QString m_scales_line;
    QAction *m_always_on_top = nullptr;
    QAction *m_sounds = nullptr;
    BalloonSink m_balloon_sink;
    std::function<bool()> m_availability;
    TrayIcons m_icons;
    TrayMark m_mark = TrayMark::None;
};

} // namespace vantrel
