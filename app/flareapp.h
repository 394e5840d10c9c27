#pragma once

#include "core/apppaths.h"
#include "core/flaretracker.h"
#include "core/settings.h"
#include "feeds/fluxfeed.h"
#include "feeds/fluxfeedclient.h"
#include "log/flarelog.h"
#include "ui/fluxgraphwindow.h"
#include "app/trayballoon.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSoundEffect;
class QTimer;

namespace vantrel {

class FlareHistoryWindow;
class RegionTrackerWindow;
class SettingsDialog;
class SoundPlayer;
class SoundSet;
class XClassAlertWindow;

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
    // The poll cycle after its fetch: the display, tracking and alert stages
    // on what the feed gave (an outage shows the outage display). Throws what
    // a stage throws; update_flare catches it.
    void run_poll_stages(const FluxFetch &fetch);
    // Stops everything the window owns and ends the event loop.
    void quit_app();

    void set_class_color(const QString &flare_class);
    QString _format_autoupdate_text() const;

    // "Show Flux Graph": shows the graph window (not activated) or hides it.
    void toggle_graph();
    void _on_graph_closed();
    // "Show History": shows the flare history window refreshed, or hides it.
    void toggle_history();
    void _on_history_closed();
    // "Show Regions": shows the region tracker (which refreshes it) or hides it.
    void toggle_regions();
    void _on_regions_closed();

    // Tray and window state: "Always on Top" kept in step between the check
    // box and the tray menu; minimising hides the window to the tray.
    void toggle_always_on_top(bool checked);
    void _tray_toggle_aot(bool checked);
    void show_from_tray();
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void _hide_to_tray();

    // Opacity (clamped to 0.5-1.0) of the monitor and secondary windows; the
    // X-class alert window always stays opaque.
    void apply_opacity(double opacity);
    void apply_settings(double opacity, int interval_sec);
    void open_settings();
    void open_about();

    // Creates the flare log empty when missing, then opens it in the
    // desktop's default handler.
    void open_flare_log();
    // Style sheets of the rise and phase labels.
    void set_rise_color(std::optional<double> rate);
    void set_phase_color(const QString &phase);

    // Flare-tracking state of the run (phase, peak memory, rise-onset flag,
    // last class), as the poll cycle left it.
    const TrackingState &tracking_state() const { return m_tracker.state(); }
    const QString &_phase() const { return m_tracker.state()._phase; }
    // Where class-change sounds go; the sound set unless a test records them.
    // Null restores the sound set.
    void set_sound_player(SoundPlayer *player);
    SoundPlayer *sound_player() const { return m_player; }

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
    // The sound set, one effect per class level (owned by the sound set).
    QSoundEffect *c_sound = nullptr;
    QSoundEffect *m_sound = nullptr;
    QSoundEffect *x_sound = nullptr;
    QSoundEffect *x5_sound = nullptr;
    QSoundEffect *x10_sound = nullptr;
    QSoundEffect *x50_sound = nullptr;
    QPointer<FluxGraphWindow> graph_window;
    QPointer<XClassAlertWindow> x_alert_window;
    // The X class text the alert window last popped up for; none below X.
    std::optional<QString> _x_alert_shown_for;
    QPointer<RegionTrackerWindow> regions_window;
    QPointer<FlareHistoryWindow> history_window;
    QSystemTrayIcon *tray = nullptr;
    QAction *tray_aot_action = nullptr;
    SettingsDialog *_settings_dlg = nullptr;
    // Where tray balloons go; unset, the tray icon shows them. Tests record here.
    std::function<void(const TrayBalloon &)> tray_balloon_sink;

    QIcon app_icon;
    double _opacity;
    int _update_interval_sec;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build_widgets();
    void build_layout();
    void show_outage();
    void set_reading_labels(const FluxReading &reading);
    void create_graph_window();
    void close_graph_window();
    void create_x_alert_window();
    void close_x_alert_window();
    void dispatch_x_alert(const FluxReading &reading);
    void feed_graph(const FluxFetch &fetch, std::optional<double> rise_rate);
    void create_regions_window();
    void close_regions_window();
    void create_history_window();
    void close_history_window();
    void setup_tray();
    void dispose_tray();
    void load_sound_set();
    void release_sound_set();
    std::optional<double> track_phase(const FluxReading &reading, const FluxSeries &series);
    void announce_class_change(const FluxReading &reading);

    AppContext m_context;
    QString m_feed_url;
    // Keeps the last good body's parse and validators for conditional requests.
    FluxFeedClient m_flux_feed{m_feed_url};
    bool m_quitting = false;
    FlareLog m_flare_log{m_context.paths.flare_log_path};
    FlareTracker m_tracker{&m_flare_log};
    std::unique_ptr<SoundSet> m_sounds;
    SoundPlayer *m_player = nullptr;
};

} // namespace vantrel
