#include <benchmark/benchmark.h>

#include <QApplication>

// The window benchmarks need an application object. It is made here, on the
// stack, so that it ends before the exit handlers tear down Qt's own globals:
// a static one outlives them and crashes at exit once a window was shown.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
