/*
 * Paints a world map of the absorbed HF band for the latest X-ray reading, with the title, legend
 * and status line placed by RadioMapGeometry. The setters store their input and ask for a repaint;
 * paintEvent() then works everything out from the members, with now() giving the moment for the
 * Sun and the raster. Two images are kept between paints: the coastlines, drawn again on a new
 * size, and the finished map, drawn again on a new raster or size. A single-shot timer, started on
 * show and stopped on hide, repaints at the turn of the minute.
 */
#include "ui/radiomap/radiomapwindow.h"

#include "core/display/palette.h"
#include "core/radio/coastline.h"
#include "core/radio/radiomaptext.h"
#include "core/radio/solarposition.h"
#include "core/text/numbertext.h"
#include "core/tuning.h"
#include "ui/desktop/appicon.h"
#include "ui/look/plotlook.h"
#include "ui/windowing/onclosed.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace vantrel::plotlook;

namespace vantrel {

namespace {

constexpr int INITIAL_WIDTH = 760;
constexpr int INITIAL_HEIGHT = 470;
constexpr int MIN_WIDTH = 420;
constexpr int MIN_HEIGHT = 300;

// The map's own shades: the day side a little lighter than the window, the
// night side darker; the band is laid over the day side at BAND_OPACITY.
constexpr char NIGHT_SIDE[] = "#03060b";
constexpr double BAND_OPACITY = 0.75;
constexpr int COAST_ALPHA = 170;
constexpr int TERMINATOR_ALPHA = 220;
constexpr double TERMINATOR_STEP_PX = 2.0;
constexpr double SUN_RADIUS = 5.0;
constexpr double STATION_RADIUS = 4.0;
constexpr int LEGEND_TICK_MHZ = 5;
constexpr std::chrono::milliseconds MINUTE_TURN_SLACK{50};
// The band colours by tenths of a MHz from the scale's foot to its top.
constexpr int STEPS_PER_MHZ = 10;
// The + 1 counts both ends of the scale: 5 to 35 MHz would give 30 * 10 + 1 = 301 colours.
constexpr int BAND_STEPS = int(HF_MAP_MAX_MHZ - HF_MAP_MIN_MHZ) * STEPS_PER_MHZ + 1;

UtcTime system_now()
{
    // The system clock may tick finer than a microsecond, and chrono goes to a coarser unit only
    // by an explicit cast, which drops the rest.
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// The coastline inside the program; none (the map without it) if it
// cannot be read.
const Coastline &world_coastline()
{
    // Read and parsed on the first call, then shared by all windows. A failed read is kept as
    // well, as an empty coastline, and is not tried again.
    static const Coastline coastline = [] {
        QFile file(u":/coastline/coastline.bin"_s);
        if (!file.open(QIODevice::ReadOnly))
            return Coastline();
        return parse_coastline(file.readAll()).value_or(Coastline());
    }();
    return coastline;
}

// The day side's pixel for each tenth of a MHz on the scale.
const std::array<QRgb, BAND_STEPS> &band_pixels()
{
    static const std::array<QRgb, BAND_STEPS> pixels = [] {
        std::array<QRgb, BAND_STEPS> out{};
        const QColor day = colour(palette::BUTTON_HOVER);
        for (int i = 0; i < BAND_STEPS; ++i) {
            const QColor band = radio_map_band_colour(HF_MAP_MIN_MHZ + double(i) / STEPS_PER_MHZ);
            // Each channel goes BAND_OPACITY of the way from the day shade to the band colour: 40
            // under 200 gives 40 + 160 * 0.75 = 160. Blending here once per step leaves
            // map_image() a plain table lookup per pixel.
            out[std::size_t(i)] =
                qRgb(int(std::lround(day.red() + (band.red() - day.red()) * BAND_OPACITY)),
                     int(std::lround(day.green() + (band.green() - day.green()) * BAND_OPACITY)),
                     int(std::lround(day.blue() + (band.blue() - day.blue()) * BAND_OPACITY)));
        }
        return out;
    }();
    return pixels;
}

} // namespace

RadioMapWindow::RadioMapWindow(QWidget *parent, OnClosed on_closed, Clock clock)
    : QWidget(parent)
    , m_on_closed(std::move(on_closed))
    , m_clock(clock ? std::move(clock) : Clock(system_now))
{
    setWindowTitle(title());
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(u"background-color: %1; color: %2;"_s.arg(QLatin1StringView(palette::WINDOW_BG),
                                                            QLatin1StringView(palette::TEXT)));
    // Without tracking, Qt sends move events only while a button is held, and the readout would
    // not follow the pointer.
    setMouseTracking(true);
    // Single shot, because start_minute_timer() works out each wait anew from now(); a fixed
    // interval would keep whatever offset it started with.
    m_minute_timer.setSingleShot(true);
    connect(&m_minute_timer, &QTimer::timeout, this, [this] {
        update();
        start_minute_timer();
    });
}

void RadioMapWindow::set_reading(std::optional<double> flux, const FlareClass &flare_class,
                                 std::optional<UtcTime> time, bool stale)
{
    m_flux = flux;
    m_flare_class = flare_class;
    m_time = time;
    // Taken together with the time tag: now() adds the clock time passed since this moment to the
    // tag, so the two must be set as a pair.
    m_read_at = m_clock();
    m_stale = stale;
    setWindowTitle(title());
    update();
}

// Changes how now() runs without touching the reading. With a tag of 12:00 that came ten minutes
// ago, a stale window shows 12:00; when it turns current again it jumps to 12:10, since m_read_at
// is left as it was.
void RadioMapWindow::set_stale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    setWindowTitle(title());
    update();
}

void RadioMapWindow::set_station(std::optional<Station> station)
{
    m_station = std::move(station);
    update();
}

void RadioMapWindow::set_polar_caps(std::optional<PolarCapInputs> caps)
{
    // Equal inputs change nothing in the picture, so a repeated value costs no repaint.
    if (caps == m_caps)
        return;
    m_caps = caps;
    setWindowTitle(title());
    update();
}

QString RadioMapWindow::title() const
{
    const QString title = radio_map_title(m_flare_class, m_time, m_stale);
    return m_caps && pca_active(*m_caps) ? title + u" \u00b7 PCA"_s : title;
}

UtcTime RadioMapWindow::now() const
{
    // The title's time, not the computer's: a replay of an old day or the
    // feed's lag would put the Sun elsewhere. A current reading turns on
    // with the clock until the next; an old one stays at its time.
    if (!m_time)
        return m_clock();
    if (m_stale)
        return *m_time;
    // A reading tagged 12:00 that came at 12:03 gives 12:05 when the clock says 12:08. If the
    // clock is set back behind m_read_at, the difference is held at zero and the time stays at the
    // tag.
    return *m_time + std::max(UtcTime::duration::zero(), m_clock() - m_read_at);
}

double RadioMapWindow::raster_flux() const
{
    // The raster takes a plain double, so a missing flux goes in as NaN; a 0 would pass for a
    // measured value.
    return m_flux.value_or(std::nan(""));
}

GeoPoint RadioMapWindow::subsolar() const
{
    // Cut down to the whole minute, so the point holds still between two turns: 12:34:56 gives the
    // Sun of 12:34.
    return subsolar_point(std::chrono::floor<std::chrono::minutes>(now()));
}

QString RadioMapWindow::status_text() const
{
    const RadioMapGeometry geometry(size());
    const GeoPoint sun = subsolar();
    // The cursor is kept in window pixels and turned into a place on each call, so it stays right
    // after a resize. Over the title or legend to_geo() gives none and the hint is shown instead.
    const std::optional<GeoPoint> place = m_cursor ? geometry.to_geo(*m_cursor) : std::nullopt;
    QString text = place ? radio_map_readout(*place, m_flux, sun) : u"Point at the map to read a place"_s;
    if (m_station)
        text += u"   "_s + station_line_text(*m_station, m_flux, sun, m_caps);
    return text;
}

// Takes the raster that m_rasters handed out last, at the map's size: the image is marked with
// m_rasters.computations(), so a raster fetched earlier would be stored under the wrong count.
const QImage &RadioMapWindow::map_image(const RadioMapGeometry &geometry, const HfAbsorptionRaster &raster)
{
    const QSize size = geometry.map().size();
    if (m_coast_image.size() != size) {
        m_coast_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_coast_image.fill(Qt::transparent);
        QPainter painter(&m_coast_image);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor coast = colour(palette::TEXT);
        coast.setAlpha(COAST_ALPHA);
        painter.setPen(QPen(coast, 1.0));
        // to_pixel() gives window coordinates, while the image starts at its own 0,0; the map's
        // corner is taken off each point.
        const QPointF origin = geometry.map().topLeft();
        QPolygonF polyline;
        for (const auto &line : world_coastline()) {
            polyline.clear();
            for (const GeoPoint &point : line)
                polyline << geometry.to_pixel(point) - origin;
            painter.drawPolyline(polyline);
        }
        // No count of computations is -1, so the finished map, which has the old coastlines drawn
        // in, is made again below.
        m_map_image_raster = -1;
    }
    if (m_map_image_raster == m_rasters.computations() && m_map_image.size() == size)
        return m_map_image;

    m_map_image = QImage(size, QImage::Format_RGB32);
    const QRgb day = colour(palette::BUTTON_HOVER).rgb();
    const QRgb night = colour(NIGHT_SIDE).rgb();
    const auto &band = band_pixels();
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, which is what allows a whole row to be
        // written through this pointer.
        auto *line = reinterpret_cast<QRgb *>(m_map_image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The night marker is settled before the value is compared as a frequency. Above the
            // scale's foot the index is cut to the tenth below: with a foot of 5 MHz, 7.26 gives
            // 22.6 and so entry 22. Values past the top are held at the last entry before the
            // conversion to an index.
            const float mhz = raster.at(x, y);
            if (mhz == HF_RASTER_NIGHT)
                line[x] = night;
            else if (mhz < HF_MAP_MIN_MHZ)
                line[x] = day;
            else
                line[x] = band[std::size_t(
                    std::min<double>(BAND_STEPS - 1, (mhz - HF_MAP_MIN_MHZ) * STEPS_PER_MHZ))];
        }
    }
    // The line and the Sun's mark move only with the minute: drawn here too.
    QPainter painter(&m_map_image);
    painter.drawImage(0, 0, m_coast_image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The coastline image already starts at the map's corner and is drawn before this shift; the
    // two paint calls below work in window coordinates and need it.
    painter.translate(-geometry.map().topLeft());
    paint_terminator(painter, geometry, raster.subsolar);
    paint_sun(painter, geometry, raster.subsolar);
    m_map_image_raster = m_rasters.computations();
    return m_map_image;
}

void RadioMapWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour(palette::WINDOW_BG));
    const RadioMapGeometry geometry(size());

    painter.setPen(colour(palette::ACCENT));
    painter.setFont(title_font());
    painter.drawText(
        geometry.title(), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter.font()).elidedText(title(), Qt::ElideRight, geometry.title().width()));
    // In a window too small for a map the title still shows; the raster and the legend are left
    // out.
    if (geometry.map().isEmpty())
        return;

    // Must come before map_image(), which compares the cache's count after this call with the
    // count its stored image was made from.
    const HfAbsorptionRaster &raster = m_rasters.raster(raster_flux(), now(), geometry.map().size(), m_caps);
    painter.drawImage(geometry.map().topLeft(), map_image(geometry, raster));
    painter.setPen(colour(palette::BORDER));
    painter.drawRect(QRectF(geometry.map()).adjusted(-0.5, -0.5, 0.5, 0.5));

    painter.setRenderHint(QPainter::Antialiasing);
    paint_station(painter, geometry);
    paint_legend(painter, geometry);

    painter.setFont(label_font());
    painter.setPen(colour(palette::TEXT));
    painter.drawText(
        geometry.status(), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter.font()).elidedText(status_text(), Qt::ElideRight, geometry.status().width()));
}

