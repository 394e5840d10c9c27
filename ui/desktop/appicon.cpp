#include "ui/desktop/appicon.h"

#include "core/settings/apppaths.h"

#include <QFileInfo>

namespace vantrel {

QIcon application_icon()
{
    // One icon shared by every window, the tray and the dialogs (QIcon is
    // implicitly shared), so the PNG is decoded once per size, not once per
    // window. Made on first use, after the application object; never
    // destroyed, since a static's pixmaps would go after the application.
    static const QIcon *const icon = [] {
        const QString path = resource_path(QLatin1StringView(APP_ICON_FILE));
        return new QIcon(QFileInfo(path).isFile() ? QIcon(path) : QIcon());
    }();
    return *icon;
}

} // namespace vantrel
