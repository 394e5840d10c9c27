#pragma once

#include "core/radio/geopoint.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

// Where the Radio Map window draws what, for a window size: the title, the
// map (equirectangular, 2:1, whole pixels so the band image maps 1:1), the
// legend and the status line under it; and latitude/longitude <-> pixel on
// the map. Computed apart from the paint so tests and the cursor share it.

namespace vantrel {

class RadioMapGeometry final
{
public:
    explicit RadioMapGeometry(QSize window);

    const QRectF &title() const { return m_title; }
    const QRect &map() const { return m_map; }
    // The colour bar of the legend; its labels go under it.
    const QRectF &legend_bar() const { return m_legend_bar; }
    const QRectF &legend_labels() const { return m_legend_labels; }
    const QRectF &status() const { return m_status; }

    QPointF to_pixel(GeoPoint point) const;
    // None outside the map.
    std::optional<GeoPoint> to_geo(QPointF pixel) const;
    // The x of a frequency on the legend bar (clamped to its scale).
    double legend_x(double mhz) const;

private:
    QRectF m_title;
    QRect m_map;
    QRectF m_legend_bar;
    QRectF m_legend_labels;
    QRectF m_status;
};

// The colour of an absorbed band on the map and the legend: the radio
// line's colours, each at the band under the Sun of its level's lowest flux
// (limegreen at the scale's 5 MHz, R1 at 15, R2 at 22, R3 at 25, R4 at 35
// MHz), blended in between; the top colour above the scale.
QColor radio_map_band_colour(double mhz);

} // namespace vantrel
