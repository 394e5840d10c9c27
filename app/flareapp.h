#pragma once

#include "app/soundset.h"
#include "core/automation/announcement.h"
#include "core/automation/eventcommand.h"
#include "core/automation/mqttmessages.h"
#include "core/notify/spaceweathernotifier.h"
#include "core/poll/feedretry.h"
#include "core/poll/pollcycle.h"
#include "core/settings/apppaths.h"
#include "core/settings/settings.h"
#include "core/settings/usersettings.h"
#include "core/spaceweather/scalesnow.h"
#include "feeds/backgroundfetch.h"
#include "feeds/satellitefeeds.h"
#include "feeds/spaceweathersource.h"
#include "log/flarelog.h"
#include "ui/desktop/desktopnotifier.h"
#include "ui/history/flarelistsource.h"
#include "ui/monitor/readinglabels.h"
#include "ui/tray/monitortray.h"
#include "ui/windowing/secondarywindows.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

class QCheckBox;
class QTimer;

namespace vantrel {

class CommandRunner;
class MqttLink;
class Announcer;
class DialogKeeper;
class KeptChoices;
class NotificationDelivery;
class ReadingFreshness;
class SoundPlayer;
class TrayBehaviour;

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
    // How long a poll's fetch waits for a byte of the feed's answer.
    std::chrono::milliseconds flux_feed_timeout = FLUX_FEED_TIMEOUT;
    // Where class-change sounds go, outliving the window; null: the window's
    // own sound set. Settings' test sounds play there too.
    SoundPlayer *sound_player = nullptr;
    // A fire drill's run: the end of its replay is the drill's end.
    bool drill = false;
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
    // Shows the window at once, the first poll still in flight: its status
    // line says it waits for the first reading until the answer comes. The
    // other windows are made just after its first paint.
    void show_at_start();
    // Stops everything the window owns and ends the event loop.
    void quit_app();

    // The window (and its open dialogs) brought back, as the tray's "Show" does.
    void show_from_tray();

    // Opacity (clamped to 0.5-1.0) of the monitor and secondary windows; the
    // X-class alert window always stays opaque.
    void apply_opacity(double opacity);
    void apply_settings(double opacity, int interval_sec);
    // From which class letter flares reach the desktop as notifications.
    void set_notification_threshold(NotifyFrom from);
    // Alert sounds on or off, kept between runs; off plays nothing at all.
    void set_sounds_on(bool on);
    // The user's station ("JO62qm", "52.52, 13.40"; empty for none), kept
    // between runs; one the parser refuses changes nothing.
    void set_station(const QString &text);
    // The user's command on events, kept between runs.
    void set_command_choice(const CommandChoice &choice);
    CommandRunner *command_runner() const { return m_command; }
    // The MQTT broker, kept between runs.
    void set_mqtt_choice(const MqttChoice &choice);
    // Spoken announcements on or off and from which class, kept between runs.
    void set_speech_choice(const SpeechChoice &choice);
    // The voice, silent while the sounds are off.
    Announcer *announcer() const { return m_announcer; }
    void open_settings();
    void open_about();

    // Creates the flare log empty when missing, then opens it in the
    // desktop's default handler.
    void open_flare_log();

Q_SIGNALS:
    // A fetched poll's stages have run.
    void poll_finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Arms the poll just after the CDN copy's expiry, when it comes before the next tick.
    void request_at_expiry(std::optional<CdnSchedule::Instant> due);
    void build_widgets();
    // The minimum width that shows every button's text whole.
    void fit_width_to_buttons();
    void create_secondary_windows();
    // What feeds the other windows and follows them, once they are made.
    void wire_secondary_windows();
    // The Radio Map's polar caps from the space-weather figures now.
    std::optional<PolarCapInputs> polar_caps() const;
    void create_desktop_notifier();
    // The choices of earlier runs, applied before the window first shows.
    void restore_kept_choices();
    void show_outcome(const PollOutcome &outcome);
    void jump_to_graph(const QString &event_time, const QString &flare_class);
    // A notification's "Show graph" (or its click): the monitor comes forward
    // and the graph opens.
    void show_graph_from_notification();
    // A space-weather file changed: the scales line, the tray and the windows follow.
    void space_weather_changed(SpaceWeatherSource::Feed feed);
    void show_scales();

    AppContext m_context;
    QIcon m_app_icon;
    // The opacity and the interval now, and what outlives the run.
    KeptChoices *m_kept;

    // Keep the last good bodies' parses and validators for conditional
    // requests. Shared with each fetch: a cancelled one may still be ending
    // after the window is gone.
    std::shared_ptr<SatelliteFeeds> m_feeds;
    // Which satellite the polls read; the fetch job takes a copy.
    SatelliteFailover m_failover;
    std::unique_ptr<BackgroundFetch> m_poll_fetch = std::make_unique<BackgroundFetch>();
    FlareLog m_flare_log;
    // Starts quiet: no peak, rise-onset flag clear, no last class.
    PollCycle m_cycle{&m_flare_log};
    bool m_quitting = false;

    SoundSet *m_sounds = nullptr;
    SoundPlayer *m_player = nullptr;

    std::unique_ptr<ReadingLabels> m_labels;
    QCheckBox *m_always_on_top_cb = nullptr;
    QTimer *m_timer = nullptr;
    // The one poll just after the CDN's copy expires, between two ticks.
    QTimer *m_expiry_timer = nullptr;

    std::unique_ptr<SecondaryWindows> m_windows;
    // SWPC's flare list for History and the graph, fetched while one shows it.
    FlareListSource *m_flare_list = nullptr;
    // SWPC's proton, Kp, scales and alerts files, each at its own pace.
    SpaceWeatherSource *m_space_weather = nullptr;
    ScalesNow m_scales;
    // Proton events and geomagnetic storms for the desktop; the flares' threshold.
    SpaceWeatherNotifier m_space_notifier;

    MonitorTray *m_tray = nullptr;
    TrayBehaviour *m_tray_behaviour = nullptr;
    NotificationDelivery *m_notifications = nullptr;
    // How old the reading is: dimmed labels and the tray's outage mark.
    ReadingFreshness *m_freshness = nullptr;
    // The user's command, run on the poll's events off this thread.
    CommandRunner *m_command = nullptr;
    // The readings and events for home automation, published off this thread.
    MqttLink *m_mqtt = nullptr;
    // The flares spoken, off this thread.
    Announcer *m_announcer = nullptr;
    // Settings and About, window-modal to this window.
    DialogKeeper *m_dialogs = nullptr;
};

} // namespace vantrel
