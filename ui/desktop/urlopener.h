#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

// How windows open web addresses: the desktop's default handler in the
// program, a recorder in the tests.

namespace vantrel {

using UrlOpener = std::function<void(const QUrl &)>;

// Opens with QDesktopServices; a failure of the desktop is not reported.
UrlOpener desktop_url_opener();

// Hands `url` (a web address or a local file) to the desktop's handler for
// it, in the environment the user started the program with: what the run set
// for itself alone (a session bus left out) never reaches the browser or the
// log's handler. Linux and the BSDs start xdg-open for it, without waiting:
// when it cannot start or ends with a non-zero status ("no method
// available" is 3), `failed` runs later, on this thread. Elsewhere
// QDesktopServices's own way opens it, and `failed` runs at once when it
// could not.
void open_with_desktop(const QUrl &url, std::function<void()> failed = {});

// Where the opens of QDesktopServices::openUrl report back: every link and
// open action of the program goes through it.
class DesktopOpenReports final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOpenReports)

public:
    // The one of the application, made by install_desktop_url_handler; null before.
    static DesktopOpenReports *instance();

Q_SIGNALS:
    // No program opened it: the desktop has none for it, or the one it has failed.
    void open_failed(const QUrl &url);

private:
    friend void install_desktop_url_handler();
    explicit DesktopOpenReports(QObject *parent);
};

// Makes QDesktopServices::openUrl open web addresses and files with
// open_with_desktop, reporting a failure to DesktopOpenReports. Once, after
// the application object exists.
void install_desktop_url_handler();

} // namespace vantrel
