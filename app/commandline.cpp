#include "app/commandline.h"

#include "app/cleanuphelper.h"

#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString PROGRAM = u"vantrel"_s;
constexpr int USAGE_ERROR_EXIT_CODE = 2;

// The options QApplication and its platform plugins read themselves (as Qt's
// documentation of QGuiApplication, QApplication and the X11 platform lists
// them): accepted here so that they reach Qt, and kept out of the help.
const QStringList QT_OPTIONS_WITH_VALUE =
    u"platform platformpluginpath platformtheme plugin qwindowgeometry qwindowicon qwindowtitle session "
    "style stylesheet qmljsdebugger display geometry title icon name visual"_s.split(u' ');
const QStringList QT_SWITCHES = u"reverse testability widgetcount nograb dograb sync"_s.split(u' ');

const QString DESCRIPTION = u"Watches the GOES solar X-ray flux from NOAA SWPC, alerts to solar flares\n"
                            "with sounds and windows, and logs each flare's class and phase to a CSV file."_s;

const QString EPILOGUE = u"\nQt's own options, such as -platform offscreen or -style Fusion, pass on to Qt.\n"
                         "Settings, files and how the flare phases follow a real flare: man vantrel\n"_s;

// Qt wraps option descriptions itself.
const QString CLEANUP_DESCRIPTION =
    u"Internal, not for typing: the packed single-file build starts a copy of the program as "
    "--cleanup-temp PID FOLDER [LOG] when it quits; that copy waits for the run to end, removes "
    "the run's extraction folder FOLDER and notes what it did in LOG."_s;

// Qt's help starts with a usage line built from the program's path, which
// is not known before the application object exists; this one names the command.
QString with_usage_line(const QString &help)
{
    return u"Usage: %1 [options]\n"_s.arg(PROGRAM) + help.section(u'\n', 1);
}

// The usage line and the description: the help up to its first empty line.
QString first_lines(const QString &help)
{
    return help.left(help.indexOf(u"\n\n"_s) + 1);
}

void print(const QString &text, FILE *stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine::CommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-platform" is one option, as Qt reads it, not the letters -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(DESCRIPTION);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Shows this help and exits."_s);
    const QCommandLineOption version({u"v"_s, u"version"_s},
                                     u"Shows the program's name and version and exits."_s);
    const QCommandLineOption keep_drill_folder(
        u"keep-drill-folder"_s, u"In a fire drill (scripts/run --drill), keeps the drill's temporary folder "
                                "with its flare log when the monitor quits, and prints its path on standard "
                                "error."_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(keep_drill_folder);
    const std::string_view cleanup_name = CLEANUP_SWITCH.substr(2); // without the dashes
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(cleanup_name.data(), qsizetype(cleanup_name.size())), CLEANUP_DESCRIPTION));
    for (const QString &name : QT_OPTIONS_WITH_VALUE + QT_SWITCHES) {
        QCommandLineOption option(name);
        if (QT_OPTIONS_WITH_VALUE.contains(name))
            option.setValueName(u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    m_help = with_usage_line(parser.helpText()) + EPILOGUE;
    if (!parser.parse(arguments)) {
        m_request = Request::UsageError;
        m_error = parser.errorText();
    } else if (parser.isSet(help)) {
        m_request = Request::ShowHelp;
    } else if (parser.isSet(version)) {
        m_request = Request::ShowVersion;
    }
    m_keep_drill_folder = parser.isSet(keep_drill_folder);
}

QStringList CommandLine::arguments_of(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString CommandLine::reply() const
{
    switch (m_request) {
    case Request::StartMonitor:
        return {};
    case Request::ShowHelp:
        return m_help;
    case Request::ShowVersion:
        return u"Vantrel %1\n"_s.arg(QStringLiteral(VANTREL_VERSION));
    case Request::UsageError:
        return u"%1: %2\n%3Try '%1 --help' for more information.\n"_s.arg(PROGRAM, m_error,
                                                                          first_lines(m_help));
    }
    return {};
}

int CommandLine::exit_code() const
{
    return m_request == Request::UsageError ? USAGE_ERROR_EXIT_CODE : 0;
}

int CommandLine::answer() const
{
    print(reply(), m_request == Request::UsageError ? stderr : stdout);
    return exit_code();
}

} // namespace vantrel
