#pragma once

#include "core/notify/balloonpacer.h"
#include "core/notify/flarenotifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace vantrel {

// The application id: the notifications' icon name and desktop-entry hint.
inline constexpr char APP_ID[] = "org.vantrel.Vantrel";
// At quit, how long the closing calls may hold the exit: enough for a bus
// that answers, short enough that a frozen one does not keep the program.
inline constexpr std::chrono::milliseconds QUIT_CLOSE_WAIT{5};

// Hands the poll cycle's flare notifications to the desktop's notification
// service (org.freedesktop.Notifications) without ever waiting on the bus:
// every call is asynchronous, and a flare's later notifications replace its
// first in place with the id the service gave it. Only the service's own
// signals count: those of the unique name that owns the service's name,
// followed as it changes. Where no service answers, the notification goes to
// the fallback (the tray balloon), if one is set, at most one a minute.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    using Fallback = std::function<void(const FlareNotification &)>;

    // `clock` paces the fallback's balloons (the steady clock by default).
    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr,
                             FlareNotifier::Clock clock = {});

    // Shows, updates, ends or closes a flare's notification. An update or
    // ending of a notification the user dismissed, or that went with an
    // earlier service, shows nothing; of one that expired, shows it anew.
    void apply(const FlareNotification &note);
    void set_fallback(Fallback fallback) { m_fallback = std::move(fallback); }
    // At quit: closes every notification shown but the flares' endings,
    // waiting on the bus for at most QUIT_CLOSE_WAIT.
    void close_all();

    // The id the service gave a flare's notification; 0 when none is shown.
    uint service_id(int key) const { return m_ids.value(key); }
    // The unique bus name of the notification service; empty while unknown or none.
    QString service_owner() const { return m_owner; }

Q_SIGNALS:
    // The user clicked the notification or its "Show graph" action.
    void show_graph_requested();

private Q_SLOTS:
    // Reached through QDBusConnection::connect, which takes slot signatures;
    // the message names the sender.
    void on_action_invoked(uint id, const QString &action, const QDBusMessage &message);
    void on_closed(uint id, uint reason, const QDBusMessage &message);

private:
    void follow_owner();
    void owner_changed(const QString &owner);
    bool from_service(const QDBusMessage &message) const;
    void send(const FlareNotification &note);
    void send_close(uint id);
    void on_reply(QDBusPendingCallWatcher *watcher, const FlareNotification &note);
    void forget(int key);
    void fall_back(const FlareNotification &note);
    void show_due_balloon();

    QDBusConnection m_bus;
    Fallback m_fallback;
    BalloonPacer m_pacer;
    QTimer m_balloon_timer;
    QString m_owner;                         // the service's unique name
    bool m_owner_known = false;              // m_owner is an answer, not a guess
    QHash<int, uint> m_ids;                  // flare key -> id of its notification on screen
    QSet<int> m_gone;                        // flares whose notification was dismissed or lost: no updates
    QSet<int> m_ended;                       // flares whose notification tells their ending
    QHash<int, FlareNotification> m_waiting; // a newer request while its flare's call is out
    QSet<int> m_in_flight;
    bool m_quitting = false;
};

} // namespace vantrel
