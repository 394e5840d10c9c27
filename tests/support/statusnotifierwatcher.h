#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// A system tray host on a test's own session bus, as a desktop's panel is:
// a StatusNotifierWatcher that says a host is there, so that Qt shows a
// program's tray icon as a StatusNotifierItem on that bus, and reads back
// what the item says.
class StatusNotifierWatcher final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_DISABLE_COPY_MOVE(StatusNotifierWatcher)

public:
    StatusNotifierWatcher() = default;

    // Takes the watcher's name on `bus`; false when it could not.
    bool register_on(QDBusConnection bus);

    bool host_registered() const { return true; }
    int protocol_version() const { return 0; }
    // Each item as "service/path".
    QStringList items() const { return m_items; }

    // The tooltip text of the first item registered (title and text joined
    // by a line break when both are given); none before one registers or
    // when it does not answer.
    std::optional<QString> first_item_tooltip() const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus{QString()};
    QStringList m_items;
};
