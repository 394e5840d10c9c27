#include "ui/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <optional>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString SERVICE = u"org.freedesktop.Notifications"_s;
const QString PATH = u"/org/freedesktop/Notifications"_s;
const QString INTERFACE = u"org.freedesktop.Notifications"_s;
const QString SHOW_GRAPH_ACTION = u"show-graph"_s;
const QString DEFAULT_ACTION = u"default"_s;

constexpr uchar URGENCY_NORMAL = 1;
constexpr uchar URGENCY_CRITICAL = 2;
constexpr int SERVER_TIMEOUT = -1; // the service's own default

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // No service name: matching on it would make Qt ask the bus for its
    // owner synchronously. The ids we keep filter out other applications'.
    m_bus.connect(QString(), PATH, INTERFACE, u"ActionInvoked"_s, this,
                  SLOT(on_action_invoked(uint, QString)));
    m_bus.connect(QString(), PATH, INTERFACE, u"NotificationClosed"_s, this, SLOT(on_closed(uint, uint)));
}

void DesktopNotifier::notify(const FlareNotification &note)
{
    if (!m_bus.isConnected()) {
        fall_back(note);
        return;
    }
    // The id of a first call is not known until it answers: the newest
    // update waits for it, so that it replaces rather than adds.
    if (m_in_flight.contains(note.key)) {
        m_waiting.insert(note.key, note);
        return;
    }
    send(note);
}

void DesktopNotifier::send(const FlareNotification &note)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, u"Notify"_s);
    const QVariantMap hints{
        {u"urgency"_s, QVariant::fromValue(note.critical ? URGENCY_CRITICAL : URGENCY_NORMAL)},
        {u"desktop-entry"_s, QString::fromLatin1(APP_ID)},
    };
    const QStringList actions{DEFAULT_ACTION, u"Show graph"_s, SHOW_GRAPH_ACTION, u"Show graph"_s};
    call << u"Vantrel"_s << m_ids.value(note.key) << QString::fromLatin1(APP_ID) << note.summary << note.body
         << actions << hints << SERVER_TIMEOUT;
    m_in_flight.insert(note.key);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, note](QDBusPendingCallWatcher *finished) { on_reply(finished, note); });
}

void DesktopNotifier::on_reply(QDBusPendingCallWatcher *watcher, const FlareNotification &note)
{
    watcher->deleteLater();
    m_in_flight.remove(note.key);
    const QDBusPendingReply<uint> reply = *watcher;
    const std::optional<FlareNotification> waiting =
        m_waiting.contains(note.key) ? std::optional(m_waiting.take(note.key)) : std::nullopt;
    if (reply.isError()) {
        fall_back(waiting.value_or(note));
        return;
    }
    m_ids.insert(note.key, reply.value());
    m_ours.insert(reply.value());
    if (waiting)
        send(*waiting);
}

void DesktopNotifier::fall_back(const FlareNotification &note)
{
    if (m_fallback)
        m_fallback(note);
}

void DesktopNotifier::on_action_invoked(uint id, const QString &action)
{
    if (!m_ours.contains(id))
        return;
    if (action == DEFAULT_ACTION || action == SHOW_GRAPH_ACTION)
        Q_EMIT show_graph_requested();
}

void DesktopNotifier::on_closed(uint id, uint /*reason*/)
{
    // A closed notification cannot be replaced: the flare's next one is new.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (it.value() == id)
            it = m_ids.erase(it);
        else
            ++it;
    }
}

} // namespace vantrel
