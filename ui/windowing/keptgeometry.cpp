/*
 * Passes window geometry between Qt's byte format and the user settings.
 */
#include "ui/windowing/keptgeometry.h"

#include <QWidget>

namespace vantrel {

bool restore_geometry(QWidget *window, const UserSettings &settings, UserSetting setting)
{
    const QByteArray geometry = settings.geometry(setting);
    return window && !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void keep_geometry(const QWidget *window, UserSettings &settings, UserSetting setting)
{
    // Without a native window there is no handle, and the stored value stays as it was.
    if (window && window->windowHandle())
        settings.set_geometry(setting, window->saveGeometry());
}

} // namespace vantrel
