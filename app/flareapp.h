#pragma once

#include "app/soundset.h"
#include "core/apppaths.h"
#include "core/feedretry.h"
#include "core/pollcycle.h"
#include "core/settings.h"
#include "core/usersettings.h"
#include "feeds/backgroundfetch.h"
#include "feeds/satellitefeeds.h"
#include "log/flarelog.h"
#include "ui/desktopnotifier.h"
#include "ui/flarehistorywindow.h"
#include "ui/flarelistsource.h"
#include "ui/fluxgraphwindow.h"
#include "ui/monitortray.h"
#include "ui/readinglabels.h"
#include "ui/regiontrackerwindow.h"
#include "ui/trayballoon.h"
#include "ui/windowtoggle.h"
#include "ui/xclassalertwindow.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSoundEffect;
class QTimer;

namespace vantrel {

class AboutDialog;
class SessionBusRetry;
class SettingsDialog;
class SoundPlayer;

// What the monitor window needs from the outside: where its files live and
// which hosts it talks to.
struct AppContext
{
    DataPaths paths;
    Settings settings;
    // What the user chose in earlier runs, kept as it changes; without it
    // the run starts from the defaults and keeps nothing.
    std::shared_ptr<UserSettings> user_settings = {};
    // The clocks of the side feeds' retries and of what their windows say.
    FeedClock feed_clock = FeedClock::system();
    // The session bus's addresses as the start found them; tried again for a
    // notification while the notifier has no bus.
    QStringList session_bus_addresses = {};
};

// The monitor window: fetches on every tick of its timer, hands the result to
// the poll cycle and shows what comes back; owns everything that lives for
// the whole run.
class FlareApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareApp)

public:
    explicit FlareApp(AppContext context);
    ~FlareApp() override;

    // One poll: starts the fetch off the GUI thread; run_poll_stages follows
    // when it answers. A tick while a fetch is in flight starts nothing.
    void update_flare();
    // The poll cycle's stages on the satellite the fail-over chose for this
    // poll, applied to the windows.
    void run_poll_stages(const SatelliteChoice &choice);
    // True from the start of a fetch until its stages ran.
    bool poll_in_flight() const { return m_poll_fetch->is_running(); }
    // Shows the window when the first poll has answered, or after `limit` at
    // the latest (then it shows "Status: Waiting…" until the answer comes).
    void show_after_first_poll(std::chrono::milliseconds limit);
    // Stops everything the window owns and ends the event loop.
    void quit_app();

    void set_class_color(const QString &flare_class);
    QString _format_autoupdate_text() const;

    // The toggle buttons of the three secondary windows, and the windows'
    // on-closed notifications.
    void toggle_graph() { m_graph_toggle->toggle(); }
    void _on_graph_closed() { m_graph_toggle->on_closed(); }
    void toggle_history() { m_history_toggle->toggle(); }
    void _on_history_closed() { m_history_toggle->on_closed(); }
    void toggle_regions() { m_regions_toggle->toggle(); }
    void _on_regions_closed() { m_regions_toggle->on_closed(); }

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

    // From which class letter flares reach the desktop as notifications.
    NotifyFrom notification_threshold() const { return m_cycle.notifier().threshold(); }
    // Kept for the next run, as the other settings are.
    void set_notification_threshold(NotifyFrom from);
    // A notification's "Show graph" (or its click): the monitor comes forward
    // and the graph opens.
    void show_graph_from_notification();
    DesktopNotifier *desktop_notifier() const { return m_notifier; }

    // Flare-tracking state of the run, as the poll cycle left it.
    const TrackingState &tracking_state() const { return m_cycle.state(); }
    const QString &_phase() const { return m_cycle.state()._phase; }
    const std::optional<QString> &last_class() const { return m_cycle.state().last_class; }
    const std::optional<QString> &_x_alert_shown_for() const { return m_cycle._x_alert_shown_for(); }

    // Where class-change sounds go; the sound set unless a test records them.
    // Null restores the sound set.
    void set_sound_player(SoundPlayer *player);
    SoundPlayer *sound_player() const { return m_player; }
    // Where tray balloons go; unset, the tray icon shows them.
    void set_tray_balloon_sink(MonitorTray::BalloonSink sink) { m_tray->set_balloon_sink(std::move(sink)); }
    // Whether a system tray is there to hide into; tests replace the question.
    void set_tray_availability(std::function<bool()> probe) { m_tray->set_availability(std::move(probe)); }

    double _opacity() const { return m_opacity; }
    int _update_interval_sec() const { return m_update_interval_sec; }
    const QIcon &app_icon() const { return m_app_icon; }

    QLabel *sat_label() const { return m_labels->sat_label(); }
    QLabel *time_label() const { return m_labels->time_label(); }
    QLabel *flux_label() const { return m_labels->flux_label(); }
    QLabel *class_label() const { return m_labels->class_label(); }
    QLabel *radio_label() const { return m_labels->radio_label(); }
    QLabel *rise_label() const { return m_labels->rise_label(); }
    QLabel *phase_label() const { return m_labels->phase_label(); }
    QLabel *status_label() const { return m_labels->status_label(); }
    QLabel *autoupdate_label() const { return m_labels->autoupdate_label(); }
    QPushButton *open_log_btn() const { return m_open_log_btn; }
    QPushButton *toggle_graph_btn() const { return m_toggle_graph_btn; }
    QPushButton *toggle_regions_btn() const { return m_toggle_regions_btn; }
    QPushButton *toggle_history_btn() const { return m_toggle_history_btn; }
    QPushButton *settings_btn() const { return m_settings_btn; }
    QPushButton *about_btn() const { return m_about_btn; }
    QCheckBox *always_on_top_cb() const { return m_always_on_top_cb; }
    QTimer *timer() const { return m_timer; }
    // The sound set, one effect per class level.
    QSoundEffect *sound_effect(AlertSound sound) const { return m_sounds->effect(sound); }
    QSoundEffect *c_sound() const { return sound_effect(AlertSound::c); }
    QSoundEffect *m_sound() const { return sound_effect(AlertSound::m); }
    QSoundEffect *x_sound() const { return sound_effect(AlertSound::x); }
    QSoundEffect *x5_sound() const { return sound_effect(AlertSound::x5); }
    QSoundEffect *x10_sound() const { return sound_effect(AlertSound::x10); }
    QSoundEffect *x50_sound() const { return sound_effect(AlertSound::x50); }
    FluxGraphWindow *graph_window() const { return m_graph_window; }
    XClassAlertWindow *x_alert_window() const { return m_x_alert_window; }
    RegionTrackerWindow *regions_window() const { return m_regions_window; }
    FlareHistoryWindow *history_window() const { return m_history_window; }
    FlareListSource *flare_list_source() const { return m_flare_list; }
    // The tray icon; null once the quit sequence disposed of it.
    QSystemTrayIcon *tray() const { return m_tray->icon(); }
    QAction *tray_aot_action() const { return m_tray->always_on_top_action(); }
    // The class mark the tray icon carries now.
    TrayMark tray_mark() const { return m_tray->mark(); }
    // The open Settings dialog, or null.
    SettingsDialog *_settings_dlg() const;
    // The open About dialog, or null.
    AboutDialog *about_dlg() const;

