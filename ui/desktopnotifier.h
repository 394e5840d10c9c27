#pragma once

#include "core/flarenotifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

class QDBusPendingCallWatcher;

namespace vantrel {

// The application id: the notifications' icon name and desktop-entry hint.
inline constexpr char APP_ID[] = "org.vantrel.Vantrel";

// Hands the poll cycle's flare notifications to the desktop's notification
// service (org.freedesktop.Notifications) without ever waiting on the bus:
// every call is asynchronous, and a flare's later notifications replace its
// first in place with the id the service gave it. Where no service answers,
// the notification goes to the fallback (the tray balloon), if one is set.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    using Fallback = std::function<void(const FlareNotification &)>;

    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    void notify(const FlareNotification &note);
    void set_fallback(Fallback fallback) { m_fallback = std::move(fallback); }

    // The id the service gave a flare's notification; 0 when none yet.
    uint service_id(int key) const { return m_ids.value(key); }

Q_SIGNALS:
    // The user clicked the notification or its "Show graph" action.
    void show_graph_requested();

private Q_SLOTS:
    // Reached through QDBusConnection::connect, which takes slot signatures.
    void on_action_invoked(uint id, const QString &action);
    void on_closed(uint id, uint reason);

private:
    void send(const FlareNotification &note);
    void on_reply(QDBusPendingCallWatcher *watcher, const FlareNotification &note);
    void fall_back(const FlareNotification &note);

    QDBusConnection m_bus;
    Fallback m_fallback;
    QHash<int, uint> m_ids;                  // flare key -> service id
    QSet<uint> m_ours;                       // every id the service gave us (one per flare)
    QHash<int, FlareNotification> m_waiting; // a newer note while its flare's call is out
    QSet<int> m_in_flight;
};

} // namespace vantrel
