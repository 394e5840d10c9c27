/*
 * Runs the user's command off the caller's thread. CommandRunner posts choices and events to a
 * CommandWorker living on a thread of its own; the worker asks EventCommand what to do, carries
 * out the returned step and reports a failed start or an end back to it, since those reports free
 * the slot of that event kind. A program's end is found by polling its process id on a timer.
 * Status, start and end signals travel back queued to the CommandRunner's thread.
 */
#include "core/automation/commandrunner.h"

#include "platform/platform.h"

#include <QTimer>

#include <cstdio>
#include <system_error>

using namespace Qt::StringLiterals;

namespace vantrel {

// Lives on the runner's thread; every call reaches it queued.
class CommandWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandWorker)

public:
    // The timer is a child of the worker, so moveToThread() takes it along and check_ended() runs
    // on the worker's thread.
    explicit CommandWorker(std::chrono::milliseconds hang_after)
        : m_command(hang_after)
        , m_end_check(new QTimer(this))
    {
        m_end_check->setInterval(COMMAND_END_CHECK);
        connect(m_end_check, &QTimer::timeout, this, &CommandWorker::check_ended);
    }

    void set_choice(const CommandChoice &choice) { m_command.set_choice(choice); }

    void on_event(const AutomationEvent &event) { follow(m_command.on_event(event, now())); }

Q_SIGNALS:
    void told(const QString &status);
    void started(vantrel::AutomationEventKind kind, long pid);
    void ended(vantrel::AutomationEventKind kind);

private:
    static EventCommand::Instant now() { return std::chrono::steady_clock::now(); }

    void follow(const EventCommand::Step &step)
    {
        if (!step.note.isEmpty())
            tell(step.note);
        if (step.run)
            launch(*step.run);
    }

    void tell(const QString &note)
    {
        std::fprintf(stderr, "vantrel: %s\n", note.toLocal8Bit().constData());
        std::fflush(stderr);
        Q_EMIT told(note);
    }

    // EventCommand has already marked the kind as running, so each way out without a process goes
    // through start_failed(); otherwise the slot would stay taken. That call returns at most a
    // note and no run, so follow() does not come back here.
    void launch(const AutomationEvent &event)
    {
        const std::vector<std::string> user = platform::user_environment();
        const QString typed = m_command.choice().program.trimmed();
        const QString program = resolve_program(typed, user);
        if (program.isEmpty()) {
            follow(m_command.start_failed(event.kind, typed, u"not found on the PATH"_s));
            return;
        }
        std::vector<std::string> arguments{program.toStdString()};
        for (const QString &word : command_arguments(m_command.choice().arguments))
            arguments.push_back(word.toStdString());
        const platform::SpawnResult spawned =
            platform::spawn_watched(arguments, command_environment(event, user));
        if (spawned.pid <= 0) {
            const QString reason = QString::fromStdString(std::generic_category().message(spawned.error));
            follow(m_command.start_failed(event.kind, typed, reason));
            return;
        }
        // One process id per kind is enough, as EventCommand starts no second command of a kind
        // while the first is running; 0 means none.
        m_pids[std::size_t(event.kind)] = spawned.pid;
        Q_EMIT told(
            u"Ran \"%1\" for %2 %3"_s.arg(typed, automation_event_name(event.kind), event.flare_class));
        Q_EMIT started(event.kind, spawned.pid);
        if (!m_end_check->isActive())
            m_end_check->start();
    }

    void check_ended()
    {
        for (int i = 0; i < AUTOMATION_EVENT_KINDS; ++i) {
            const auto kind = AutomationEventKind(i);
            long &pid = m_pids[std::size_t(i)];
            if (pid <= 0 || !platform::process_has_ended(pid))
                continue;
            // Cleared before follow(), which may launch the waiting event of this kind and store
            // its new process id in the same place.
            pid = 0;
            Q_EMIT ended(kind);
            follow(m_command.ended(kind, now()));
        }
        // Asked after the loop, so a waiting event just launched keeps the timer going.
        if (!m_command.any_running())
            m_end_check->stop();
    }

    EventCommand m_command;
    QTimer *m_end_check;
    std::array<long, AUTOMATION_EVENT_KINDS> m_pids{};
};

CommandRunner::CommandRunner(std::chrono::milliseconds hang_after, QObject *parent)
    : QObject(parent)
    , m_worker(new CommandWorker(hang_after))
{
    m_thread.setObjectName(u"event command"_s);
    m_worker->moveToThread(&m_thread);
    // Deferred deletion still runs as the thread finishes, so the worker and its timer are
    // destroyed on the thread they live on.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &CommandWorker::told, this, &CommandRunner::tell);
    connect(m_worker, &CommandWorker::started, this, &CommandRunner::started);
    connect(m_worker, &CommandWorker::ended, this, &CommandRunner::ended);
    m_thread.start();
}

CommandRunner::~CommandRunner()
{
    // The worker never waits for a program, so this ends at once.
    m_thread.quit();
    m_thread.wait();
}

void CommandRunner::set_choice(const CommandChoice &choice)
{
    // The choice is captured by value, because the caller's reference may be gone by the time the
    // worker's thread runs this.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, choice] { worker->set_choice(choice); });
}

void CommandRunner::post(const AutomationEvent &event)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, event] { worker->on_event(event); });
}

void CommandRunner::tell(const QString &status)
{
    m_status = status;
    Q_EMIT status_changed(status);
}

} // namespace vantrel

#include "commandrunner.moc"