Q_SIGNALS:
    // A fetched poll's stages have run.
    void poll_finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build_widgets();
    void create_secondary_windows();
    void close_secondary_windows();
    void connect_tray();
    void create_desktop_notifier();
    void use_notification_bus(const QDBusConnection &bus);
    void notification_not_delivered(const FlareNotification &note);
    void session_bus_tried(const QDBusConnection &bus);
    void show_outcome(const PollOutcome &outcome);
    void jump_to_graph(const QString &event_time, const QString &flare_class);
    // The open dialogs, shown, raised and given the keyboard.
    void bring_back_dialogs();
    // The choices of earlier runs, applied before the window first shows,
    // and each kept when it changes (window places when the run ends).
    void restore_user_settings();
    void keep_graph_view();
    void keep_window_geometries();

    AppContext m_context;
    QIcon m_app_icon;
    double m_opacity;
    int m_update_interval_sec;

    // Keep the last good bodies' parses and validators for conditional
    // requests. Shared with each fetch: a cancelled one may still be ending
    // after the window is gone.
    std::shared_ptr<SatelliteFeeds> m_feeds;
    // Which satellite the polls read; the fetch job takes a copy.
    SatelliteFailover m_failover;
    std::unique_ptr<BackgroundFetch> m_poll_fetch = std::make_unique<BackgroundFetch>();
    bool m_shown_once = false;
    FlareLog m_flare_log;
    PollCycle m_cycle{&m_flare_log};
    bool m_quitting = false;

    std::unique_ptr<SoundSet> m_sounds;
    SoundPlayer *m_player = nullptr;

    std::unique_ptr<ReadingLabels> m_labels;
    QPushButton *m_open_log_btn = nullptr;
    QPushButton *m_toggle_graph_btn = nullptr;
    QPushButton *m_toggle_regions_btn = nullptr;
    QPushButton *m_toggle_history_btn = nullptr;
    QPushButton *m_settings_btn = nullptr;
    QPushButton *m_about_btn = nullptr;
    QCheckBox *m_always_on_top_cb = nullptr;
    QTimer *m_timer = nullptr;

    // Top-level windows without a parent, deleted by the quit sequence (or
    // the destructor when it did not run).
    QPointer<FluxGraphWindow> m_graph_window;
    QPointer<XClassAlertWindow> m_x_alert_window;
    QPointer<RegionTrackerWindow> m_regions_window;
    QPointer<FlareHistoryWindow> m_history_window;
    std::unique_ptr<WindowToggle> m_graph_toggle;
    std::unique_ptr<WindowToggle> m_regions_toggle;
    std::unique_ptr<WindowToggle> m_history_toggle;
    // SWPC's flare list for History and the graph, fetched while one shows it.
    FlareListSource *m_flare_list = nullptr;

    MonitorTray *m_tray = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    bool m_notifier_has_bus = false;
    SessionBusRetry *m_bus_retry = nullptr;
    std::vector<FlareNotification> m_notes_for_the_bus; // due while a try of the bus runs
    // Window-modal to this window, each deleted when it closes.
    QPointer<SettingsDialog> m_settings_dlg;
    QPointer<AboutDialog> m_about_dlg;
};

} // namespace vantrel
