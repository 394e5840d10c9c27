#pragma once

#include "core/officialflare.h"
#include "feeds/fluxfeed.h"
#include "ui/graphgeometry.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QPainter;

namespace vantrel {

// The line graph of the recent 0.1-0.8 nm flux: six hours on a linear scale
// at start; its context menu switches to a logarithmic scale and to 24 hours
// or 3 days. It draws everything itself; closing it only hides it.
class FluxGraphWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FluxGraphWindow)

public:
    using OnClosed = std::function<void()>;

    explicit FluxGraphWindow(QWidget *parent = nullptr, OnClosed on_closed = {});

    // Keeps the last GRAPH_LONGEST_SPAN_SECONDS of `series` (oldest first),
    // the rate and the class ("-" when empty) and asks for a repaint.
    void update_data(const FluxSeries &series, std::optional<double> rise_rate = std::nullopt,
                     const QString &flare_class = QString());

    // The points of the chosen span.
    const std::vector<GraphPoint> &points() const { return _points; }
    std::optional<double> rise_rate() const { return _rise_rate; }
    const QString &flare_class() const { return _flare_class; }

    GraphScale scale() const { return m_scale; }
    void set_scale(GraphScale scale);
    // The hours the graph shows: one of GRAPH_SPAN_HOURS.
    int span_hours() const { return m_span_hours; }
    void set_span_hours(int hours);

    // SWPC's flares, marked on the log scale and the long spans while
    // "Show SWPC flares" is checked.
    void set_flare_list(std::shared_ptr<const FlareList> list);
    bool show_flares() const { return m_show_flares; }
    void set_show_flares(bool show);
    // Whether the view on show now marks SWPC's flares.
    bool shows_flare_marks() const;

    QMenu *context_menu() const { return m_menu; }
    // What the cursor over the plot reads out, as the next paint draws it.
    std::optional<GraphReadout> readout() const;

Q_SIGNALS:
    // The scale, the span or the flare marks' switch changed.
    void view_changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void build_context_menu();
    void set_cursor(std::optional<QPointF> cursor);
    GraphMapping mapping() const;

    void paint_axes(QPainter &painter, const GraphMapping &mapping) const;
    void paint_decades(QPainter &painter, const GraphMapping &mapping) const;
    void paint_thresholds(QPainter &painter, const GraphMapping &mapping) const;
    void paint_flux_line(QPainter &painter, const GraphMapping &mapping) const;
    void paint_time_labels(QPainter &painter, const GraphMapping &mapping) const;
    void paint_readout(QPainter &painter, const GraphMapping &mapping) const;
    void paint_flare_marks(QPainter &painter, const GraphMapping &mapping) const;
    std::optional<GraphReadout> readout_on(const GraphMapping &mapping) const;

    std::vector<GraphPoint> _points;
    std::optional<double> _rise_rate;
    QString _flare_class;
    OnClosed _on_closed;

    // The longest span's points, so that a wider span shows at once.
    std::vector<GraphPoint> m_recent;
    GraphScale m_scale = GraphScale::Linear;
    int m_span_hours = GRAPH_SPAN_HOURS.front();
    std::optional<QPointF> m_cursor;
    QMenu *m_menu = nullptr;
    QAction *m_log_action = nullptr;
    std::vector<QAction *> m_span_actions;
    std::shared_ptr<const FlareList> m_flare_list;
    bool m_show_flares = true;
    QAction *m_flares_action = nullptr;
};

} // namespace vantrel
