#include "app/audiowarning.h"
#include "app/cleanuphelper.h"
#include "app/commandline.h"
#include "app/drillrun.h"
#include "app/flareapp.h"
#include "app/singleinstance.h"
#include "app/unixsignals.h"
#include "core/settings/apppaths.h"
#include "core/settings/usersettings.h"
#include "core/tuning.h"
#include "feeds/backgroundfetch.h"
#include "platform/platform.h"
#include "ui/desktop/sessionbus.h"
#include "ui/desktop/urlopener.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <cstdio>
#include <memory>

using namespace vantrel;

namespace {

bool has_display()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

int report_data_folder_failure(int argc, char **argv, const QString &error)
{
    const QString message = QStringLiteral("Vantrel cannot start: %1.").arg(error);
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (has_display()) {
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), message);
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Cleanup mode comes before everything else: no data folder, no Qt.
    if (is_cleanup_command_line(argc, argv))
        return _cleanup_temp_and_exit(argc, argv);
    // What the packer handed this run is this run's alone: no child inherits it.
    take_extraction_dir_from_environment();

    // --help, --version and mistyped options end here, before the data folder
    // and the application object (which needs a display) exist.
    const CommandLine command_line(CommandLine::arguments_of(argc, argv));
    if (command_line.request() != CommandLine::Request::StartMonitor)
        return command_line.answer();

    say_no_audio_device_once();

    QString error;
    const QString data_dir = get_app_data_dir(&error);
    if (data_dir.isEmpty())
        return report_data_folder_failure(argc, argv, error);

    // Qt connects to the session bus while the window is built, and waits for
    // it without a time limit.
    const QStringList session_bus_addresses = leave_silent_session_bus();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    // The log's handler and the browser start in the user's environment.
    install_desktop_url_handler();

    // One monitor per flare log: a later start with the same data folder
    // brings the running monitor forward and ends.
    SingleInstance instance(data_dir);
    if (const StartRole role = instance.start(); role != StartRole::Monitor) {
        // A packed start unpacked itself all the same: its folder goes too.
        spawn_temp_cleanup(extraction_dir().toStdString(),
                           DataPaths::in_folder(data_dir).cleanup_log_path.toStdString());
        return instance.print_report(role);
    }

    const QString drill_folder = drill_folder_from_environment();
    int exit_code = 0;
    {
        // Watch for SIGINT/SIGTERM/SIGHUP before the first poll, so one that arrives
        // while the window is being built still ends the run cleanly.
        UnixSignalWatcher signals_watcher;
        FlareApp window({.paths = DataPaths::in_folder(data_dir),
                         .settings = Settings::from_environment(),
                         .user_settings = std::make_shared<UserSettings>(UserSettings::default_path()),
                         .session_bus_addresses = session_bus_addresses,
                         .drill = !drill_folder.isEmpty()});
        QObject::connect(&signals_watcher, &UnixSignalWatcher::quit_requested, &window, &FlareApp::quit_app);
        QObject::connect(&instance, &SingleInstance::show_requested, &window, &FlareApp::show_from_tray);
        window.show_at_start();
        exit_code = app.exec();
    }
    // The window is gone and its fetches are cancelled; their threads end by
    // themselves, and a short wait lets them do so before the libraries they
    // use are torn down.
    BackgroundFetch::wait_for_workers(FETCH_EXIT_WAIT);
    if (!drill_folder.isEmpty())
        end_drill(drill_folder, command_line.keeps_drill_folder(),
                  QFile::decodeName(platform::temp_folder().string().c_str()));
    return exit_code;
}
