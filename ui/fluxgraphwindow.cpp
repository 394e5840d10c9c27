/*
 * Draws the recent flux as a line graph from data handed in beforehand. update_data() turns the
 * series into points and asks for a repaint; paintEvent() then builds one GraphMapping from the
 * plot rectangle and those points and hands it to the paint helpers, so that axes, thresholds,
 * line and time labels share one scale. The helpers run in a fixed order, because later ones draw
 * over earlier ones and rely on the font they leave in the painter.
 */
#include "ui/fluxgraphwindow.h"

#include "ui/appicon.h"
#include "ui/onclosed.h"
#include "core/palette.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int INITIAL_WIDTH = 480;
constexpr int INITIAL_HEIGHT = 240;
constexpr int MIN_WIDTH = 420;
constexpr int MIN_HEIGHT = 220;

constexpr QPointF TITLE_ORIGIN(8, 18);
constexpr int TITLE_POINT_SIZE = 10;
constexpr int LABEL_POINT_SIZE = 8;
constexpr double FLUX_LINE_WIDTH = 2.0;
constexpr double END_DOT_RADIUS = 4.0;
// Axis values sit right-aligned in the left margin, 6 px clear of the plot.
constexpr double AXIS_LABEL_X = 2;
constexpr double AXIS_LABEL_WIDTH = GRAPH_MARGIN_LEFT - 6;
constexpr double LABEL_HEIGHT = 16;
constexpr double TIME_LABEL_WIDTH = 80;
constexpr double TIME_LABEL_GAP = 4;
// Threshold labels start this far left of the plot's right edge, just above their line.
constexpr double THRESHOLD_LABEL_INSET = 18;
constexpr double THRESHOLD_LABEL_RISE = 3;

// Parses the text on each call; text that QColor cannot read gives an invalid colour rather than
// an error.
QColor colour(const char *hex)
{
    return QColor(QLatin1StringView(hex));
}

QFont title_font()
{
    QFont font(u"Segoe UI"_s, TITLE_POINT_SIZE);
    font.setBold(true);
    return font;
}

QFont label_font()
{
    return QFont(u"Consolas"_s, LABEL_POINT_SIZE);
}

} // namespace

FluxGraphWindow::FluxGraphWindow(QWidget *parent, OnClosed on_closed)
    : QWidget(parent)
    , _flare_class(u"-"_s)
    , _on_closed(std::move(on_closed))
{
    setWindowTitle(u"GOES Flux - last 6 hours"_s);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(u"background-color: %1; color: %2;"_s.arg(QLatin1StringView(palette::WINDOW_BG),
                                                            QLatin1StringView(palette::TEXT)));
}

void FluxGraphWindow::update_data(const FluxSeries &series, std::optional<double> rise_rate,
                                  const QString &flare_class)
{
    _points = graph_window_points(series);
    _rise_rate = rise_rate;
    // An empty class becomes the same "-" the constructor starts with, so the title and the line
    // colour are not asked about an empty string.
    _flare_class = flare_class.isEmpty() ? u"-"_s : flare_class;
    // Only schedules the paint: several updates before the next one end in a single repaint.
    update();
}

void FluxGraphWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Worked out from the present size at each paint, so a resize needs no handling of its own.
    const QRectF plot = graph_plot_rect(size());
    painter.fillRect(rect(), colour(palette::WINDOW_BG));

    painter.setPen(colour(palette::ACCENT));
    painter.setFont(title_font());
    painter.drawText(TITLE_ORIGIN, graph_title(_flare_class, _rise_rate));

    // One point makes no line and spans no time. The return also guards the front() and back()
    // calls in paint_flux_line(), which need a point to be there.
    if (_points.size() < 2) {
        painter.setPen(colour(palette::MUTED));
        painter.drawText(plot, Qt::AlignCenter, u"Waiting for flux data\u2026"_s);
        return;
    }

    const GraphMapping mapping(plot, _points);
    // Axis-parallel hairlines stay on whole pixels: smoothed, a 1 px line
    // smears into two half-bright rows and the frame and grid look soft.
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint_axes(painter, mapping);
    paint_thresholds(painter, mapping);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint_flux_line(painter, mapping);
    paint_time_labels(painter, mapping);
}

