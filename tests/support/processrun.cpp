/*
 * Runs a program synchronously and collects its output; a failed start, a timeout or a crash
 * leaves the default result, with exit code -1.
 */
#include "processrun.h"

#include <QProcess>

ProcessRun run_process(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                       int timeout_ms)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProcessRun run;
    // On a timeout the QProcess destructor kills the program.
    if (!process.waitForFinished(timeout_ms) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exit_code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
