/*
 * Creates the log before opening it, because the desktop can open only an existing file.
 */
#include "ui/openlog.h"

#include "log/flarelog.h"

#include <QDesktopServices>
#include <QUrl>

namespace vantrel {

void open_flare_log_file(const QString &flare_log_path)
{
    FlareLog(flare_log_path).ensure_exists();
    QDesktopServices::openUrl(QUrl::fromLocalFile(flare_log_path));
}

} // namespace vantrel
