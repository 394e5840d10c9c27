#include "ui/desktop/appicon.h"

#include "core/settings/apppaths.h"

#include <QImageReader>
#include <QPixmap>

namespace vantrel {

namespace {

QIcon read_icon()
{
    // Read as the PNG it is: asked to guess, the reader would load every
    // image-format plug-in to see whether one claims the file first.
    QImageReader reader(resource_path(QLatin1StringView(APP_ICON_FILE)), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

QIcon application_icon()
{
    // One icon shared by every window, the tray and the dialogs (QIcon is
    // implicitly shared), so the PNG is decoded once, not once per window.
    // Made on first use, after the application object; never destroyed,
    // since a static's pixmaps would go after the application.
    static const QIcon *const icon = new QIcon(read_icon());
    return *icon;
}

} // namespace vantrel
