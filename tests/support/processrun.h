#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run to its end: what it printed and how it ended.
struct ProcessRun
{
    int exit_code = -1; // -1 when it did not end by itself within the time
    QString out;
    QString err;
};

// Runs `program` with `arguments` in `env` and waits for it (UTF-8 output).
ProcessRun run_process(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       int timeout_ms = 30000);
