#include "ui/tray/trayicons.h"

#include "core/display/palette.h"

#include <QImage>
#include <QPainter>

namespace vantrel {

namespace {

// A dot big enough to read on a 16-24 px panel, ringed dark so that it
// stands out on a yellow or red sun as on a light or dark panel.
constexpr double MARK_RADIUS_SHARE = 0.22;
constexpr double RING_SHARE = 0.05;

} // namespace

TrayIcons::TrayIcons(const QIcon &base)
    : m_base(base)
{
    m_icons[std::size_t(TrayMark::None)] = base;
}

QPointF TrayIcons::mark_centre()
{
    const double offset = ICON_SIZE * (1.0 - MARK_RADIUS_SHARE - RING_SHARE);
    return {offset, offset};
}

double TrayIcons::mark_radius()
{
    return ICON_SIZE * MARK_RADIUS_SHARE;
}

QImage TrayIcons::draw(const QIcon &base, TrayMark mark)
{
    QImage image(ICON_SIZE, ICON_SIZE, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!base.isNull())
        base.paint(&painter, image.rect());
    if (const char *colour = tray_mark_colour(mark)) {
        painter.setPen(QPen(QColor::fromString(QLatin1StringView(palette::WINDOW_BG)), ICON_SIZE * RING_SHARE));
        painter.setBrush(QColor::fromString(QLatin1StringView(colour)));
        painter.drawEllipse(mark_centre(), mark_radius(), mark_radius());
    }
    if (mark == TrayMark::Outage) {
        // A bar across the grey dot: no reading, unlike any class's plain dot.
        const double half = mark_radius() * 0.6;
        painter.setPen(QPen(Qt::white, ICON_SIZE * RING_SHARE * 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(mark_centre() - QPointF(half, 0), mark_centre() + QPointF(half, 0));
    }
    return image;
}

const QIcon &TrayIcons::icon(TrayMark mark)
{
    QIcon &cached = m_icons[std::size_t(mark)];
    if (cached.isNull() && mark != TrayMark::None)
        cached = QIcon(QPixmap::fromImage(draw(m_base, mark)));
    return cached;
}

} // namespace vantrel
