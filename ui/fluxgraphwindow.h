#pragma once

#include "feeds/fluxfeed.h"
#include "ui/graphgeometry.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vantrel {

// The line graph of the last six hours of 0.1-0.8 nm flux. It draws
// everything itself; closing it only hides it.
class FluxGraphWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FluxGraphWindow)

public:
    using OnClosed = std::function<void()>;

    explicit FluxGraphWindow(QWidget *parent = nullptr, OnClosed on_closed = {});

    // Keeps the last GRAPH_WINDOW_SECONDS of `series` (oldest first), the
    // rate and the class ("-" when empty) and asks for a repaint.
    void update_data(const FluxSeries &series, std::optional<double> rise_rate = std::nullopt,
                     const QString &flare_class = QString());

    const std::vector<GraphPoint> &points() const { return _points; }
    std::optional<double> rise_rate() const { return _rise_rate; }
    const QString &flare_class() const { return _flare_class; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void paint_axes(QPainter &painter, const GraphMapping &mapping) const;
    void paint_thresholds(QPainter &painter, const GraphMapping &mapping) const;
    void paint_flux_line(QPainter &painter, const GraphMapping &mapping) const;
    void paint_time_labels(QPainter &painter, const GraphMapping &mapping) const;

    std::vector<GraphPoint> _points;
    std::optional<double> _rise_rate;
    QString _flare_class;
    OnClosed _on_closed;
};

} // namespace vantrel
