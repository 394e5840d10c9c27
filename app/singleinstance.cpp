#include "app/singleinstance.h"

#include "app/runtimefolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>

#include <chrono>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The whole conversation: one request line, one answer line.
constexpr char SHOW_REQUEST[] = "show";
constexpr char SHOWN_ANSWER[] = "shown";
// A request is one short line; a peer that sends more is not one of ours.
constexpr qint64 MAX_REQUEST_BYTES = 64;
// Hex digits of the folder's hash in the socket name: short enough for any
// temporary folder within the 108 bytes of a Unix socket path.
constexpr int NAME_HASH_DIGITS = 24;

// Who may share a socket name: sockets of one user's instances only.
QByteArray user_key()
{
#ifdef Q_OS_UNIX
    return QByteArray::number(::getuid());
#else
    return qgetenv("USERNAME");
#endif
}

// Whether the process at the other end of the connected local socket runs as
// this user. Only such a peer can be one of our instances.
bool peer_is_this_user(const QLocalSocket &socket)
{
#if defined(Q_OS_LINUX)
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && peer.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(int(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true; // a named pipe of the user's session
#endif
}

void print_line(std::FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stream);
    std::fflush(stream);
}

} // namespace

SingleInstance::SingleInstance(const QString &data_dir, QObject *parent,
                               std::chrono::milliseconds handover_timeout)
    : QObject(parent)
    , m_data_dir(data_dir)
    , m_handover_timeout(handover_timeout)
    , m_server_name(socket_path(data_dir, &m_no_socket_reason))
    , m_lock(QDir(data_dir).filePath(QLatin1StringView(INSTANCE_LOCK_FILE)))
{
    // A lock counts as stale only when its process is gone, never for its age:
    // where the file system has no file locks (a network home folder) the
    // default would hand a running monitor's log to a second one after 30 s.
    m_lock.setStaleLockTime(std::chrono::milliseconds::zero());
    // The quit sequence ends the event loop; the folder is free from then on.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SingleInstance::release);
}

SingleInstance::~SingleInstance()
{
    release();
}

StartRole SingleInstance::start()
{
    if (m_lock.tryLock(0)) {
        // Without the socket later starts cannot reach this one and end with
        // an error; the log still has one writer.
        listen();
        return StartRole::Monitor;
    }
    if (m_lock.error() != QLockFile::LockFailedError)
        return StartRole::LockFailed;
    if (hand_over())
        return StartRole::HandedOver;
    if (m_stranger_answered)
        return StartRole::StrangerAnswered;
    return lock_can_be_checked() ? StartRole::NoAnswer : StartRole::UncheckableLock;
}

bool SingleInstance::lock_can_be_checked()
{
    // QLockFile takes over a lock whose process is gone, but only one of this
    // machine: a lock written elsewhere (a network home) or unreadable stays.
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock.getLockInfo(&pid, &host, &application) && pid > 0
           && (host.isEmpty() || host == QSysInfo::machineHostName());
}

void SingleInstance::release()
{
    if (m_server)
        m_server->close(); // removes the socket file
    m_lock.unlock();
}

QString SingleInstance::server_name(const QString &data_dir)
{
    const QFileInfo info(data_dir);
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    folder = folder.toLower();
#endif
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(user_key());
    hash.addData("\n");
    hash.addData(folder.toUtf8());
    return u"vantrel-"_s + QString::fromLatin1(hash.result().toHex().left(NAME_HASH_DIGITS));
}

QString SingleInstance::socket_path(const QString &data_dir, QString *error)
{
#ifdef Q_OS_UNIX
    // A bare name would go to $TMPDIR, shared by all users and different
    // between two starts with different temporary folders.
    const QString folder = private_runtime_folder(error);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(server_name(data_dir));
#else
    Q_UNUSED(error);
    return server_name(data_dir);
#endif
}

