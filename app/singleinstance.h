#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace vantrel {

// How long a second start waits for the running instance to answer, and how
// long the running instance keeps a connection that asks nothing.
inline constexpr std::chrono::milliseconds HANDOVER_TIMEOUT{2000};
// Pause between connection attempts while the running instance is not
// listening yet (it takes the lock a moment before it listens).
inline constexpr int HANDOVER_RETRY_MS = 50;
// The lock file in the data folder.
inline constexpr const char INSTANCE_LOCK_FILE[] = "vantrel.lock";

// What a start of the program turns out to be.
enum class StartRole {
    Monitor,    // this start holds the lock: it runs the monitor
    HandedOver, // another instance holds it and brought its window forward
    NoAnswer,   // another instance holds it and did not answer in time
    LockFailed, // the lock file cannot be created at all
    StrangerAnswered, // a process of another user answered on the socket
    UncheckableLock,  // a lock this machine cannot check (another machine's) and no answer
};

// What a start that is not the monitor prints, and its exit code.
struct StartReport
{
    int exit_code = 0;
    bool to_stderr = false;
    QString line;
};

// One monitor per flare log. The first start with a data folder holds a lock
// file in it and listens on a local socket named after it, in the user's
// private runtime folder; a later start with the same folder asks that
// instance to show its monitor window and ends, trusting only an answer from
// a process of the same user. A lock left by a killed instance is stale (its
// process is gone) and taken over.
// Needs the Qt application object: the socket runs on its event loop.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(const QString &data_dir, QObject *parent = nullptr,
                            std::chrono::milliseconds handover_timeout = HANDOVER_TIMEOUT);
    ~SingleInstance() override;

    // Takes the lock and starts listening, or hands over to the instance that
    // holds it. Waits at most the hand-over time-out for an answer.
    StartRole start();
    // Stops listening and gives the lock up; also done when the event loop
    // quits and on destruction. Safe to call more than once.
    void release();

    // The local socket name for a data folder: the same for every spelling of
    // one folder, different per folder and per user, short whatever the path.
    static QString server_name(const QString &data_dir);
    // Where that socket lives: the server name in the private runtime folder
    // (see runtimefolder.h); empty, with the reason in `error`, when there is
    // no such folder. The bare server name on Windows.
    static QString socket_path(const QString &data_dir, QString *error = nullptr);
    // The line a start that does not become the monitor prints, for a start
    // that waited `handover_timeout` for an answer.
    static StartReport report(StartRole role, const QString &data_dir,
                              std::chrono::milliseconds handover_timeout = HANDOVER_TIMEOUT);
    // Prints the report of this start (nothing for the monitor); returns its exit code.
    int print_report(StartRole role) const;

Q_SIGNALS:
    // A later start asked for the monitor window.
    void show_requested();

private:
    void listen();
    bool hand_over();
    bool lock_can_be_checked();
    void on_new_connection();
    void answer(QLocalSocket *socket);

    QString m_data_dir;
    std::chrono::milliseconds m_handover_timeout;
    QString m_server_name;
    QString m_no_socket_reason;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    bool m_stranger_answered = false;
};

} // namespace vantrel
