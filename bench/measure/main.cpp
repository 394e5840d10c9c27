// vantrel-measure: the figures the Google Benchmarks cannot give, taken
// against a loopback feed that behaves like a static file server: bytes on
// the wire, the window freeze per poll, CPU of the idle event loop, and the
// built program's start-up, memory and idle CPU.

#include "measures.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

using namespace vantrel::measure;

namespace {

[[noreturn]] void usage(const char *message)
{
    std::fprintf(stderr,
                 "%s\nusage: vantrel-measure wire|freeze|pulse [--day FILE.json]\n"
                 "       vantrel-measure program --program PATH [--day FILE.json]\n",
                 message);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage("no measurement named");
    const QByteArray what = argv[1];
    QString day = QStringLiteral(VANTREL_SHARED_FIXTURES "/goes15-2012-06-01-1m.json");
    QString program;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--day") == 0)
            day = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--program") == 0)
            program = QString::fromLocal8Bit(argv[i + 1]);
        else
            usage("unknown option");
    }
    // The in-process windows never need a screen; the built program gets the X display.
    if (what != "program" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QString error;
    const auto versions = FeedVersions::from_day_file(day, error);
    if (!versions) {
        std::fprintf(stderr, "vantrel-measure: %s: %s\n", qPrintable(day), qPrintable(error));
        return 1;
    }
    if (what == "wire")
        return measure_wire(*versions);
    if (what == "freeze")
        return measure_freeze(*versions);
    if (what == "pulse")
        return measure_pulse();
    if (what == "program") {
        if (program.isEmpty())
            usage("program needs --program PATH");
        return measure_program(*versions, program);
    }
    usage("unknown measurement");
}
