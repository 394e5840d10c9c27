#pragma once

#include "app/flareapp.h"
#include "app/soundset.h"
#include "ui/dialogs/dialogkeeper.h"
#include "ui/monitor/keptchoices.h"
#include "ui/tray/monitortray.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

// How the monitor-window tests reach the window's parts: a widget by the
// object name the window gives it, a secondary window (a top-level window of
// its own) by its name among the application's windows, the rest through the
// class that owns it (the tray, the dialogs, the kept choices, the sounds).

inline const QObject *owner_of(const QObject *owner)
{
    return owner;
}
inline const QObject *owner_of(const QObject &owner)
{
    return &owner;
}
template <typename Owner> const QObject *owner_of(const std::unique_ptr<Owner> &owner)
{
    return owner.get();
}

// The child of that type and name; without a name, the first child of that type.
template <typename Part, typename Owner> Part *part(const Owner &owner, const char *name = nullptr)
{
    return name ? owner_of(owner)->template findChild<Part *>(QLatin1StringView(name))
                : owner_of(owner)->template findChild<Part *>();
}

// The top-level window of that type and name.
template <typename Window> Window *top_window(const char *name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1StringView(name))
            if (auto *window = qobject_cast<Window *>(widget))
                return window;
    }
    return nullptr;
}

inline vantrel::FluxGraphWindow *graph_window()
{
    return top_window<vantrel::FluxGraphWindow>("graph_window");
}
inline vantrel::XClassAlertWindow *x_alert_window()
{
    return top_window<vantrel::XClassAlertWindow>("x_alert_window");
}
inline vantrel::RegionTrackerWindow *regions_window()
{
    return top_window<vantrel::RegionTrackerWindow>("regions_window");
}
inline vantrel::FlareHistoryWindow *history_window()
{
    return top_window<vantrel::FlareHistoryWindow>("history_window");
}
inline vantrel::RadioMapWindow *radio_map_window()
{
    return top_window<vantrel::RadioMapWindow>("radio_map_window");
}
inline vantrel::SpaceWeatherWindow *space_weather_window()
{
    return top_window<vantrel::SpaceWeatherWindow>("space_weather_window");
}

// The colour a widget's text is drawn in, whether its style sheet, an
// ancestor's or its palette sets it.
inline QColor text_colour(QWidget *widget)
{
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

template <typename Owner> QLabel *label(const Owner &app, const char *name)
{
    return part<QLabel>(app, name);
}
template <typename Owner> QPushButton *button(const Owner &app, const char *name)
{
    return part<QPushButton>(app, name);
}
template <typename Owner> QTimer *poll_timer(const Owner &app)
{
    return part<QTimer>(app, "timer");
}
template <typename Owner> vantrel::MonitorTray *monitor_tray(const Owner &app)
{
    return part<vantrel::MonitorTray>(app);
}
template <typename Owner> vantrel::DialogKeeper *dialogs(const Owner &app)
{
    return part<vantrel::DialogKeeper>(app);
}
template <typename Owner> vantrel::KeptChoices *kept_choices(const Owner &app)
{
    return part<vantrel::KeptChoices>(app);
}
template <typename Owner> QSoundEffect *sound_effect(const Owner &app, vantrel::AlertSound sound)
{
    return part<vantrel::SoundSet>(app)->effect(sound);
}
