#pragma once

#include "core/display/traymark.h"

#include <QIcon>
#include <QPointF>

#include <array>

class QImage;

namespace vantrel {

// The tray icon of each class level: the application icon with a small dot
// of the class colour in its lower right corner, none below C; a grey dot
// barred white while the reading is out of date. Each variant
// is drawn once, when first asked for.
class TrayIcons final
{
public:
    // Edge of the square the marks are drawn on; the tray scales it down.
    static constexpr int ICON_SIZE = 64;

    explicit TrayIcons(const QIcon &base);

    const QIcon &icon(TrayMark mark);

    // The square image of a variant, as the tray is given it.
    static QImage draw(const QIcon &base, TrayMark mark);
    // The dot's centre and radius on the ICON_SIZE square.
    static QPointF mark_centre();
    static double mark_radius();

private:
    QIcon m_base;
    std::array<QIcon, TRAY_MARK_COUNT> m_icons;
};

} // namespace vantrel
