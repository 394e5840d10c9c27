/*
 * Wraps QDesktopServices::openUrl in a UrlOpener, dropping the bool it returns.
 */
#include "ui/urlopener.h"

#include <QDesktopServices>

namespace vantrel {

UrlOpener desktop_url_opener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

} // namespace vantrel
