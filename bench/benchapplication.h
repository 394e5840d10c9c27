#pragma once

#include <QApplication>

// Widgets need an application object and the benchmark main makes none: one
// for the whole run, offscreen unless the caller chose a platform.
inline void ensure_bench_application()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantrel_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit it would go after Qt's own global objects, and
    // its input devices would crash on the way out.
    [[maybe_unused]] static const auto *app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}
