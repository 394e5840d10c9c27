#pragma once

#include "core/flare/flareclass.h"
#include "core/radio/hfabsorptionmap.h"
#include "core/radio/station.h"
#include "core/text/timetag.h"
#include "ui/radiomap/radiomapgeometry.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace vantrel {

// The Radio Map: the absorbed HF band over a world map (SWPC's D-RAP: the
// X-rays' part and, after a proton event, the polar caps') for the latest reading, the night side darkened,
// the point under the Sun marked; the cursor reads out a place, and a station, when set, gets its own line.
// While shown it redraws every minute, as the Sun moves. It draws everything itself; closing it only hides
// it.
class RadioMapWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RadioMapWindow)

public:
    using OnClosed = std::function<void()>;
    using Clock = std::function<UtcTime()>;

    // The Sun is drawn for the reading's time tag; `clock` (the system clock
    // when empty) turns it on from there while the reading is current, and
    // gives the time before the first reading.
    explicit RadioMapWindow(QWidget *parent = nullptr, OnClosed on_closed = {}, Clock clock = {});

    // The title as drawn and in the window's title bar.
    QString title() const;
    // What the status line under the map says now.
    QString status_text() const;
    // The point under the Sun as the next paint draws it.
    GeoPoint subsolar() const;
    bool redraw_timer_active() const { return m_minute_timer.isActive(); }
    // Time left until the next redraw.
    int redraw_in_ms() const { return m_minute_timer.remainingTime(); }
    // How many band rasters were computed so far (the paint cache at work).
    int raster_computations() const { return m_rasters.computations(); }

public Q_SLOTS:
    // The latest 0.1-0.8 nm flux (none before the first), its class, its
    // time tag, and whether it is old (the feed has stopped moving).
    void set_reading(std::optional<double> flux, const vantrel::FlareClass &flare_class,
                     std::optional<UtcTime> time, bool stale);
    // The reading has grown old (or is current again) since it was set.
    void set_stale(bool stale);
    // The user's station, or none.
    void set_station(std::optional<vantrel::Station> station);
    // The latest >=10 MeV proton flux and Kp: the polar caps' absorption,
    // added to the X-rays' from S1's flux up. None draws no caps.
    void set_polar_caps(std::optional<vantrel::PolarCapInputs> caps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    UtcTime now() const;
    double raster_flux() const;
    // The map layer (band, night side, coastlines, the day-night line and
    // the Sun's mark) of the raster for now,
    // drawn again only when the raster or the size changed.
    const QImage &map_image(const RadioMapGeometry &geometry, const HfAbsorptionRaster &raster);
    void set_cursor(std::optional<QPointF> cursor);
    void start_minute_timer();

    static void paint_terminator(QPainter &painter, const RadioMapGeometry &geometry, GeoPoint sun);
    static void paint_sun(QPainter &painter, const RadioMapGeometry &geometry, GeoPoint sun);
    void paint_station(QPainter &painter, const RadioMapGeometry &geometry) const;
    void paint_legend(QPainter &painter, const RadioMapGeometry &geometry) const;

    OnClosed m_on_closed;
    Clock m_clock;
    std::optional<double> m_flux;
    FlareClass m_flare_class;
    std::optional<UtcTime> m_time;
    UtcTime m_read_at{}; // the clock's time when the reading came
    bool m_stale = false;
    std::optional<Station> m_station;
    std::optional<PolarCapInputs> m_caps;
    std::optional<QPointF> m_cursor;

    QTimer m_minute_timer;
    HfAbsorptionMapCache m_rasters;
    QImage m_coast_image;
    QImage m_map_image;
    int m_map_image_raster = -1; // raster computation the map image shows
};

} // namespace vantrel