void FluxGraphWindow::paint_axes(QPainter &painter, const GraphMapping &mapping) const
{
    const QRectF &plot = mapping.plot();
    painter.setPen(QPen(colour(palette::BORDER), 1, Qt::SolidLine));
    // Without this the frame would be filled with whatever brush the painter holds.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // This font stays in the painter for the threshold and time labels, which set none themselves;
    // painted before the axes they would come out in the title font.
    painter.setFont(label_font());
    const QPen grid_pen(colour(palette::BUTTON_HOVER), 1, Qt::DotLine);
    const QPen label_pen(colour(palette::MUTED));
    for (const GridLine &line : graph_grid_lines(mapping)) {
        painter.setPen(grid_pen);
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
        painter.setPen(label_pen);
        // The box is centred on its grid line: at y 100 it runs from 92 to 108.
        painter.drawText(QRectF(AXIS_LABEL_X, line.y - LABEL_HEIGHT / 2, AXIS_LABEL_WIDTH, LABEL_HEIGHT),
                         Qt::AlignRight | Qt::AlignVCenter, line.label);
    }
}

void FluxGraphWindow::paint_thresholds(QPainter &painter, const GraphMapping &mapping) const
{
    const QRectF &plot = mapping.plot();
    for (const ThresholdLine &line : graph_threshold_lines(mapping)) {
        const QColor line_colour = colour(line.color);
        painter.setPen(QPen(line_colour, 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
        painter.setPen(line_colour);
        // A point given to drawText() is the start of the baseline, so the text stands above its
        // line: with the plot's right edge at 470 and the line at 100, it starts at 452, 97.
        painter.drawText(QPointF(plot.right() - THRESHOLD_LABEL_INSET, line.y - THRESHOLD_LABEL_RISE),
                         line.label);
    }
}

void FluxGraphWindow::paint_flux_line(QPainter &painter, const GraphMapping &mapping) const
{
    // The path starts at the first point, so the loop goes on from the second.
    QPainterPath path(mapping.map(_points.front().time, _points.front().flux));
    for (auto it = std::next(_points.begin()); it != _points.end(); ++it)
        path.lineTo(mapping.map(it->time, it->flux));

    const QColor line_colour = colour(flux_line_color(_flare_class));
    const QPen pen(line_colour, FLUX_LINE_WIDTH, Qt::SolidLine);
    painter.setPen(pen);
    // A path drawn with a brush is filled as if closed, which would colour the area between the
    // curve and a straight line from its end to its start.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    painter.setBrush(QBrush(line_colour, Qt::SolidPattern));
    // The pen is still the 2 px one and straddles the outline, so the dot reaches 5 px from its
    // centre, not 4.
    painter.drawEllipse(mapping.map(_points.back().time, _points.back().flux), END_DOT_RADIUS,
                        END_DOT_RADIUS);
}

void FluxGraphWindow::paint_time_labels(QPainter &painter, const GraphMapping &mapping) const
{
    const QRectF &plot = mapping.plot();
    const double top = plot.bottom() + TIME_LABEL_GAP;
    painter.setPen(colour(palette::MUTED));
    painter.drawText(QRectF(plot.left(), top, TIME_LABEL_WIDTH, LABEL_HEIGHT), Qt::AlignLeft,
                     graph_time_label(mapping.t0(), mapping.span_sec()));
    // The box ends at the plot's right edge and its text is right-aligned, so the newest time
    // finishes flush with the plot, as the oldest starts flush on the left.
    painter.drawText(QRectF(plot.right() - TIME_LABEL_WIDTH, top, TIME_LABEL_WIDTH, LABEL_HEIGHT),
                     Qt::AlignRight, graph_time_label(mapping.t1(), mapping.span_sec()));
}

void FluxGraphWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, _on_closed);
}

} // namespace vantrel
