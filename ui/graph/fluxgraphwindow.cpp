/*
 * Draws the flux graph and keeps the user's view of it: scale, span, short channel and flare
 * marks. Menu actions and setters change the view through set_view(), which refreshes the menu,
 * cuts the points anew for another span and signals what changed. update_data() holds the longest
 * span in m_recent and m_short_recent, and the shown points are cut from these. Painting, read-out
 * and mark build their mapping from the same layout, points and scale, so they agree on positions.
 * paintEvent() paints back to front, with smoothing off for straight hairlines and on for the
 * curves.
 */
#include "ui/graph/fluxgraphwindow.h"

#include "core/flarelist/flarelisttext.h"
#include "core/display/palette.h"
#include "ui/desktop/appicon.h"
#include "ui/graph/flaremarks.h"
#include "ui/windowing/onclosed.h"
#include "ui/look/plotlook.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QColor>
#include <QContextMenuEvent>
#include <QDir>
#include <QHideEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace vantrel::plotlook;

namespace vantrel {

namespace {

constexpr int INITIAL_WIDTH = 480;
constexpr int INITIAL_HEIGHT = 240;
constexpr int MIN_WIDTH = 420;
constexpr int MIN_HEIGHT = 220;

constexpr QPointF TITLE_ORIGIN(8, 18);
constexpr double FLUX_LINE_WIDTH = 2.0;
constexpr double SHORT_LINE_WIDTH = 1.0;
constexpr double END_DOT_RADIUS = 4.0;
// Axis values sit right-aligned in the left margin, 3 px clear of the plot:
// room for a three-digit "2.95e-07".
constexpr double AXIS_LABEL_X = 0;
constexpr double AXIS_LABEL_WIDTH = GRAPH_MARGIN_LEFT - 3;
constexpr double LABEL_HEIGHT = 16;
// A time tick reaches this far below the plot's bottom edge, over its label.
constexpr double TIME_TICK_LENGTH = 3;
constexpr int SECONDS_PER_HOUR = 3600;
// Background kept clear around a label's ink on the plot, in px.
constexpr double LABEL_CLEARANCE = 1;
// The second plot: the proton line over the Kp bars, which are dimmed (an
// estimate's more so, with an outline), and its legend inside the top left.
constexpr double PROTON_LINE_WIDTH = 1.0;
constexpr int KP_BAR_ALPHA = 150;
constexpr int KP_ESTIMATE_ALPHA = 70;
constexpr QPointF SPACE_LEGEND_OFFSET(4, 11);
constexpr double KP_LABEL_GAP = 4;

// Text with its baseline starting at `at`, on a patch of background around
// its ink, so that no line drawn before runs through it.
void draw_clear_label(QPainter &painter, QPointF at, const QString &text, const QColor &text_colour)
{
    // The rectangle is relative to the start of the baseline, so its top is usually negative;
    // moving it by `at` puts it where drawText() will set the ink. It is measured in the painter's
    // current font, which callers must set first.
    const QRectF ink = QFontMetricsF(painter.font()).tightBoundingRect(text).translated(at);
    painter.fillRect(ink.adjusted(-LABEL_CLEARANCE, -LABEL_CLEARANCE, LABEL_CLEARANCE, LABEL_CLEARANCE),
                     colour(palette::WINDOW_BG));
    painter.setPen(text_colour);
    painter.drawText(at, text);
}

// `colour` at `alpha` over the window's background, as one opaque colour:
// an opaque fill of a large area costs far less than a blended one.
QColor on_background(const QColor &colour, int alpha)
{
    // Qualified because the parameter `colour` hides the function of that name.
    const QColor background = plotlook::colour(palette::WINDOW_BG);
    // Adding 127 rounds to the nearest value instead of down: 200 over 20 at alpha 150 is (30000 +
    // 2100 + 127) / 255 = 126, where plain division would give 125. Alpha 0 gives the background
    // and 255 the colour itself.
    const auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

} // namespace

FluxGraphWindow::FluxGraphWindow(QWidget *parent, OnClosed on_closed)
    : QWidget(parent)
    , m_on_closed(std::move(on_closed))
    , m_dialogs(ModalDialogs::standard())
{
    setWindowTitle(graph_window_title(m_view.span_hours));
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(u"background-color: %1; color: %2;"_s.arg(QLatin1StringView(palette::WINDOW_BG),
                                                            QLatin1StringView(palette::TEXT)));
    // Without tracking, move events come only while a mouse button is held, and the read-out would
    // not follow a hovering cursor.
    setMouseTracking(true);
    build_context_menu();
}

// The actions are wired to triggered, not toggled. follow_view_in_menu() calls setChecked(), which
// emits toggled but not triggered, so bringing the menu in line with the view does not call the
// setters again.
void FluxGraphWindow::build_context_menu()
{
    // An action's text is also what screen readers announce for its menu item.
    m_menu = new QMenu(this);
    // Without rules of its own the menu takes the window's flat background
    // and melts into the plot: give it the palette's button colours and a frame.
    m_menu->setStyleSheet(
        u"QMenu { background-color: %1; color: %2; border: 1px solid %3; }"
        " QMenu::item:selected { background-color: %4; }"
        " QMenu::item:disabled { color: %5; }"
        " QMenu::separator { height: 1px; background-color: %3; margin: 4px 6px; }"_s.arg(
            QLatin1StringView(palette::BUTTON_BG), QLatin1StringView(palette::TEXT),
            QLatin1StringView(palette::BORDER), QLatin1StringView(palette::BUTTON_HOVER),
            QLatin1StringView(palette::MUTED)));
    m_log_action = m_menu->addAction(u"Logarithmic scale"_s);
    m_log_action->setCheckable(true);
    connect(m_log_action, &QAction::triggered, this,
            [this](bool checked) { set_scale(checked ? GraphScale::Logarithmic : GraphScale::Linear); });

    m_short_action = m_menu->addAction(u"Show 0.05-0.4 nm"_s);
    m_short_action->setCheckable(true);
    connect(m_short_action, &QAction::triggered, this, &FluxGraphWindow::set_short_band_shown);

    m_menu->addSeparator();
    auto *spans = new QActionGroup(m_menu);
    spans->setExclusive(true);
    // The actions are stored in the order of GRAPH_SPAN_HOURS, because follow_view_in_menu() pairs
    // the two by index. Each handler captures its own copy of the hours.
    for (const int hours : GRAPH_SPAN_HOURS) {
        QAction *action = m_menu->addAction(graph_span_action_text(hours));
        action->setCheckable(true);
        spans->addAction(action);
        connect(action, &QAction::triggered, this, [this, hours] { set_span_hours(hours); });
        m_span_actions.push_back(action);
    }

    m_menu->addSeparator();
    m_flares_action = m_menu->addAction(u"Show SWPC flares"_s);
    m_flares_action->setCheckable(true);
    connect(m_flares_action, &QAction::triggered, this, &FluxGraphWindow::set_show_flares);
    // Connected after each action's own handling, so the view is taken first.
    for (QAction *action : m_menu->actions())
        connect(action, &QAction::triggered, this, &FluxGraphWindow::view_chosen);

    m_menu->addSeparator();
    // Added after the loop above, so that saving an image does not set off view_chosen.
    QAction *save_image = m_menu->addAction(u"Save Image\u2026"_s);
    connect(save_image, &QAction::triggered, this, &FluxGraphWindow::save_image);
    // Gives the new actions the checks of the view the window starts with.
    follow_view_in_menu();
}

void FluxGraphWindow::follow_view_in_menu()
{
    m_log_action->setChecked(m_view.scale == GraphScale::Logarithmic);
    m_short_action->setChecked(m_view.short_band);
    for (std::size_t i = 0; i < GRAPH_SPAN_HOURS.size(); ++i)
        m_span_actions[i]->setChecked(GRAPH_SPAN_HOURS[i] == m_view.span_hours);
    m_flares_action->setChecked(m_view.flare_marks);
    // In a view that shows no flare marks the switch is greyed out, but it keeps its check: the
    // choice counts again as soon as the scale or the span allows marks.
    m_flares_action->setEnabled(graph_shows_flare_marks(m_view.scale, m_view.span_hours));
}

void FluxGraphWindow::set_dialogs(ModalDialogs dialogs)
{
    // Takes the place of the standard dialogs from the constructor; save_image() uses them both to
    // ask for the file name and to report a failure.
    m_dialogs = std::move(dialogs);
}

void FluxGraphWindow::save_image()
{
    // Named after the newest sample shown and its satellite, in the user's pictures (or home) folder.
    const UtcTime newest =
        _points.empty()
            ? std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now())
            : _points.back().time;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The empty case needs its own test: a QDir made from an empty path stands for the working
    // directory, which would pass exists().
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = m_dialogs.save_file_name(
        this, u"Save graph image"_s, QDir(folder).filePath(graph_image_file_name(newest, m_satellite)),
        u"PNG images (*.png)"_s);
    // An empty path means that no file was chosen, which is not an error and gets no message.
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // The steps must run in this order, and the first to fail ends the chain. QSaveFile writes to
    // a temporary file and puts it in place only on commit(), so a failed save leaves an existing
    // image as it was. grab() renders the window through paintEvent(), so an open read-out or a
    // mark is in the picture too.
    if (!file.open(QIODevice::WriteOnly) || !grab().save(&file, "PNG") || !file.commit()) {
        m_dialogs.warning(this, u"Save Image failed"_s,
                          u"The graph could not be written to:\n%1\n%2"_s.arg(path, file.errorString()));
    }
}

void FluxGraphWindow::set_flare_list(std::shared_ptr<const FlareList> list)
{
    // The list is kept even while the view shows no marks, so that switching them on later needs
    // no new list; only the repaint is left out.
    m_flare_list = std::move(list);
    if (shows_flare_marks())
        update();
}

void FluxGraphWindow::set_show_flares(bool show)
{
    // Like the other single setters, this changes one field in a copy of the view and leaves the
    // comparing, the menu and the signals to set_view().
    GraphView view = m_view;
    view.flare_marks = show;
    set_view(view);
}

bool FluxGraphWindow::shows_flare_marks() const
{
    return m_view.shows_flare_marks();
}

void FluxGraphWindow::update_data(const FluxSeries &series, std::optional<double> rise_rate,
                                  const FlareClass &flare_class, const ShortBandSeries &short_series)
{
    // The longest span is kept first and the shown one cut from it, so that set_view() can widen
    // the graph without new data. A span of 24 hours is passed on as 24 * 3600 = 86400 seconds.
    m_recent = graph_window_points(series, GRAPH_LONGEST_SPAN_SECONDS);
    _points = graph_span_points(m_recent, m_view.span_hours * SECONDS_PER_HOUR);
    m_short_recent = graph_short_points(short_series, series, GRAPH_LONGEST_SPAN_SECONDS);
    m_short_points = graph_span_points(m_short_recent, m_view.span_hours * SECONDS_PER_HOUR);
    _rise_rate = rise_rate;
    m_flare_class = flare_class;
    // Taken from the newest sample, for the name of a saved image; an empty series resets it.
    m_satellite = series.empty() ? SatelliteValue{} : series.back().satellite;
    update();
}

// The one place where the view changes. A span that is not offered is replaced by the present one,
// while the other fields of the request still apply.
void FluxGraphWindow::set_view(GraphView view)
{
    const bool offered =
        std::find(GRAPH_SPAN_HOURS.begin(), GRAPH_SPAN_HOURS.end(), view.span_hours) != GRAPH_SPAN_HOURS.end();
    if (!offered)
        view.span_hours = m_view.span_hours;
    // The new view is stored before the menu is refreshed, because follow_view_in_menu() reads
    // m_view.
    const GraphView was = std::exchange(m_view, view);
    // Done even when the view turns out unchanged: a click flips an item's check before its
    // handler runs, so the menu may differ from the view although the view stayed as it was.
    follow_view_in_menu();
    if (view == was)
        return;
    // Only another span needs other points and another title; the scale and the switches draw from
    // the points already cut.
    if (view.span_hours != was.span_hours) {
        _points = graph_span_points(m_recent, view.span_hours * SECONDS_PER_HOUR);
        m_short_points = graph_span_points(m_short_recent, view.span_hours * SECONDS_PER_HOUR);
        setWindowTitle(graph_window_title(view.span_hours));
    }
    update();
    // The signals come last, when view, points and title agree, so a slot that reads them back
    // sees the new state. The short channel has a signal of its own; a change of it together with
    // the scale emits both.
    if (view.short_band != was.short_band)
        Q_EMIT short_band_shown_changed(view.short_band);
    if (view.scale != was.scale || view.span_hours != was.span_hours || view.flare_marks != was.flare_marks)
        Q_EMIT view_changed();
}

void FluxGraphWindow::set_scale(GraphScale scale)
{
    GraphView view = m_view;
    view.scale = scale;
    set_view(view);
}

void FluxGraphWindow::set_span_hours(int hours)
{
    GraphView view = m_view;
    view.span_hours = hours;
    set_view(view);
}

void FluxGraphWindow::set_short_band_shown(bool shown)
{
    GraphView view = m_view;
    view.short_band = shown;
    set_view(view);
}

std::span<const GraphPoint> FluxGraphWindow::shown_short_points() const
{
    // With the switch off the result is empty, as it is without data. Painting, mapping and
    // read-out all ask here, so none of them needs to test the switch to leave the channel out.
    if (!m_view.short_band)
        return {};
    return m_short_points;
}

// Replaces an earlier mark, widens or narrows the span if the event lies before its start, and
// returns the span then in force. Only the old end is tested, so an event later than the newest
// sample counts as held.
int FluxGraphWindow::mark_event(UtcTime time, const FlareClass &flare_class)
{
    m_mark = GraphMarker{time, flare_class};
    // Before the first data the span stays; the mark shows once data cover
    // it. A span that holds the event is the user's choice and stays too.
    const bool held = !m_recent.empty() && time >= m_recent.back().time - std::chrono::hours(m_view.span_hours);
    // With a span of 24 hours, an event 30 hours before the newest sample is not held, so
    // graph_span_containing() picks another span. If none reaches back that far, the last one
    // offered is taken and the mark may stay out of view.
    if (!m_recent.empty() && !held)
        set_span_hours(graph_span_containing(m_recent.back().time, time).value_or(GRAPH_SPAN_HOURS.back()));
    // Needed when the span stays, since set_view() then asks for no repaint; after a change of
    // span the two requests merge into one.
    update();
    return m_view.span_hours;
}

void FluxGraphWindow::clear_mark()
{
    if (!m_mark)
        return;
    m_mark.reset();
    update();
}

std::optional<MarkerLine> FluxGraphWindow::mark_line() const
{
    // The same limit as in paintEvent(): below two points no graph is drawn, so there is no place
    // for a mark on it.
    if (_points.size() < 2)
        return std::nullopt;
    return mark_line_on(mapping());
}

std::optional<MarkerLine> FluxGraphWindow::mark_line_on(const GraphMapping &mapping) const
{
    if (!m_mark)
        return std::nullopt;
    // Measured in the font that paint_mark() draws the label with. Were the two to differ, the
    // label would be placed for the wrong width.
    const double label_width = QFontMetricsF(label_font()).horizontalAdvance(m_mark->flare_class.text());
    return graph_marker_line(mapping, *m_mark, label_width);
}

GraphLayout FluxGraphWindow::layout() const
{
    return graph_layout(size(), shows_space_plot());
}

GraphMapping FluxGraphWindow::mapping() const
{
    // paintEvent() builds its mapping from the same four values. They must stay alike, or the
    // read-out and the mark would be worked out on another scale than the one drawn.
    return GraphMapping(layout().flux, _points, m_view.scale, shown_short_points());
}

void FluxGraphWindow::set_space_weather(const ProtonSeries *protons, const KpSeries *kp,
                                        const KpMinuteSeries *kp_minute)
{
    // A null series empties the points, so old proton data do not stay on show.
    m_space.protons = protons ? proton_points(*protons) : std::vector<GraphPoint>();
    m_space.kp = kp_intervals(kp, kp_minute);
    update();
}

std::optional<GraphReadout> FluxGraphWindow::readout() const
{
    if (!m_cursor || _points.size() < 2)
        return std::nullopt;
    return readout_on(mapping());
}

// Builds the text in steps: the flux sample nearest to hand from graph_readout(), then the short
// channel, proton flux and Kp, and the official flare. Needs a cursor to be set, which both
// callers check before the call.
std::optional<GraphReadout> FluxGraphWindow::readout_on(const GraphMapping &mapping) const
{
    const GraphLayout plots = layout();
    QPointF cursor = *m_cursor;
    // Over the second plot the cursor reads the same time as over the first.
    const bool over_space = plots.space && plots.space->contains(cursor);
    // Only this copy is moved, to the middle height of the flux plot, so that graph_readout()
    // finds it inside that plot; x, and with it the time, stays.
    if (over_space)
        cursor.setY(plots.flux.center().y());
    std::optional<GraphReadout> readout = graph_readout(mapping, _points, cursor);
    if (!readout)
        return readout;
    // The added values are looked up at the time of the sample read out, not at the cursor's exact
    // position, so the whole text speaks of one moment.
    const UtcTime time = _points[readout->index].time;
    readout->text += graph_short_readout(shown_short_points(), time);
    if (plots.space) {
        const SpacePlotMapping space(*plots.space, mapping, m_space);
        readout->text += space_readout_text(space.pfu_at(time), space.kp_at(time));
    }
    if (!m_flare_list || !shows_flare_marks())
        return readout;
    // The read-out names the official flare whose hours hold the sample read out.
    if (const auto flare = graph_flare_at(mapping, m_flare_list->flares, readout->x))
        readout->text += u" \u00b7 "_s + official_flare_name(m_flare_list->flares[*flare]);
    return readout;
}

void FluxGraphWindow::set_cursor(std::optional<QPointF> cursor)
{
    // Must be taken before m_cursor changes, because readout() works from it. A move of a few
    // pixels that stays on the same sample gives equal indexes and costs no repaint.
    const std::optional<GraphReadout> before = readout();
    m_cursor = cursor;
    const std::optional<GraphReadout> after = readout();
    // Repaint only when the read-out moves to another sample, appears or goes.
    if (before.has_value() != after.has_value() || (before && before->index != after->index))
        update();
}

void FluxGraphWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, unlike exec(), so the graph goes on updating under the open menu.
    m_menu->popup(event->globalPos());
    event->accept();
}