void RadioMapWindow::paint_terminator(QPainter &painter, const RadioMapGeometry &geometry, GeoPoint sun)
{
    const QRect map = geometry.map();
    QPolygonF line;
    // QRect::right() is left + width - 1, so right() + 1 is the map's true right edge: left 10 and
    // width 700 run from 10 to 710. The result of to_geo() is read unchecked, so it has to count
    // both ends of the top edge as inside the map.
    for (double x = map.left(); x <= map.right() + 1; x += TERMINATOR_STEP_PX) {
        const double lon = geometry.to_geo({std::min<double>(x, map.right() + 1), double(map.top())})->lon;
        line << geometry.to_pixel({terminator_latitude(sun, lon), lon});
    }
    QColor pen = colour(palette::TEXT);
    pen.setAlpha(TERMINATOR_ALPHA);
    painter.setPen(QPen(pen, 1.5));
    // Keeps the 1.5 pixel wide line from spilling over the map's edge; clipping is switched off
    // again for what is drawn next.
    painter.setClipRect(map);
    painter.drawPolyline(line);
    painter.setClipping(false);
}

void RadioMapWindow::paint_sun(QPainter &painter, const RadioMapGeometry &geometry, GeoPoint sun)
{
    painter.setPen(QPen(colour(palette::WINDOW_BG), 1.5));
    painter.setBrush(colour(palette::C_CLASS));
    painter.drawEllipse(geometry.to_pixel(sun), SUN_RADIUS, SUN_RADIUS);
    painter.setBrush(Qt::NoBrush);
}

