#include "ui/tray/monitortray.h"

#include "ui/desktop/audiooutput.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace vantrel {

MonitorTray::MonitorTray(const QIcon &icon, QWidget *owner)
    : QObject(owner)
    , m_icons(icon)
{
    m_icon = new QSystemTrayIcon(icon, owner);
    m_icon->setToolTip(u"Vantrel"_s);

    // The menu lives as long as the icon; its actions belong to the monitor window.
    auto *menu = new QMenu(owner);
    auto *show_action = new QAction(u"Show"_s, owner);
    connect(show_action, &QAction::triggered, this, &MonitorTray::show_requested);
    m_always_on_top = new QAction(u"Always on Top"_s, owner);
    m_always_on_top->setCheckable(true);
    m_always_on_top->setChecked(false);
    connect(m_always_on_top, &QAction::triggered, this, &MonitorTray::always_on_top_triggered);
    auto *radio_map_action = new QAction(u"Radio Map"_s, owner);
    connect(radio_map_action, &QAction::triggered, this, &MonitorTray::radio_map_requested);
    m_sounds = new QAction(sounds_item_text(true), owner);
    m_sounds->setCheckable(true);
    m_sounds->setChecked(true);
    connect(m_sounds, &QAction::triggered, this, &MonitorTray::sounds_triggered);
    auto *quit_action = new QAction(u"Quit"_s, owner);
    connect(quit_action, &QAction::triggered, this, &MonitorTray::quit_requested);
    menu->addAction(show_action);
    menu->addAction(radio_map_action);
    menu->addAction(m_always_on_top);
    menu->addAction(m_sounds);
    menu->addSeparator();
    menu->addAction(quit_action);
    connect(m_icon, &QObject::destroyed, menu, &QObject::deleteLater);
    connect(menu, &QMenu::aboutToShow, m_sounds,
            [sounds = m_sounds] { sounds->setText(sounds_item_text(audio_output_available())); });

    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &MonitorTray::activated);
    // Shown without asking whether the desktop has a tray: without one this
    // does nothing.
    m_icon->show();
}

void MonitorTray::set_tooltip(const QString &text)
{
    m_reading_tip = text;
    const QString whole = m_scales_line.isEmpty() ? text : text + u'\n' + m_scales_line;
    // Set again every few seconds while the reading is old: the same text
    // goes nowhere.
    if (m_icon && m_icon->toolTip() != whole)
        m_icon->setToolTip(whole);
}

void MonitorTray::set_scales_line(const QString &line)
{
    m_scales_line = line;
    // Before the first reading the icon keeps its own tooltip.
    if (!m_reading_tip.isEmpty())
        set_tooltip(m_reading_tip);
}

void MonitorTray::show_balloon(const TrayBalloon &balloon)
{
    if (m_balloon_sink)
        m_balloon_sink(balloon);
    else if (m_icon)
        m_icon->showMessage(balloon.title, balloon.text, balloon.icon, balloon.msecs);
}

void MonitorTray::show_mark(TrayMark mark)
{
    if (mark == m_mark || !m_icon)
        return;
    m_mark = mark;
    m_icon->setIcon(m_icons.icon(mark));
}

void MonitorTray::show_sounds(bool on)
{
    // Setting the state does not trigger the action, so nothing loops.
    m_sounds->setChecked(on);
}

bool MonitorTray::is_available() const
{
    return m_availability ? m_availability() : QSystemTrayIcon::isSystemTrayAvailable();
}

void MonitorTray::dispose()
{
    if (!m_icon)
        return;
    m_icon->hide();
    m_icon->deleteLater();
    m_icon = nullptr;
}

} // namespace vantrel
