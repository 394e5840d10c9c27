#include "ui/tray/traybehaviour.h"

#include "ui/windowing/bringforward.h"
#include "ui/dialogs/dialogkeeper.h"
#include "ui/tray/monitortray.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vantrel {

TrayBehaviour::TrayBehaviour(QWidget *monitor, MonitorTray *tray, QCheckBox *always_on_top,
                             DialogKeeper *dialogs)
    : QObject(monitor)
    , m_monitor(monitor)
    , m_tray(tray)
    , m_always_on_top(always_on_top)
    , m_dialogs(dialogs)
{
    connect(always_on_top, &QCheckBox::toggled, this, &TrayBehaviour::toggle_always_on_top);
    connect(tray, &MonitorTray::show_requested, this, &TrayBehaviour::show_from_tray);
    connect(tray, &MonitorTray::always_on_top_triggered, this, &TrayBehaviour::_tray_toggle_aot);
    connect(tray, &MonitorTray::activated, this, &TrayBehaviour::on_tray_activated);
}

void TrayBehaviour::show_from_tray()
{
    // Where it was, at the size it had.
    bring_forward(m_monitor);
    // A dialog minimised or hidden with the window comes back with it.
    if (m_dialogs)
        m_dialogs->bring_back_all();
}

void TrayBehaviour::on_tray_activated(QSystemTrayIcon::ActivationReason reason)
{
    // As tray icons usually do; a double-click (which some trays report
    // after a single one) always shows. A middle click or the context menu
    // changes nothing here.
    if (reason == QSystemTrayIcon::Trigger && m_monitor->isVisible() && !m_monitor->isMinimized())
        m_monitor->hide();
    else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        show_from_tray();
}

void TrayBehaviour::toggle_always_on_top(bool checked)
{
    // Changing a flag hides a top-level window and may lose its place: a
    // plain show keeps its state, and its place and size are put back.
    const QRect place = m_monitor->geometry();
    const bool shown = m_monitor->isVisible();
    m_monitor->setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    m_monitor->show();
    if (shown)
        hold_place(m_monitor, place);
    // Setting the state does not trigger the action, so nothing loops.
    if (m_tray && m_tray->always_on_top_action())
        m_tray->always_on_top_action()->setChecked(checked);
    Q_EMIT always_on_top_changed(checked);
}

void TrayBehaviour::_tray_toggle_aot(bool checked)
{
    // When this changes the check box, its toggled signal does the rest.
    m_always_on_top->setChecked(checked);
}

void TrayBehaviour::restore_always_on_top(bool on)
{
    m_monitor->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    {
        const QSignalBlocker quiet(m_always_on_top);
        m_always_on_top->setChecked(on);
    }
    m_tray->always_on_top_action()->setChecked(on);
}

bool TrayBehaviour::take_minimise(QEvent *event)
{
    // Without a tray there would be no icon to bring the window back: it
    // minimises as any window does.
    if (event->type() != QEvent::WindowStateChange || !(m_monitor->windowState() & Qt::WindowMinimized) ||
        !m_tray->is_available())
        return false;
    event->accept();
    // Hiding inside the state change confuses window managers: hide once
    // the change has been handled.
    QTimer::singleShot(0, this, &TrayBehaviour::_hide_to_tray);
    return true;
}

void TrayBehaviour::_hide_to_tray()
{
    // Some platforms repeat the state change for one minimise, also once the
    // window is hidden: one hide, one balloon.
    if (!m_monitor || !m_monitor->isVisible())
        return;
    m_monitor->hide();
    m_tray->show_balloon(minimised_to_tray_balloon());
}

} // namespace vantrel
