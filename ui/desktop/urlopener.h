#pragma once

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
// log's handler. Linux and the BSDs start xdg-open for it; elsewhere (or
// without xdg-open) QDesktopServices's own way does.
void open_with_desktop(const QUrl &url);

// Makes QDesktopServices::openUrl, which every link and open action of the
// program goes through, open web addresses and files with open_with_desktop.
// Once, after the application object exists.
void install_desktop_url_handler();

} // namespace vantrel
