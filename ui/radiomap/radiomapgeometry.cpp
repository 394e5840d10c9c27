/*
 * Lays out the radio map window from its size and converts between map pixels, coordinates and
 * legend positions. The constructor fixes the rectangles once, so a resized window needs a new
 * geometry. Colours are separate: they are blended between stops derived from the blackout levels.
 */
#include "ui/radiomap/radiomapgeometry.h"

#include "core/radio/hfabsorptionmap.h"
#include "core/radio/radioblackout.h"
#include "core/tuning.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel {

namespace {

constexpr int MARGIN = 8;
constexpr int TITLE_HEIGHT = 24;
constexpr int GAP = 6;
constexpr int LEGEND_BAR_HEIGHT = 10;
constexpr int LEGEND_LABEL_HEIGHT = 14;
constexpr int STATUS_HEIGHT = 18;
// Comes to 6 + 10 + 14 + 6 + 18 + 8 = 62 pixels.
constexpr int BELOW_MAP = GAP + LEGEND_BAR_HEIGHT + LEGEND_LABEL_HEIGHT + GAP + STATUS_HEIGHT + MARGIN;

struct ColourStop
{
    double mhz;
    QColor colour;
};

// The scale's foot, then each level's colour at its band.
std::array<ColourStop, std::size(RADIO_BLACKOUT_LEVELS) + 1> colour_stops()
{
    std::array<ColourStop, std::size(RADIO_BLACKOUT_LEVELS) + 1> stops;
    stops[0] = {HF_MAP_MIN_MHZ, QColor(QLatin1StringView(radio_level_colour(0)))};
    // Levels are shifted by one, as slot 0 holds the foot of the scale.
    for (std::size_t i = 0; i < std::size(RADIO_BLACKOUT_LEVELS); ++i)
        stops[i + 1] = {hf_subsolar_mhz(RADIO_BLACKOUT_LEVELS[i].flux),
                        QColor(QLatin1StringView(radio_level_colour(RADIO_BLACKOUT_LEVELS[i].level)))};
    return stops;
}

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

RadioMapGeometry::RadioMapGeometry(QSize window)
{
    const int width = std::max(0, window.width() - 2 * MARGIN);
    const int height = std::max(0, window.height() - TITLE_HEIGHT - BELOW_MAP);
    // The map is twice as wide as high, like 360 by 180 degrees, and an even width halves exactly.
    // A window of 800 by 500 leaves 784 by 414, so the map is 784 by 392. Too small a window gives
    // an empty map.
    const int map_width = std::min(width, 2 * height) / 2 * 2;
    const int left = MARGIN + (width - map_width) / 2;
    m_title = QRectF(MARGIN, 0, width, TITLE_HEIGHT);
    m_map = QRect(left, TITLE_HEIGHT, map_width, map_width / 2);
    // QRect::bottom() is the last row inside the map, hence the + 1.
    const double below = m_map.bottom() + 1 + GAP;
    m_legend_bar = QRectF(left, below, map_width, LEGEND_BAR_HEIGHT);
    m_legend_labels = QRectF(left, below + LEGEND_BAR_HEIGHT, map_width, LEGEND_LABEL_HEIGHT);
    m_status = QRectF(left, m_legend_labels.bottom() + GAP, map_width, STATUS_HEIGHT);
}

QPointF RadioMapGeometry::to_pixel(GeoPoint point) const
{
    // Latitude grows upwards and pixels downwards, so it is subtracted from 90; latitude 0,
    // longitude 0 lands in the map's middle.
    return {m_map.left() + (point.lon + 180.0) / 360.0 * m_map.width(),
            m_map.top() + (90.0 - point.lat) / 180.0 * m_map.height()};
}

std::optional<GeoPoint> RadioMapGeometry::to_geo(QPointF pixel) const
{
    // An empty map would make the divisions below divide by zero.
    if (m_map.isEmpty())
        return std::nullopt;
    const double x = (pixel.x() - m_map.left()) / m_map.width();
    const double y = (pixel.y() - m_map.top()) / m_map.height();
    if (x < 0 || x > 1 || y < 0 || y > 1)
        return std::nullopt;
    return GeoPoint{90.0 - y * 180.0, -180.0 + x * 360.0};
}

double RadioMapGeometry::legend_x(double mhz) const
{
    // Values beyond the scale land on the nearer end of the bar.
    const double t = std::clamp((mhz - HF_MAP_MIN_MHZ) / (HF_MAP_MAX_MHZ - HF_MAP_MIN_MHZ), 0.0, 1.0);
    return m_legend_bar.left() + t * m_legend_bar.width();
}

QColor radio_map_band_colour(double mhz)
{
    // Built on the first call and shared by later ones.
    static const auto stops = colour_stops();
    mhz = std::min(mhz, HF_MAP_MAX_MHZ);
    if (mhz <= stops.front().mhz)
        return stops.front().colour;
    // Relies on stops rising in MHz. The earlier tests have failed by then, so mhz lies above the
    // previous stop and the divisor is positive. Between stops at 10 and 20 MHz, 12.5 would blend
    // a quarter of the way.
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (mhz <= stops[i].mhz)
            return blend(stops[i - 1].colour, stops[i].colour,
                         (mhz - stops[i - 1].mhz) / (stops[i].mhz - stops[i - 1].mhz));
    return stops.back().colour;
}

} // namespace vantrel
