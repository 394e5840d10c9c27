#pragma once

#include <QUrl>

#include <functional>

// How windows open web addresses: the desktop's default handler in the
// program, a recorder in the tests.

namespace vantrel {

using UrlOpener = std::function<void(const QUrl &)>;

// Opens with QDesktopServices; a failure of the desktop is not reported.
UrlOpener desktop_url_opener();

} // namespace vantrel
