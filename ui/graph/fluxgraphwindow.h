#pragma once

#include "core/flarelist/officialflare.h"
#include "feeds/fluxfeed.h"
#include "ui/graph/graphaxes.h"
#include "ui/graph/graphmapping.h"
#include "ui/graph/graphmarks.h"
#include "ui/graph/graphreadout.h"
#include "ui/graph/graphstrokes.h"
#include "ui/graph/graphview.h"
#include "ui/graph/graphmarker.h"
#include "ui/dialogs/modaldialogs.h"
#include "ui/graph/shortband.h"
#include "ui/graph/spaceplot.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QPainter;

namespace vantrel {

// The line graph of the recent 0.1-0.8 nm flux: six hours on a linear scale
// at start; its context menu switches to a logarithmic scale and to 24 hours
// or 3 days. Once SWPC's proton flux or Kp is read, a second plot under it
// shows them on the same time axis. It draws everything itself; closing it
// only hides it.
class FluxGraphWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FluxGraphWindow)

public:
    using OnClosed = std::function<void()>;

    explicit FluxGraphWindow(QWidget *parent = nullptr, OnClosed on_closed = {});

    // Keeps the last GRAPH_LONGEST_SPAN_SECONDS of `series` (oldest first)
    // and of the 0.05-0.4 nm channel over the same time, the rate and the
    // class and asks for a repaint.
    void update_data(const FluxSeries &series, std::optional<double> rise_rate = std::nullopt,
                     const FlareClass &flare_class = {}, const ShortBandSeries &short_series = {});

    // The >=10 MeV proton flux and the K index (3-hour values, and the
    // 1-minute estimate of the latest interval) for the second plot; any may
    // be null before its first answer.
    void set_space_weather(const ProtonSeries *protons, const KpSeries *kp, const KpMinuteSeries *kp_minute);
    const SpacePlotData &space_data() const { return m_space; }
    // Whether the second plot is drawn: from the first proton or Kp value on.
    bool shows_space_plot() const { return !m_space.empty(); }
    // Where the plots go at the window's size.
    GraphLayout layout() const;

    // The points of the chosen span.
    const std::vector<GraphPoint> &points() const { return _points; }
    std::optional<double> rise_rate() const { return _rise_rate; }
    // The class as the title shows it ("-" for none).
    QString flare_class() const { return graph_class_text(m_flare_class); }

    // What the graph shows; the context menu follows it. A span that is not
    // one of GRAPH_SPAN_HOURS keeps the one shown.
    const GraphView &view() const { return m_view; }
    void set_view(GraphView view);

    GraphScale scale() const { return m_view.scale; }
    void set_scale(GraphScale scale);
    // The hours the graph shows: one of GRAPH_SPAN_HOURS.
    int span_hours() const { return m_view.span_hours; }
    void set_span_hours(int hours);

    // Whether the 0.05-0.4 nm channel is drawn as a second line (off at start).
    bool short_band_shown() const { return m_view.short_band; }
    void set_short_band_shown(bool shown);
    // The short channel's points of the chosen span.
    const std::vector<GraphPoint> &short_points() const { return m_short_points; }

    // Marks the event at `time` with its class, replacing an earlier mark;
    // the span shown stays when it holds the event, else the shortest that
    // holds it (the longest when none does). Returns the hours shown. The
    // mark goes when the window closes.
    int mark_event(UtcTime time, const FlareClass &flare_class);
    void clear_mark();
    const std::optional<GraphMarker> &mark() const { return m_mark; }
    // The marker line as the next paint draws it; none without a mark in view.
    std::optional<MarkerLine> mark_line() const;

    // SWPC's flares, marked on the log scale and the long spans while
    // "Show SWPC flares" is checked.
    void set_flare_list(std::shared_ptr<const FlareList> list);
    bool show_flares() const { return m_view.flare_marks; }
    void set_show_flares(bool show);
    // Whether the view on show now marks SWPC's flares.
    bool shows_flare_marks() const;

    QMenu *context_menu() const { return m_menu; }
    // The dialogs "Save Image…" asks through; the real ones unless a test answers.
    void set_dialogs(ModalDialogs dialogs);
    // Asks for a file name and writes the graph there as a PNG at its shown size.
    void save_image();
    // What the cursor over the plot reads out, as the next paint draws it.
    std::optional<GraphReadout> readout() const;

Q_SIGNALS:
    // The user (or set_short_band_shown) switched the 0.05-0.4 nm line.
    void short_band_shown_changed(bool shown);

    // The scale, the span or the flare marks' switch changed.
    void view_changed();
    // The user chose a view in the context menu; the window has taken it.
    void view_chosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void build_context_menu();
    // The menu's checks and the flare switch's state, from the view.
    void follow_view_in_menu();
    void set_cursor(std::optional<QPointF> cursor);
    GraphMapping mapping() const;

    void paint_axes(QPainter &painter, const GraphMapping &mapping) const;
    void paint_thresholds(QPainter &painter, const GraphMapping &mapping) const;
    void paint_flux_line(QPainter &painter, const GraphMapping &mapping) const;
    // Ticks under each plot, labels under the lowest.
    void paint_time_labels(QPainter &painter, const GraphMapping &mapping, const GraphLayout &layout) const;
    void paint_readout(QPainter &painter, const GraphMapping &mapping, const GraphLayout &layout) const;
    void paint_short_band(QPainter &painter, const GraphMapping &mapping) const;
    void paint_legend(QPainter &painter, const GraphMapping &mapping) const;
    void paint_flux_unit(QPainter &painter, const GraphMapping &mapping) const;
    // The short channel's points when its line is shown; none otherwise.
    std::span<const GraphPoint> shown_short_points() const;
    void paint_mark(QPainter &painter, const GraphMapping &mapping) const;
    std::optional<MarkerLine> mark_line_on(const GraphMapping &mapping) const;

    void paint_flare_marks(QPainter &painter, const GraphMapping &mapping) const;
    void paint_space_plot(QPainter &painter, const SpacePlotMapping &space) const;
    void paint_kp_bars(QPainter &painter, const SpacePlotMapping &space) const;
    void paint_space_axes(QPainter &painter, const SpacePlotMapping &space) const;
    std::optional<GraphReadout> readout_on(const GraphMapping &mapping) const;

    std::vector<GraphPoint> _points;
    std::optional<double> _rise_rate;
    FlareClass m_flare_class;
    OnClosed m_on_closed;

    // The longest span's points, so that a wider span shows at once.
    std::vector<GraphPoint> m_recent;
    GraphView m_view;
    std::optional<QPointF> m_cursor;
    ModalDialogs m_dialogs;
    std::optional<GraphMarker> m_mark;
    QMenu *m_menu = nullptr;
    QAction *m_log_action = nullptr;
    std::vector<QAction *> m_span_actions;
    std::vector<GraphPoint> m_short_recent;
    std::vector<GraphPoint> m_short_points;
    QAction *m_short_action = nullptr;

    // The newest sample's satellite, which a saved image is named after.
    SatelliteValue m_satellite;

    std::shared_ptr<const FlareList> m_flare_list;
    QAction *m_flares_action = nullptr;

    SpacePlotData m_space;
};

} // namespace vantrel
