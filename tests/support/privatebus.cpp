/*
 * Gives a test its own D-Bus daemon and a notification service that records its calls. The
 * constructor writes a config, lets dbus-daemon fork and takes address and pid from its output; on
 * a failure the address stays empty, which is what is_running() checks. The service keeps the
 * connection given to register_on(), and unregister() gives the name back on that same one.
 */
#include "privatebus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Whether the process runs still; a zombie waiting for its reaper has ended.
bool is_alive(pid_t pid)
{
    // Signal 0 only tests that the pid exists, which holds for a zombie too, hence the look at
    // /proc.
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The name may itself hold parentheses, so the last one counts: in "42 (dbus-daemon) S 1" it
    // is at index 15 and the state at 17.
    const qsizetype name_end = text.lastIndexOf(')'); // "pid (name) state ..."
    return name_end < 0 || text.mid(name_end + 2, 1) != "Z";
}

const QString NOTIFICATIONS = u"org.freedesktop.Notifications"_s;
const QString NOTIFICATIONS_PATH = u"/org/freedesktop/Notifications"_s;

// A session bus without service directories, listening in the test's folder.
QByteArray bus_config(const QString &folder)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        + folder.toUtf8()
        + "</listen>\n  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

} // namespace

PrivateBus::PrivateBus()
{
    if (!m_dir.isValid())
        return;
    QFile config(m_dir.filePath(u"bus.conf"_s));
    if (!config.open(QIODevice::WriteOnly) || config.write(bus_config(m_dir.path())) < 0)
        return;
    config.close();
    QProcess daemon;
    // The forked daemon is not the process QProcess tracks, so the printed pid is what the
    // destructor needs to end it.
    daemon.start(u"dbus-daemon"_s, {u"--config-file="_s + config.fileName(), u"--fork"_s, u"--print-address=1"_s,
                                    u"--print-pid=1"_s});
    // It forks and its first process ends once the bus listens.
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
        return;
    const QStringList lines = QString::fromUtf8(daemon.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return;
    m_pid = lines[1].trimmed().toLongLong();
    m_address = lines[0].trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    // On its way out the daemon removes its socket, in the folder that goes
    // next: it must be gone first, or the two removals race.
    QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired() && is_alive(pid_t(m_pid)))
        QThread::msleep(5);
}

QString PrivateBus::socket_path() const
{
    // "unix:path=...,guid=..."
    const qsizetype start = m_address.indexOf(u"path="_s) + 5;
    // For "unix:path=/tmp/b,guid=1" start is 10 and the comma is at 16, which gives "/tmp/b".
    return m_address.mid(start, m_address.indexOf(u',', start) - start);
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

bool RecordingNotificationService::register_on(QDBusConnection bus)
{
    m_bus = bus;
    // The object is exported before the name is taken, so a client that sees the name appear finds
    // the object there.
    return m_bus.registerObject(NOTIFICATIONS_PATH, this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(NOTIFICATIONS);
}

void RecordingNotificationService::unregister()
{
    m_bus.unregisterService(NOTIFICATIONS);
    m_bus.unregisterObject(NOTIFICATIONS_PATH);
}

uint RecordingNotificationService::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                                          const QString &summary, const QString &body, const QStringList &actions,
                                          const QVariantMap &hints, int expire_timeout)
{
    // A replacement keeps its id unless that one has expired or new_id_on_replace is set:
    // replacing 3 answers 3, but after 3 has expired it answers the next fresh id. Fresh ids start
    // at 1, because 0 in replaces_id means nothing is replaced.
    const bool replaces = replaces_id != 0 && !new_id_on_replace && !m_expired.contains(replaces_id);
    const uint id = replaces ? replaces_id : ++m_next_id;
    calls.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, id});
    if (expire_at_once) {
        m_expired.append(id);
        // The zero timer fires from the event loop, after this slot has returned its id, so the
        // caller can match the signal to the notification.
        QTimer::singleShot(0, this, [this, id] { Q_EMIT NotificationClosed(id, 1); });
    }
    return id;
}

QStringList RecordingNotificationService::GetCapabilities()
{
    return {u"actions"_s, u"body"_s};
}

void RecordingNotificationService::CloseNotification(uint id)
{
    closed.append(id);
    // Reason 3 marks a close by request, and it is sent for whatever id is asked, known or not.
    Q_EMIT NotificationClosed(id, 3);
}
