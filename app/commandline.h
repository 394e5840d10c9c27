#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The program's own reading of its command line, done before the data folder
// or any Qt object exists: --help and --version answer and end the run, an
// option nobody knows ends it with a usage error (exit code 2), and anything
// else starts the monitor. Qt's own options (-platform, -style, ...) pass
// untouched to the application object, which reads the whole command line.
// The cleanup mode is chosen earlier, by its own entry test.
class CommandLine final
{
public:
    enum class Request { StartMonitor, ShowHelp, ShowVersion, UsageError };

    // `arguments` as the program got them, its own path first.
    explicit CommandLine(const QStringList &arguments);
    static QStringList arguments_of(int argc, const char *const *argv);

    Request request() const { return m_request; }
    // --keep-drill-folder: a drill's temporary folder stays at quit.
    bool keeps_drill_folder() const { return m_keep_drill_folder; }
    // The text the request prints: help and version for standard output, the
    // error with the help's first lines for standard error; empty otherwise.
    QString reply() const;
    // 0, or 2 for a usage error.
    int exit_code() const;
    // Prints the reply on the stream it belongs to and returns the exit code.
    int answer() const;

private:
    Request m_request = Request::StartMonitor;
    bool m_keep_drill_folder = false;
    QString m_help;
    QString m_error;
};

} // namespace vantrel
