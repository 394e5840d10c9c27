#pragma once

#include "core/notify/flarenotifier.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QDBusConnection;

namespace vantrel {

class DesktopNotifier;
class MonitorTray;
class SessionBusRetry;

// Where the poll cycle's notifications go: the desktop's notification
// service on the session bus; while no bus answers, a note that is due tries
// the start's addresses again off the GUI thread and waits for that try; the
// tray balloon tells when there is still no service.
class NotificationDelivery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationDelivery)

public:
    // `bus_addresses`: what the start found of the session bus.
    NotificationDelivery(QStringList bus_addresses, MonitorTray *tray, QObject *parent);

    void apply(const FlareNotification &note);
    // Closes every notification shown, without waiting on the bus; later
    // notes only reach the tray.
    void close_all();

Q_SIGNALS:
    // A notification's "Show graph" (or its click).
    void show_graph_requested();

private:
    void use_bus(const QDBusConnection &bus);
    void bus_tried(const QDBusConnection &bus);
    void tell_in_tray(const FlareNotification &note);

    QPointer<MonitorTray> m_tray;
    DesktopNotifier *m_notifier = nullptr;
    bool m_has_bus = false;
    bool m_closed = false;
    SessionBusRetry *m_bus_retry = nullptr;
    std::vector<FlareNotification> m_held; // due while a try of the bus runs
};

} // namespace vantrel
