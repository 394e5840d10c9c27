// vantrel-measure: the figures the Google Benchmarks cannot give, taken
// against a loopback feed that behaves like a static file server: bytes on
// the wire, the window freeze per poll, CPU of the idle event loop, and the
// built program's start-up, memory and idle CPU.

#include "measures.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::measure;

namespace {

// A compile-time path into the source tree, so the default works from whatever directory the tool
// is started in, as long as that tree is still there.
const QString DEFAULT_DAY = QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/goes15-2012-06-01-1m.json");

// Goes to stderr, which keeps error text apart from the figure lines that scripts/bench gathers.
void print_error(const QString &message)
{
    std::fputs(qPrintable(message + u'\n'), stderr);
}

// Ends the process with status 2, so a caller can tell a wrong command line from a measurement
// that failed with 1. Being noreturn, it also lets the code after each check rely on the checked
// condition. std::exit does not unwind main, so the destructors of its locals are not run.
[[noreturn]] void fail_usage(const QString &message)
{
    print_error(message + QStringLiteral("\n(vantrel-measure --help lists the measurements)"));
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    // The parser is filled and run before QApplication exists, because the requested measurement
    // decides which platform plugin QApplication will load.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The program-level figures of scripts/bench, one per line:\n"
        "figure<TAB>name<TAB>value<TAB>unit<TAB>note.\n"
        "  wire     bytes on the wire a day, conditional and naive\n"
        "  eclipse  bytes on the wire with the secondary satellite's feed: a normal hour and a\n"
        "           72-minute eclipse of the primary\n"
        "  freeze   how long each poll keeps the event loop from turning, 10 Mbit/s, 40 ms link\n"
        "  silent   the longest the event loop stands still in a minute against a server that\n"
        "           never answers\n"
        "  pulse    CPU of the event loop at rest, with and without the X-class alert window\n"
        "  program  start-up, memory and idle CPU of the built program (needs an X display,\n"
        "           xdotool and libfaketime)\n"
        "  startup  the program's start-up alone, beside a bare Qt window of the same Qt, as a\n"
        "           ratio (needs an X display and xdotool)\n"
        "  handover a second start until the running monitor's window is back on screen\n"
        "           (needs an X display, xdotool and openbox)"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption day_option(
        {QStringLiteral("day")},
        QStringLiteral("The recorded day the feed is made of (default: %1).")
            .arg(QStringLiteral("resources/replays/goes15-2012-06-01-1m.json")),
        QStringLiteral("FILE.json"), DEFAULT_DAY);
    const QCommandLineOption program_option(
        {QStringLiteral("program")},
        QStringLiteral("The built program, for the program, startup and handover measurements."),
        QStringLiteral("PATH"));
    parser.addOptions({day_option, program_option});
    parser.addPositionalArgument(
        QStringLiteral("measurement"),
        QStringLiteral("wire, eclipse, freeze, silent, pulse, program, startup or handover."));

    // QCoreApplication::arguments() needs an application object, so the list is built from argv by
    // hand. The program name stays at index 0, where parse() expects it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Unlike process(), parse() returns false on an error instead of exiting. The result is kept
    // until the application object is there and is acted on below.
    const bool parsed = parser.parse(arguments);
    // value(0) gives an empty string when no measurement was named. That counts as an in-process
    // one here and is turned down by the count check further down.
    const QString what = parser.positionalArguments().value(0);
    // The in-process windows never need a screen; the built program gets the X display.
    const bool runs_program = what == u"program" || what == u"startup" || what == u"handover";
    // Has to happen before QApplication is constructed, which reads the variable once. A platform
    // already set by the caller is left alone.
    if (!runs_program && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrel-measure"));
    // A measurement may close its windows while it still needs the event loop; with Qt's default,
    // closing the last one would end that loop.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!parsed)
        fail_usage(parser.errorText());
    if (parser.isSet(help))
        parser.showHelp();
    // Both no name and several names are refused: "wire freeze" gives a count of 2 and ends with
    // status 2 rather than running the first.
    if (parser.positionalArguments().size() != 1)
        fail_usage(QStringLiteral("name one measurement"));

    // Loaded ahead of the dispatch, so an unreadable recording ends even silent and pulse with
    // status 1, although neither is handed the day.
    QString error;
    const auto recording = feedsim::Recording::load(parser.value(day_option), error);
    if (!recording) {
        print_error(QStringLiteral("vantrel-measure: %1: %2").arg(parser.value(day_option), error));
        return 1;
    }
    const RepeatedDay day(*recording);
    if (what == u"wire")
        return measure_wire(day);
    // Takes the path of the recording instead of the repeated day that the other feed measurements
    // share.
    if (what == u"eclipse")
        return measure_eclipse_wire(parser.value(day_option));
    if (what == u"freeze")
        return measure_freeze(day);
    if (what == u"silent")
        return measure_silent();
    if (what == u"pulse")
        return measure_pulse();
    // Checked once for the three measurements that start the built program, so the branches below
    // can pass the option's value on without testing it.
    if (runs_program && !parser.isSet(program_option))
        fail_usage(QStringLiteral("program, startup and handover need --program PATH"));
    if (what == u"program")
        return measure_program(day, parser.value(program_option));
    if (what == u"startup")
        return measure_program_startup(day, parser.value(program_option));
    if (what == u"handover")
        return measure_handover(day, parser.value(program_option));
    fail_usage(QStringLiteral("unknown measurement ") + what);
}
