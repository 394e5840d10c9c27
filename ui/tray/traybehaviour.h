#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QCheckBox;
class QEvent;
class QWidget;

namespace vantrel {

class DialogKeeper;
class MonitorTray;

// What the tray means to the monitor window: the icon's click and the menu's
// "Show" bring it (and its open dialogs) back, "Always on Top" stays in step
// between the window's check box and the menu, and minimising hides the
// window into the tray when the desktop has one.
class TrayBehaviour final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayBehaviour)

public:
    TrayBehaviour(QWidget *monitor, MonitorTray *tray, QCheckBox *always_on_top, DialogKeeper *dialogs);

    void show_from_tray();
    // A single click shows or hides the window; a double-click always shows.
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    // The check box's toggled signal: the flag, the window shown again, the menu in step.
    void toggle_always_on_top(bool checked);
    // The menu's "Always on Top": sets the check box, whose signal does the rest.
    void _tray_toggle_aot(bool checked);
    // Before the first show: the flag alone, without the show of toggle_always_on_top.
    void restore_always_on_top(bool on);

    // For the monitor window's changeEvent: true when the event was a
    // minimise that goes into the tray, which then hides the window.
    bool take_minimise(QEvent *event);
    void _hide_to_tray();

Q_SIGNALS:
    void always_on_top_changed(bool on);

private:
    QPointer<QWidget> m_monitor;
    QPointer<MonitorTray> m_tray;
    QPointer<QCheckBox> m_always_on_top;
    QPointer<DialogKeeper> m_dialogs;
};

} // namespace vantrel