StartReport SingleInstance::report(StartRole role, const QString &data_dir,
                                   std::chrono::milliseconds handover_timeout)
{
    const QString folder = QDir::toNativeSeparators(data_dir);
    switch (role) {
    case StartRole::Monitor:
        break;
    case StartRole::HandedOver:
        return {
            0, false,
            u"Vantrel is already running with the data folder %1: its monitor window was brought forward."_s
                .arg(folder)};
    case StartRole::NoAnswer:
        return {1, true,
                u"Vantrel is already running with the data folder %1 but did not answer within %2 s; "
                "no second monitor was started."_s.arg(
                    folder, QString::number(double(handover_timeout.count()) / 1000))};
    case StartRole::LockFailed:
        return {1, true,
                u"Vantrel cannot create its lock file in the data folder %1; no monitor was started."_s.arg(
                    folder)};
    case StartRole::StrangerAnswered:
        return {1, true,
                u"Vantrel is already running with the data folder %1, but a process of another user answered "
                "on its socket; no second monitor was started."_s.arg(folder)};
    case StartRole::UncheckableLock: {
        const QString lock =
            QDir::toNativeSeparators(QDir(data_dir).filePath(QLatin1StringView(INSTANCE_LOCK_FILE)));
        return {1, true,
                u"Vantrel's lock file %1 was left by a monitor this machine cannot check (one on another machine, "
                "or the file is unreadable), and no monitor answered; no monitor was started. If no Vantrel runs "
                "with the data folder %2 on any machine, remove the lock file (rm '%1') and start again."_s
                    .arg(lock, folder)};
    }
    }
    return {};
}

int SingleInstance::print_report(StartRole role) const
{
    const StartReport start_report = report(role, m_data_dir, m_handover_timeout);
    if (!start_report.line.isEmpty())
        print_line(start_report.to_stderr ? stderr : stdout, start_report.line);
    return start_report.exit_code;
}

void SingleInstance::listen()
{
    // The monitor runs all the same: the lock keeps the log to one writer.
    const auto unreachable = [this](const QString &why) {
        print_line(stderr, u"Vantrel cannot listen for later starts (%1); a later start with the data folder %2 "
                           "will not find this monitor."_s.arg(why, QDir::toNativeSeparators(m_data_dir)));
    };
    if (m_server_name.isEmpty()) {
        unreachable(u"no private folder for its socket: "_s + m_no_socket_reason);
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::on_new_connection);
    // This start holds the lock, so a socket of this name was left by a
    // killed instance.
    QLocalServer::removeServer(m_server_name);
    if (!m_server->listen(m_server_name))
        unreachable(m_server_name + u": "_s + m_server->errorString());
}

bool SingleInstance::hand_over()
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    bool connected = false;
    bool finished = false;
    const auto finish = [&] {
        finished = true;
        loop.quit();
    };
    const auto read_answer = [&] {
        if (socket.canReadLine()) {
            answer = socket.readLine().trimmed();
            finish();
        }
    };

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, finish);
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(HANDOVER_RETRY_MS);
    connect(&retry, &QTimer::timeout, &socket, [&] { socket.connectToServer(m_server_name); });

    connect(&socket, &QLocalSocket::connected, &socket, [&] {
        connected = true;
        // Anyone else's answer would be a lie; it is not asked for.
        if (!peer_is_this_user(socket)) {
            m_stranger_answered = true;
            socket.abort();
            finish();
            return;
        }
        socket.write(SHOW_REQUEST);
        socket.write("\n");
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, read_answer);
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        read_answer();
        if (connected)
            finish();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        // The instance holding the lock may not be listening yet: ask again.
        if (!connected &&
            (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError))
            retry.start();
        else if (error != QLocalSocket::PeerClosedError)
            finish();
    });

    if (m_server_name.isEmpty())
        return false;
    deadline.start(m_handover_timeout);
    socket.connectToServer(m_server_name);
    if (!finished)
        loop.exec();
    return answer == SHOWN_ANSWER;
}

void SingleInstance::on_new_connection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never asks is not kept.
        QTimer::singleShot(m_handover_timeout, socket, &QLocalSocket::abort);
        answer(socket);
    }
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MAX_REQUEST_BYTES)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine().trimmed();
    if (request == SHOW_REQUEST) {
        // Nothing may escape into the event loop; without an answer the later
        // start says the instance did not answer.
        try {
            Q_EMIT show_requested();
            socket->write(SHOWN_ANSWER);
            socket->write("\n");
        } catch (...) {
        }
    }
    socket->disconnectFromServer();
}

} // namespace vantrel
