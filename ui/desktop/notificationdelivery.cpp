#include "ui/desktop/notificationdelivery.h"

#include "ui/desktop/sessionbusretry.h"
#include "ui/desktop/desktopnotifier.h"
#include "ui/tray/monitortray.h"
#include "ui/tray/trayballoon.h"

#include <QDBusConnection>

#include <utility>

namespace vantrel {

NotificationDelivery::NotificationDelivery(QStringList bus_addresses, MonitorTray *tray, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_bus_retry(new SessionBusRetry(std::move(bus_addresses), this))
{
    connect(m_bus_retry, &SessionBusRetry::finished, this, &NotificationDelivery::bus_tried);
    use_bus(QDBusConnection::sessionBus());
}

void NotificationDelivery::apply(const FlareNotification &note)
{
    // Without a bus, a note that is due first waits for one more try of the
    // start's bus; the notifier then paces what reaches the tray.
    if (!m_has_bus && !m_closed && m_bus_retry->start()) {
        m_held.push_back(note);
        return;
    }
    m_notifier->apply(note);
}

void NotificationDelivery::close_all()
{
    m_closed = true;
    m_notifier->close_all();
}

void NotificationDelivery::use_bus(const QDBusConnection &bus)
{
    if (m_notifier)
        m_notifier->deleteLater();
    m_notifier = new DesktopNotifier(bus, this);
    m_has_bus = bus.isConnected();
    m_notifier->set_fallback([this](const FlareNotification &note) { tell_in_tray(note); });
    connect(m_notifier, &DesktopNotifier::show_graph_requested, this, &NotificationDelivery::show_graph_requested);
}

void NotificationDelivery::bus_tried(const QDBusConnection &bus)
{
    if (bus.isConnected())
        use_bus(bus);
    for (const FlareNotification &note : std::exchange(m_held, {}))
        m_notifier->apply(note);
}

void NotificationDelivery::tell_in_tray(const FlareNotification &note)
{
    // Without a notification service the tray balloon tells; without a tray, nothing.
    if (m_tray && m_tray->is_available())
        m_tray->show_balloon(flare_balloon(note));
}

} // namespace vantrel
