#pragma once

#include "core/apppaths.h"
#include "core/settings.h"
#include "feeds/fluxfeed.h"

#include <QIcon>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vantrel {

// What the monitor window needs from the outside: where its files live and
// which hosts it talks to.
struct AppContext
{
    DataPaths paths;
    Settings settings;
};

// The monitor window: shows the newest reading, runs the poll cycle on every
// tick of its timer and owns everything that lives for the whole run.
class FlareApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareApp)

public:
    explicit FlareApp(AppContext context);
    ~FlareApp() override;

    // One poll cycle: fetch, then the display, tracking and alert stages.
    void update_flare();
    // Stops everything the window owns and ends the event loop.
    void quit_app();

    void set_class_color(const QString &flare_class);
    QString _format_autoupdate_text() const;

    // Labels and buttons, read by the tests and the other windows.
    QLabel *sat_label = nullptr;
    QLabel *time_label = nullptr;
    QLabel *flux_label = nullptr;
    QLabel *class_label = nullptr;
    QLabel *rise_label = nullptr;
    QLabel *phase_label = nullptr;
    QLabel *status_label = nullptr;
    QLabel *autoupdate_label = nullptr;
    QPushButton *open_log_btn = nullptr;
    QPushButton *toggle_graph_btn = nullptr;
    QPushButton *toggle_regions_btn = nullptr;
    QPushButton *toggle_history_btn = nullptr;
    QPushButton *settings_btn = nullptr;
    QPushButton *about_btn = nullptr;
    QCheckBox *always_on_top_cb = nullptr;
    QTimer *timer = nullptr;

    QIcon app_icon;
    double _opacity;
    int _update_interval_sec;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_widgets();
    void build_layout();
    void show_outage();
    void set_reading_labels(const FluxReading &reading);

    AppContext m_context;
    QString m_feed_url;
    bool m_quitting = false;
};

} // namespace vantrel
