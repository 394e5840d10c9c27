#pragma once

#include "ui/dialogs/modaldialogs.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The open-log action shared by the monitor window's "Open Flare Log" and the
// history window's "Open Log File": creates the flare log with its header
// when it is missing, then hands it to the desktop's default handler.

namespace vantrel {

// Hands a file to the desktop; false when no program took it
// (QDesktopServices::openUrl in the program, a recorder in the tests).
using FileOpener = std::function<bool(const QUrl &)>;

// Where no program opens CSV files, says so in an information box of
// `dialogs` over `parent`, with the file's path to copy. Returns
// whether a program took the file. `open` defaults to QDesktopServices,
// whose handler reports a program that fails later (DesktopOpenReports).
bool open_flare_log_file(const QString &flare_log_path, QWidget *parent, const ModalDialogs &dialogs,
                         const FileOpener &open = {});

// The box's title and text: "Open Flare Log", "No program is set up to open
// CSV files here. The flare log is:\n{native path}".
QString no_log_program_title();
QString no_log_program_text(const QString &flare_log_path);

// The same box for a file or web address no program opened: the flare log's
// for a file, "Open Link" with "No program opened this address here (is a
// web browser set up?). The address is:\n{address}" for a link.
void tell_open_failure(const QUrl &url, QWidget *parent, const ModalDialogs &dialogs);

} // namespace vantrel
