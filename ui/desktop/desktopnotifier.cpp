#include "ui/desktop/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QThread>
#include <QVariantMap>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString SERVICE = u"org.freedesktop.Notifications"_s;
const QString PATH = u"/org/freedesktop/Notifications"_s;
const QString INTERFACE = u"org.freedesktop.Notifications"_s;
const QString SHOW_GRAPH_ACTION = u"show-graph"_s;
const QString DEFAULT_ACTION = u"default"_s;

const QString BUS_SERVICE = u"org.freedesktop.DBus"_s;
const QString BUS_PATH = u"/org/freedesktop/DBus"_s;
const QString BUS_INTERFACE = u"org.freedesktop.DBus"_s;

constexpr uchar URGENCY_NORMAL = 1;
constexpr uchar URGENCY_CRITICAL = 2;
constexpr int SERVER_TIMEOUT = -1; // the service's own default
// NotificationClosed's reasons: 1 expired, 2 dismissed by the user, 3 closed
// by a CloseNotification call, 4 undefined.
constexpr uint CLOSED_BY_USER = 2;

QDBusMessage close_call(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, u"CloseNotification"_s);
    call << id;
    return call;
}

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent, FlareNotifier::Clock clock)
    : QObject(parent)
    , m_bus(bus)
    , m_pacer(std::move(clock))
{
    m_balloon_timer.setSingleShot(true);
    connect(&m_balloon_timer, &QTimer::timeout, this, &DesktopNotifier::show_due_balloon);
    if (!m_bus.isConnected())
        return;
    // No service name: matching on it would make Qt ask the bus for its
    // owner synchronously. The sender is checked against the owner instead.
    m_bus.connect(QString(), PATH, INTERFACE, u"ActionInvoked"_s, this,
                  SLOT(on_action_invoked(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), PATH, INTERFACE, u"NotificationClosed"_s, this,
                  SLOT(on_closed(uint, uint, QDBusMessage)));
    follow_owner();
}

void DesktopNotifier::follow_owner()
{
    auto *watcher = new QDBusServiceWatcher(SERVICE, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { owner_changed(owner); });
    // The owner now, asked without waiting; a change seen before the answer is newer.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(BUS_SERVICE, BUS_PATH, BUS_INTERFACE, u"GetNameOwner"_s);
    ask << SERVICE;
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        if (m_owner_known)
            return;
        const QDBusPendingReply<QString> reply = *answered;
        m_owner = reply.isError() ? QString() : reply.value(); // an error: no service yet
        m_owner_known = true;
    });
}

void DesktopNotifier::owner_changed(const QString &owner)
{
    m_owner = owner;
    m_owner_known = true;
    // The notifications went with the old service, and its ids mean nothing
    // to the new one, which counts again from 1.
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
        m_gone.insert(it.key());
    m_ids.clear();
}

bool DesktopNotifier::from_service(const QDBusMessage &message) const
{
    return m_owner_known && !m_owner.isEmpty() && message.service() == m_owner;
}

void DesktopNotifier::apply(const FlareNotification &note)
{
    if (m_quitting)
        return;
    if (!m_bus.isConnected()) {
        fall_back(note);
        return;
    }
    if (note.action == NotificationAction::notify && note.closes != 0) {
        FlareNotification earlier;
        earlier.key = note.closes;
        earlier.action = NotificationAction::close;
        apply(earlier);
    }
    // The id of a first call is not known until it answers: the newest
    // request waits for it, so that it replaces (or closes) rather than adds.
    if (m_in_flight.contains(note.key)) {
        m_waiting.insert(note.key, note);
        return;
    }
    switch (note.action) {
    case NotificationAction::close:
        if (const uint id = m_ids.value(note.key))
            send_close(id);
        forget(note.key);
        fall_back(note); // drops a balloon still held for it
        return;
    case NotificationAction::update:
    case NotificationAction::ended:
        // Dismissed by the user or gone with its service: not raised again.
        // One that expired is raised anew.
        if (m_gone.contains(note.key))
            return;
        break;
    case NotificationAction::notify:
        m_gone.remove(note.key);
        break;
    }
    if (note.action == NotificationAction::ended)
        m_ended.insert(note.key);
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

void DesktopNotifier::send_close(uint id)
{
    // Fire and forget: nothing waits for the answer.
    m_bus.send(close_call(id));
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
    const uint id = reply.value();
    if (m_quitting) {
        if (!m_ended.contains(note.key))
            send_close(id);
        return;
    }
    const QString sender = watcher->reply().service();
    if (!m_owner_known) {
        m_owner = sender; // it answered for the name, so it owns it
        m_owner_known = true;
    }
    if (sender != m_owner) {
        // Answered by a service that has gone since: the id is its own.
        m_ids.remove(note.key);
        m_gone.insert(note.key);
    } else {
        m_ids.insert(note.key, id);
        m_gone.remove(note.key);
    }
    if (waiting)
        apply(*waiting);
}

void DesktopNotifier::forget(int key)
{
    m_ids.remove(key);
    m_gone.remove(key);
    m_ended.remove(key);
}

void DesktopNotifier::close_all()
{
    m_quitting = true;
    m_balloon_timer.stop();
    m_waiting.clear();
    if (!m_bus.isConnected() || m_ids.isEmpty())
        return;
    // A flare's ending stays in the notification centre: it tells what
    // happened, program or not.
    QList<QDBusPendingCall> calls;
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (!m_ended.contains(it.key()))
            calls.append(m_bus.asyncCall(close_call(it.value())));
    }
    m_ids.clear();
    m_gone.clear();
    // The calls leave from Qt's bus thread: a short wait, bounded whatever
    // the bus does, lets them out before the program exits.
    const QDeadlineTimer deadline(QUIT_CLOSE_WAIT);
    for (const QDBusPendingCall &call : std::as_const(calls)) {
        while (!call.isFinished() && !deadline.hasExpired())
            QThread::usleep(200);
    }
}

void DesktopNotifier::fall_back(const FlareNotification &note)
{
    if (const std::optional<FlareNotification> now = m_pacer.offer(note); now && m_fallback)
        m_fallback(*now);
    if (const auto wait = m_pacer.due_in())
        m_balloon_timer.start(*wait);
    else
        m_balloon_timer.stop();
}

void DesktopNotifier::show_due_balloon()
{
    if (const std::optional<FlareNotification> due = m_pacer.take_due(); due && m_fallback)
        m_fallback(*due);
    // A timer that fired a little early tries again.
    if (const auto wait = m_pacer.due_in())
        m_balloon_timer.start(*wait);
}

void DesktopNotifier::on_action_invoked(uint id, const QString &action, const QDBusMessage &message)
{
    if (!from_service(message))
        return;
    bool ours = false;
    for (const uint shown : std::as_const(m_ids))
        ours = ours || shown == id;
    if (ours && (action == DEFAULT_ACTION || action == SHOW_GRAPH_ACTION))
        Q_EMIT show_graph_requested();
}

void DesktopNotifier::on_closed(uint id, uint reason, const QDBusMessage &message)
{
    if (!from_service(message))
        return;
    // Only the user's own dismissal silences the flare's later updates; one
    // that expired, or that the service closed, is raised anew by them.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (it.value() == id) {
            if (reason == CLOSED_BY_USER)
                m_gone.insert(it.key());
            m_ended.remove(it.key());
            it = m_ids.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vantrel
