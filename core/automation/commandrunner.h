#pragma once

#include "core/automation/eventcommand.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>

// Runs the user's command on events on a thread of its own: the poll hands an
// event over and goes on; starting the program, watching it end and telling
// why it could not start happen there. A command still running when the
// program quits is left to run.

namespace vantrel {

class CommandWorker;

class CommandRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandRunner)

public:
    explicit CommandRunner(std::chrono::milliseconds hang_after = COMMAND_HANG_AFTER,
                           QObject *parent = nullptr);
    ~CommandRunner() override;

    // Neither waits.
    void set_choice(const CommandChoice &choice);
    void post(const AutomationEvent &event);

    // The last thing told: a start, a failure, events dropped.
    const QString &status() const { return m_status; }

Q_SIGNALS:
    void status_changed(const QString &status);
    // A command started for an event, and its process id; the command of a kind ended.
    void started(vantrel::AutomationEventKind kind, long pid);
    void ended(vantrel::AutomationEventKind kind);

private:
    void tell(const QString &status);

    QThread m_thread;
    CommandWorker *m_worker;
    QString m_status;
};

} // namespace vantrel