void FluxGraphWindow::keyPressEvent(QKeyEvent *event)
{
    // The menu key arrives as a context menu event; Shift+F10, the other
    // keyboard way to a context menu, does not on every platform.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // An open menu stays where it is. Without a mouse position to go by, it opens at the
        // centre of the plot.
        if (!m_menu->isVisible())
            m_menu->popup(mapToGlobal(graph_plot_rect(size()).center().toPoint()));
        event->accept();
        return;
    }
    // Other keys go on to the base class, which leaves those it does not handle to the parent.
    QWidget::keyPressEvent(event);
}

void FluxGraphWindow::mouseMoveEvent(QMouseEvent *event)
{
    set_cursor(event->position());
}

void FluxGraphWindow::leaveEvent(QEvent *)
{
    // Without this the line and the box would stay at the last position after the mouse has left
    // the window.
    set_cursor(std::nullopt);
}

void FluxGraphWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = graph_plot_rect(size());
    painter.fillRect(rect(), colour(palette::WINDOW_BG));

    painter.setPen(colour(palette::ACCENT));
    painter.setFont(title_font());
    painter.drawText(TITLE_ORIGIN, graph_title(m_flare_class, _rise_rate));

    // The helpers below read _points.back() and build on a mapping of these points. The return
    // keeps them from running on too few, and only the title and this message are drawn.
    if (_points.size() < 2) {
        painter.setPen(colour(palette::MUTED));
        painter.drawText(plot, Qt::AlignCenter, u"Waiting for flux data\u2026"_s);
        return;
    }

    const GraphLayout plots = layout();
    const GraphMapping mapping(plots.flux, _points, m_view.scale, shown_short_points());
    // Axis-parallel hairlines stay on whole pixels: smoothed, a 1 px line
    // smears into two half-bright rows and the frame and grid look soft.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (plots.space)
        paint_space_plot(painter, SpacePlotMapping(*plots.space, mapping, m_space));
    // The flare shading goes over the grid but under the thresholds and the curves, so that it
    // does not tint their colours or labels. The two helpers after this one need smoothing off,
    // and paint_flare_marks() hands it back that way.
    paint_axes(painter, mapping);
    paint_flare_marks(painter, mapping);
    paint_thresholds(painter, mapping);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint_short_band(painter, mapping);
    paint_flux_line(painter, mapping);
    paint_legend(painter, mapping);
    paint_flux_unit(painter, mapping);
    paint_mark(painter, mapping);
    paint_time_labels(painter, mapping, plots);
    // Last, so that its filled box covers whatever lies beneath it.
    paint_readout(painter, mapping, plots);
}

