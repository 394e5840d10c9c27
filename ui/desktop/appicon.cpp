#include "ui/desktop/appicon.h"

#include "core/settings/apppaths.h"

#include <QFileInfo>

namespace vantrel {

QIcon application_icon()
{
    const QString path = resource_path(QLatin1StringView(APP_ICON_FILE));
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

} // namespace vantrel
