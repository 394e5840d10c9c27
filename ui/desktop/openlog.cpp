/*
 * Opens the flare log through the desktop and, when no program takes a file or link, shows its
 * path or address in a box built from shared wording.
 */
#include "ui/desktop/openlog.h"

#include "log/flarelog.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vantrel {

bool open_flare_log_file(const QString &flare_log_path, QWidget *parent, const ModalDialogs &dialogs,
                         const FileOpener &open)
{
    FlareLog(flare_log_path).ensure_exists();
    const QUrl url = QUrl::fromLocalFile(flare_log_path);
    // An empty `open` tests false, which selects QDesktopServices; true means the URL was handed
    // over, and a program started for it can still fail later.
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    // Without a word the click would seem to do nothing: the path lets the
    // user open the file some other way.
    if (!opened && dialogs.information)
        dialogs.information(parent, no_log_program_title(), no_log_program_text(flare_log_path));
    return opened;
}

QString no_log_program_title()
{
    return u"Open Flare Log"_s;
}

QString no_log_program_text(const QString &flare_log_path)
{
    // On Windows, C:/logs/a.csv reads C:\logs\a.csv here, ready to paste.
    return u"No program is set up to open CSV files here. The flare log is:\n"_s +
           QDir::toNativeSeparators(flare_log_path);
}

void tell_open_failure(const QUrl &url, QWidget *parent, const ModalDialogs &dialogs)
{
    if (!dialogs.information)
        return;
    if (url.isLocalFile()) {
        dialogs.information(parent, no_log_program_title(), no_log_program_text(url.toLocalFile()));
        return;
    }
    // toDisplayString drops any password the address carries, keeping it off the screen.
    dialogs.information(parent, u"Open Link"_s,
                        u"No program opened this address here (is a web browser set up?). The address is:\n"_s +
                            url.toDisplayString());
}

} // namespace vantrel
