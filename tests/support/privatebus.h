#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <QtGlobal>

// A D-Bus session bus of the test's own (dbus-daemon, from Debian's dbus
// package), with no service files: nothing on it starts by itself. It ends
// with the object.
class PrivateBus final
{
    Q_DISABLE_COPY_MOVE(PrivateBus)

public:
    PrivateBus();
    ~PrivateBus();

    bool is_running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // The daemon's process, for a test that freezes it.
    qint64 pid() const { return m_pid; }
    // The unix socket it listens on.
    QString socket_path() const;
    // A new connection to the bus under `name`.
    QDBusConnection connect(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_address;
    qint64 m_pid = 0;
};

// One Notify call as the service received it.
struct NotifyCall
{
    QString app_name;
    uint replaces_id = 0;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire_timeout = 0;
    uint id = 0; // what the service answered

    int urgency() const { return hints.value(QStringLiteral("urgency")).toInt(); }
};

// A desktop notification service that records the calls it receives, on the
// bus it is registered on.
class RecordingNotificationService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_DISABLE_COPY_MOVE(RecordingNotificationService)

public:
    RecordingNotificationService() = default;

    // Takes the notification name on `bus`; false when it could not.
    bool register_on(QDBusConnection bus);
    void unregister();

    QList<NotifyCall> calls;
    QList<uint> closed; // the ids of CloseNotification calls, in order
    // A service that gives a replacement an id of its own, as the protocol allows.
    bool new_id_on_replace = false;
    // A service whose notifications time out as soon as they are shown, as
    // dunst's do after its timeout: each is closed as expired (reason 1)
    // right after the answer, and one that replaces an expired one is new.
    bool expire_at_once = false;

public Q_SLOTS:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action_key);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    uint m_next_id = 0;
    QList<uint> m_expired;
};