void FluxGraphWindow::paint_axes(QPainter &painter, const GraphMapping &mapping) const
{
    const QRectF &plot = mapping.plot();
    painter.setPen(QPen(colour(palette::BORDER), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    painter.setFont(label_font());
    const QPen grid_pen(colour(palette::BUTTON_HOVER), 1, Qt::DotLine);
    const QPen label_pen(colour(palette::MUTED));
    // Both scales share this drawing and differ only in which lines they ask for. The pen is set
    // twice in each call, as the label has another colour than the dotted line.
    const auto paint_grid_line = [&](const GridLine &line) {
        painter.setPen(grid_pen);
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
        painter.setPen(label_pen);
        // The label box is centred on its line: for y 100 it runs from 92 to 108.
        painter.drawText(QRectF(AXIS_LABEL_X, line.y - LABEL_HEIGHT / 2, AXIS_LABEL_WIDTH, LABEL_HEIGHT),
                         Qt::AlignRight | Qt::AlignVCenter, line.label);
    };
    if (mapping.scale() == GraphScale::Logarithmic) {
        for (const GridLine &line : graph_decade_lines(mapping))
            paint_grid_line(line);
    } else {
        for (const GridLine &line : graph_grid_lines(mapping))
            paint_grid_line(line);
    }
    // The class letters and the radio marks are drawn in the label font set above.
    for (const ClassBand &band : graph_class_bands(mapping)) {
        painter.setPen(colour(band.color));
        painter.drawText(band.box, Qt::AlignCenter, band.letter);
    }
    for (const RadioMark &mark : graph_radio_marks(mapping)) {
        painter.setPen(colour(mark.color));
        painter.drawText(mark.box, Qt::AlignLeft | Qt::AlignTop, mark.label);
    }
}

void FluxGraphWindow::paint_flux_unit(QPainter &painter, const GraphMapping &mapping) const
{
    // Over the lines, on a patch of background, as the second plot's legend.
    painter.setFont(label_font());
    draw_clear_label(painter, mapping.plot().topLeft() + GRAPH_UNIT_OFFSET, GRAPH_FLUX_UNIT.toString(),
                     colour(palette::MUTED));
}

void FluxGraphWindow::paint_thresholds(QPainter &painter, const GraphMapping &mapping) const
{
    const QRectF &plot = mapping.plot();
    // Worked out once and walked twice, first for the lines and then for the labels.
    const std::vector<ThresholdLine> lines = graph_threshold_lines(mapping);
    for (const ThresholdLine &line : lines) {
        painter.setPen(QPen(colour(line.color), 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
    }
    // Labels over every line, each on a patch of background: on the log
    // scale X10 runs a few pixels above X5 and would strike its label through.
    for (const ThresholdLine &line : lines)
        draw_clear_label(painter, line.label_at, line.label, colour(line.color));
}

void FluxGraphWindow::paint_flux_line(QPainter &painter, const GraphMapping &mapping) const
{
    const QColor line_colour = colour(flux_line_color(m_flare_class));
    const QPen pen(line_colour, FLUX_LINE_WIDTH, Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Each stroke is a run of samples without a gap. Drawn as separate paths, they leave the gaps
    // open instead of bridging them with a straight line.
    for (const QPolygonF &stroke : graph_line_strokes(mapping, _points)) {
        if (stroke.size() == 1) {
            // A sample between two gaps has no segment; it shows as a dot of the line's width.
            painter.drawPoint(stroke.front());
            continue;
        }
        QPainterPath path(stroke.front());
        for (auto it = std::next(stroke.begin()); it != stroke.end(); ++it)
            path.lineTo(*it);
        painter.drawPath(path);
    }

    const GraphPoint &newest = _points.back();
    // A newest sample that the mapping does not show gets no dot, since it has no proper place on
    // the axis.
    if (!mapping.shows(newest.flux))
        return;
    painter.setBrush(QBrush(line_colour, Qt::SolidPattern));
    // The 2 px pen straddles the outline, so the dot reaches 4 + 1 = 5 px from its centre.
    painter.drawEllipse(mapping.map(newest.time, newest.flux), END_DOT_RADIUS, END_DOT_RADIUS);
}

void FluxGraphWindow::paint_short_band(QPainter &painter, const GraphMapping &mapping) const
{
    const std::span<const GraphPoint> points = shown_short_points();
    if (points.empty())
        return;
    // Under the long channel's line, thinner, in a colour of its own.
    painter.setPen(QPen(colour(palette::SHORT_BAND), SHORT_LINE_WIDTH, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // A hairline goes through the rasterizer's cosmetic stroker, which costs
    // the same for any shape: at quiet times this channel flickers at the
    // floor, and a wide pen's outline of such a zig-zag costs it seconds.
    for (const QPolygonF &stroke : graph_line_strokes(mapping, points)) {
        if (stroke.size() == 1)
            painter.drawPoint(stroke.front());
        else
            painter.drawPolyline(stroke);
    }
}

void FluxGraphWindow::paint_legend(QPainter &painter, const GraphMapping &mapping) const
{
    // With a single curve on the plot there is nothing to tell apart.
    if (!m_view.short_band)
        return;
    painter.setFont(label_font());
    const QFontMetricsF metrics(painter.font());
    // Lets graph_legend() measure its texts in the painter's font without knowing the font. The
    // reference to `metrics` is good for this function only, so the callback must not be kept.
    const auto width = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    for (const LegendEntry &entry :
         graph_legend(mapping.plot(), flux_line_color(m_flare_class), width, metrics.height())) {
        painter.setPen(colour(entry.color));
        painter.drawText(entry.box, Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    }
}

void FluxGraphWindow::paint_time_labels(QPainter &painter, const GraphMapping &mapping,
                                        const GraphLayout &layout) const
{
    // The labels belong under the lowest plot: the second one when it is there, otherwise the flux
    // plot.
    const QRectF &plot = layout.space.value_or(mapping.plot());
    painter.setFont(label_font());
    const QFontMetricsF metrics(painter.font());
    const std::vector<TimeTick> ticks = graph_time_ticks(mapping);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour(palette::MUTED), 1, Qt::SolidLine));
    // With two plots both get ticks at the same x, as they share the time, but only the lower one
    // gets labels. A plot whose bottom is at 200 has its ticks from 200 to 203.
    for (const TimeTick &tick : ticks) {
        painter.drawLine(QPointF(tick.x, plot.bottom()), QPointF(tick.x, plot.bottom() + TIME_TICK_LENGTH));
        if (layout.space) {
            const double bottom = mapping.plot().bottom();
            painter.drawLine(QPointF(tick.x, bottom), QPointF(tick.x, bottom + TIME_TICK_LENGTH));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TimeTick &tick : ticks) {
        // The date at midnight stands out from the clock times between.
        painter.setPen(colour(tick.midnight ? palette::TEXT : palette::MUTED));
        // The box depends on the measured text and on the window's width, so the font must be set
        // before `metrics` is made.
        const QRectF box = graph_time_label_box(plot, tick.x, metrics.horizontalAdvance(tick.label), width());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, tick.label);
    }
}

void FluxGraphWindow::paint_readout(QPainter &painter, const GraphMapping &mapping,
                                    const GraphLayout &layout) const
{
    // readout_on() uses the cursor without a test of its own.
    if (!m_cursor)
        return;
    const std::optional<GraphReadout> readout = readout_on(mapping);
    if (!readout)
        return;
    const QRectF &plot = mapping.plot();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour(palette::MUTED), 1, Qt::SolidLine));
    // Down through both plots: they share the time.
    const double bottom = layout.space ? layout.space->bottom() : plot.bottom();
    painter.drawLine(QPointF(readout->x, plot.top()), QPointF(readout->x, bottom));

    painter.setFont(label_font());
    // The box follows the text's size, which grows with each part that readout_on() adds.
    const QSizeF text_size = QFontMetricsF(painter.font()).size(Qt::TextSingleLine, readout->text);
    const QRectF box = graph_readout_box(plot, readout->x, text_size);
    painter.setPen(QPen(colour(palette::BORDER), 1, Qt::SolidLine));
    // The fill hides the curves and the grid behind the text; the pen set just before gives the
    // frame.
    painter.setBrush(colour(palette::WINDOW_BG));
    painter.drawRect(box);
    painter.setPen(colour(palette::TEXT));
    painter.drawText(box, Qt::AlignCenter, readout->text);
}

void FluxGraphWindow::paint_mark(QPainter &painter, const GraphMapping &mapping) const
{
    // Empty without a mark, and also when graph_marker_line() finds no place for it on this
    // mapping.
    const std::optional<MarkerLine> line = mark_line_on(mapping);
    if (!line)
        return;
    painter.setFont(label_font());
    const QRectF &plot = mapping.plot();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour(line->color), 1, Qt::SolidLine));
    // Unlike the read-out's line, this one stays within the flux plot and does not run on through
    // the second.
    painter.drawLine(QPointF(line->x, plot.top()), QPointF(line->x, plot.bottom()));
    // Near the top, where the X50 line may run.
    draw_clear_label(painter, line->label_at, line->label, colour(line->color));
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void FluxGraphWindow::paint_flare_marks(QPainter &painter, const GraphMapping &mapping) const
{
    if (!m_flare_list || !shows_flare_marks())
        return;
    const std::vector<FlareMark> marks = graph_flare_marks(mapping, m_flare_list->flares);
    painter.setFont(label_font());
    // All the shades come before the first ring. In a single pass, the shade of a flare that
    // overlaps an earlier one would tint that flare's ring and label.
    for (const FlareMark &mark : marks) {
        QColor shade = colour(mark.color);
        // 38 of 255 is about 15 % opacity; where two flares overlap, the shades add up and look
        // darker.
        shade.setAlpha(FLARE_SHADE_ALPHA);
        painter.fillRect(mark.shade, shade);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const FlareMark &mark : marks) {
        // Without a peak on the plot the flare is shown by its shading alone, and its label has no
        // box to go in.
        if (!mark.peak)
            continue;
        const QColor peak_colour = colour(mark.color);
        painter.setPen(QPen(peak_colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*mark.peak, FLARE_PEAK_RADIUS, FLARE_PEAK_RADIUS);
        painter.drawText(mark.label_box, Qt::AlignCenter, mark.label);
    }
    // Off again for paint_thresholds(), whose straight lines come next.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// Paints from the back: frame, Kp bars, grid and scale lines, the proton line and at last the
// legend. Expects smoothing off and leaves it off, because paint_axes() follows.
void FluxGraphWindow::paint_space_plot(QPainter &painter, const SpacePlotMapping &space) const
{
    painter.setPen(QPen(colour(palette::BORDER), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(space.plot());
    // The bars are opaque fills, so they must come before the grid, which they would otherwise
    // hide.
    paint_kp_bars(painter, space);
    paint_space_axes(painter, space);

    painter.setRenderHint(QPainter::Antialiasing, true);
    // A hairline: it goes through the rasterizer's cheap cosmetic stroker.
    painter.setPen(QPen(colour(palette::PROTON_LINE), PROTON_LINE_WIDTH, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // As with the flux line, each run of samples is drawn by itself, and a run of one sample is a
    // dot, since a polyline of one point draws nothing.
    for (const QPolygonF &stroke : space.proton_strokes()) {
        if (stroke.size() == 1)
            painter.drawPoint(stroke.front());
        else
            painter.drawPolyline(stroke);
    }
    painter.setFont(label_font());
    draw_clear_label(painter, space.plot().topLeft() + SPACE_LEGEND_OFFSET, u"\u226510 MeV protons, pfu"_s,
                     colour(palette::PROTON_LINE));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void FluxGraphWindow::paint_kp_bars(QPainter &painter, const SpacePlotMapping &space) const
{
    for (const KpBar &bar : space.kp_bars()) {
        // A bar without height has nothing to fill, but an estimate's outline would still leave a
        // dashed line along its base.
        if (bar.box.height() <= 0)
            continue;
        painter.fillRect(bar.box,
                         on_background(colour(bar.color), bar.estimated ? KP_ESTIMATE_ALPHA : KP_BAR_ALPHA));
        // The outline has the full colour, so an estimate can be told from a measured bar by more
        // than its paler fill.
        if (bar.estimated) {
            painter.setPen(QPen(colour(bar.color), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.box);
        }
    }
}

void FluxGraphWindow::paint_space_axes(QPainter &painter, const SpacePlotMapping &space) const
{
    const QRectF &plot = space.plot();
    painter.setFont(label_font());
    const QPen grid_pen(colour(palette::BUTTON_HOVER), 1, Qt::DotLine);
    for (const GridLine &line : space.decade_lines()) {
        painter.setPen(grid_pen);
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
        // A decade without a label keeps its grid line and skips only the text.
        if (line.label.isEmpty())
            continue;
        painter.setPen(colour(palette::MUTED));
        painter.drawText(QRectF(AXIS_LABEL_X, line.y - LABEL_HEIGHT / 2, AXIS_LABEL_WIDTH, LABEL_HEIGHT),
                         Qt::AlignRight | Qt::AlignVCenter, line.label);
    }
    painter.setPen(colour(palette::MUTED));
    for (const GridLine &label : space.kp_labels()) {
        // The box starts 4 px right of the plot and is 4 px narrower than the right margin, so it
        // ends where the margin ends.
        painter.drawText(QRectF(plot.right() + KP_LABEL_GAP, label.y - LABEL_HEIGHT / 2,
                                GRAPH_MARGIN_RIGHT - KP_LABEL_GAP, LABEL_HEIGHT),
                         Qt::AlignLeft | Qt::AlignVCenter, label.label);
    }
    // Lines first and labels after, as in paint_thresholds(), so that no line runs through the
    // label of another.
    const std::vector<ThresholdLine> lines = space.scale_lines();
    for (const ThresholdLine &line : lines) {
        painter.setPen(QPen(colour(line.color), 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
    }
    for (const ThresholdLine &line : lines)
        draw_clear_label(painter, line.label_at, line.label, colour(line.color));
}

void FluxGraphWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, m_on_closed);
}

void FluxGraphWindow::hideEvent(QHideEvent *event)
{
    // Closed or hidden by its button, the window lets go of the mark; one
    // minimised by the window manager keeps it.
    if (!event->spontaneous())
        clear_mark();
    QWidget::hideEvent(event);
}

} // namespace vantrel
