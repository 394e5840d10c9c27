#pragma once

#include "core/spaceweather/spaceweather.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace vantrel {

// SWPC's picture beyond the X-rays: the NOAA scales observed now and over
// the last 24 hours, the three-day outlook, and the recent alerts, watches
// and warnings, newest first, each with its code, issue time and first
// lines; choosing one shows its whole text. Closing it only hides it.
class SpaceWeatherWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpaceWeatherWindow)

public:
    using OnClosed = std::function<void()>;

    explicit SpaceWeatherWindow(QWidget *parent = nullptr, OnClosed on_closed = {});
    ~SpaceWeatherWindow() override;

    void set_scales(std::shared_ptr<const NoaaScales> scales);
    void set_alerts(std::shared_ptr<const SpaceAlerts> alerts);
    // What the last fetch of one of its feeds (any key the caller chooses)
    // failed with: "SWPC alerts: no answer at 12:03 UTC, retrying at 12:04";
    // empty once it answers again. Every feed failing now is told.
    void show_fetch_failure(int feed, const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void show_alert(int row);

    OnClosed m_on_closed;
    QLabel *m_scales = nullptr;
    QLabel *m_outlook = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_text = nullptr;
    std::shared_ptr<const SpaceAlerts> m_alerts;
    QMap<int, QString> m_failures;
};

} // namespace vantrel