// Drawn on the window over the finished map and not into the cached image, so a new station needs
// no new map.
void RadioMapWindow::paint_station(QPainter &painter, const RadioMapGeometry &geometry) const
{
    if (!m_station)
        return;
    const QPointF at = geometry.to_pixel(m_station->point);
    painter.setPen(QPen(colour(palette::ACCENT), 1.5));
    painter.drawEllipse(at, STATION_RADIUS, STATION_RADIUS);
    painter.drawLine(at - QPointF(STATION_RADIUS * 2, 0), at + QPointF(STATION_RADIUS * 2, 0));
    painter.drawLine(at - QPointF(0, STATION_RADIUS * 2), at + QPointF(0, STATION_RADIUS * 2));
}

void RadioMapWindow::paint_legend(QPainter &painter, const RadioMapGeometry &geometry) const
{
    const QRectF bar = geometry.legend_bar();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // One stop per whole MHz, placed as a share of the bar's width from 0 to 1 as QLinearGradient
    // wants it; Qt blends between the stops.
    for (int mhz = int(HF_MAP_MIN_MHZ); mhz <= int(HF_MAP_MAX_MHZ); ++mhz)
        gradient.setColorAt((geometry.legend_x(mhz) - bar.left()) / bar.width(), radio_map_band_colour(mhz));
    painter.fillRect(bar, gradient);

    painter.setFont(label_font());
    painter.setPen(colour(palette::MUTED));
    const QRectF labels = geometry.legend_labels();
    const QFontMetricsF metrics(painter.font());
    for (int mhz = int(HF_MAP_MIN_MHZ); mhz <= int(HF_MAP_MAX_MHZ); mhz += LEGEND_TICK_MHZ) {
        const QString text = mhz == int(HF_MAP_MAX_MHZ) ? fixed_text(mhz, 0) + u" MHz"_s : fixed_text(mhz, 0);
        const double width = metrics.horizontalAdvance(text);
        // Centres the label under its tick but keeps it inside the row: a 20 pixel label for a
        // tick at the left edge 100 would start at 90 and is moved to 100. std::clamp needs a row
        // at least as wide as the label.
        const double x =
            std::clamp(geometry.legend_x(mhz) - width / 2, labels.left(), labels.right() - width);
        painter.drawText(QRectF(x, labels.top(), width + 1, labels.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void RadioMapWindow::set_cursor(std::optional<QPointF> cursor)
{
    m_cursor = cursor;
    // Only the status line depends on the cursor, so only its strip is repainted; toAlignedRect()
    // rounds outwards to cover it whole.
    update(RadioMapGeometry(size()).status().toAlignedRect());
}

void RadioMapWindow::mouseMoveEvent(QMouseEvent *event)
{
    set_cursor(event->position());
}

void RadioMapWindow::leaveEvent(QEvent *)
{
    set_cursor(std::nullopt);
}

void RadioMapWindow::start_minute_timer()
{
    // Just past the next turn of the minute, when the raster's minute changes.
    using namespace std::chrono;
    const UtcTime time = now();
    const auto next = floor<minutes>(time) + RADIO_MAP_REDRAW;
    // The cast drops the part of a millisecond, which alone would make the wait a little short;
    // the slack more than makes up for it. With a redraw each minute, 12:00:20.0004 leaves 39999 +
    // 50 = 40049 ms.
    m_minute_timer.start(duration_cast<milliseconds>(next - time) + MINUTE_TURN_SLACK);
}

void RadioMapWindow::showEvent(QShowEvent *event)
{
    start_minute_timer();
    QWidget::showEvent(event);
}

// While hidden nothing is redrawn by the timer. The setters still store new readings, and showing
// the window paints from them and starts the wait again.
void RadioMapWindow::hideEvent(QHideEvent *event)
{
    m_minute_timer.stop();
    QWidget::hideEvent(event);
}

void RadioMapWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, m_on_closed);
}

} // namespace vantrel
