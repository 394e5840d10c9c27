#include "app/flareapp.h"

#include "app/cleanuphelper.h"
#include "app/drillrun.h"
#include "core/automation/commandrunner.h"
#include "core/automation/mqttlink.h"
#include "core/display/traymark.h"
#include "core/text/timetag.h"
#include "core/tuning.h"
#include "feeds/flarelistfeed.h"
#include "feeds/spaceweathersource.h"
#include "ui/desktop/announcer.h"
#include "ui/desktop/appicon.h"
#include "ui/desktop/notificationdelivery.h"
#include "ui/desktop/openlog.h"
#include "ui/desktop/urlopener.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/dialogs/dialogkeeper.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/history/historyfilter.h"
#include "ui/look/monitorstyle.h"
#include "ui/monitor/keptchoices.h"
#include "ui/monitor/readingfreshness.h"
#include "ui/tray/traybehaviour.h"
#include "ui/windowing/quitkey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

FlareApp::FlareApp(AppContext context)
    : m_context(std::move(context))
    , m_app_icon(application_icon())
    , m_kept(new KeptChoices(m_context.user_settings, this))
    , m_feeds(std::make_shared<SatelliteFeeds>(primary_flux_feed(m_context.settings),
                                               secondary_flux_feed(m_context.settings), m_context.flux_feed_timeout))
    , m_flare_log(m_context.paths.flare_log_path)
{
    setWindowTitle(u"GOES X-ray Flux - LIVE Vantrel"_s);
    setWindowIcon(m_app_icon);
    // The dark palette of every other window; the reading labels keep their colours.
    setObjectName(QLatin1StringView(MONITOR_OBJECT_NAME));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(monitor_style_sheet());

    m_sounds = new SoundSet({}, this);
    m_player = m_context.sound_player ? m_context.sound_player : m_sounds;

    m_cycle.set_drill(m_context.drill);
    // The other windows are made after the monitor's first paint (or on
    // first use); until then only their buttons exist.
    create_secondary_windows();
    build_widgets();
    fit_width_to_buttons();
    apply_opacity(m_kept->opacity());
    m_tray = new MonitorTray(m_app_icon, this);
    m_freshness =
        new ReadingFreshness(m_labels.get(), m_tray, std::chrono::seconds(m_kept->update_interval_sec()),
                             m_context.feed_clock, this);
    m_dialogs = new DialogKeeper(this);
    m_tray_behaviour = new TrayBehaviour(this, m_tray, m_always_on_top_cb, m_dialogs);
    connect(m_tray, &MonitorTray::quit_requested, this, &FlareApp::quit_app);
    connect(m_tray, &MonitorTray::radio_map_requested, this,
            [this] { m_windows->bring_radio_map_forward(); });
    connect(m_tray, &MonitorTray::sounds_triggered, this, &FlareApp::set_sounds_on);
    // A file or link no program opened is said, with its path or address.
    if (DesktopOpenReports *reports = DesktopOpenReports::instance())
        connect(reports, &DesktopOpenReports::open_failed, this, [this](const QUrl &url) {
            QWidget *over = QApplication::activeWindow();
            tell_open_failure(url, over ? over : this, ModalDialogs::standard());
        });
    connect(m_labels->scales_label(), &QLabel::linkActivated, this,
            [this] { m_windows->bring_space_weather_forward(); });
    create_desktop_notifier();
    m_command = new CommandRunner(COMMAND_HANG_AFTER, this);
    m_mqtt = new MqttLink(this);
    m_announcer = new Announcer(this);
    restore_kept_choices();
    m_windows->when_built([this] { wire_secondary_windows(); });
    connect(new QuitKey(this), &QuitKey::quit_requested, this, &FlareApp::quit_app);

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"timer"_s);
    connect(m_timer, &QTimer::timeout, this, &FlareApp::update_flare);
    m_expiry_timer = new QTimer(this);
    m_expiry_timer->setObjectName(u"expiry_timer"_s);
    m_expiry_timer->setSingleShot(true);
    m_expiry_timer->setTimerType(Qt::PreciseTimer);
    connect(m_expiry_timer, &QTimer::timeout, this, &FlareApp::update_flare);
    m_timer->start(m_kept->update_interval_sec() * 1000);

    update_flare();
    // The reading first: the space-weather files start once the first poll
    // has answered, and never share the start-up with it.
    connect(this, &FlareApp::poll_finished, m_space_weather, &SpaceWeatherSource::start,
            Qt::SingleShotConnection);
}

FlareApp::~FlareApp() = default;

// The reading and state labels with the auto-update text, then the row of
// "Open Flare Log" and the windows' top toggles, and the row with "Always on
// Top", the bottom toggles ("Radio Map"), "Settings" and "About".
void FlareApp::build_widgets()
{
    auto *layout = new QVBoxLayout(this);
    m_labels = std::make_unique<ReadingLabels>(this, layout, autoupdate_text(m_kept->update_interval_sec()));

    // The texts carry Alt mnemonics: the same words, one letter underlined.
    // Each named as the monitor window calls it; its tests find it by name.
    const auto button = [this](QBoxLayout *row, const char *name, const QString &text,
                               void (FlareApp::*action)()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1StringView(name));
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
        return button;
    };
    auto *buttons = new QHBoxLayout;
    button(buttons, "open_log_btn", u"&Open Flare Log"_s, &FlareApp::open_flare_log)
        ->setToolTip(m_context.paths.flare_log_path);
    for (QPushButton *toggle : m_windows->create_buttons(this, SecondaryWindows::ButtonRow::Top))
        buttons->addWidget(toggle);
    layout->addLayout(buttons);

    auto *bottom = new QHBoxLayout;
    m_always_on_top_cb = new QCheckBox(u"Always on &Top"_s, this);
    m_always_on_top_cb->setObjectName(u"always_on_top_cb"_s);
    bottom->addWidget(m_always_on_top_cb);
    bottom->addStretch();
    for (QPushButton *toggle : m_windows->create_buttons(this, SecondaryWindows::ButtonRow::Bottom))
        bottom->addWidget(toggle);
    button(bottom, "settings_btn", u"&Settings"_s, &FlareApp::open_settings);
    button(bottom, "about_btn", u"&About"_s, &FlareApp::open_about);
    layout->addLayout(bottom);
}

void FlareApp::fit_width_to_buttons()
{
    // Each control at least as wide as its text needs in the font and style
    // in use: the layout's minimum width, and so the window's, clips none.
    // The window sets no minimum of its own, so a longer line (the radio
    // line with a station) widens it too.
    ensurePolished();
    for (QAbstractButton *control : findChildren<QAbstractButton *>())
        control->setMinimumWidth(std::max(control->minimumWidth(), control->sizeHint().width()));
}

void FlareApp::create_secondary_windows()
{
    m_windows = std::make_unique<SecondaryWindows>(m_context.settings, m_context.paths.flare_log_path,
                                                   m_context.feed_clock);
    m_flare_list = new FlareListSource(flare_list_url(m_context.settings), this, m_context.feed_clock);
    m_windows->follow_flare_list(m_flare_list);
    m_space_weather = new SpaceWeatherSource(SpaceWeatherSource::Urls::from(m_context.settings), this,
                                             m_context.feed_clock,
                                             SpaceWeatherPace::at_speed(m_context.settings.data_speed()));
    m_windows->follow_space_weather(m_space_weather);
    connect(m_space_weather, &SpaceWeatherSource::changed, this, &FlareApp::space_weather_changed);
}

void FlareApp::wire_secondary_windows()
{
    connect(m_windows->history(), &FlareHistoryWindow::graph_jump_requested, this, &FlareApp::jump_to_graph);
    RadioMapWindow *map = m_windows->radio_map();
    map->set_station(m_kept->station());
    map->set_polar_caps(polar_caps());
    map->set_stale(m_freshness->stale());
    connect(m_freshness, &ReadingFreshness::stale_changed, map, &RadioMapWindow::set_stale);
    m_kept->restore_graph_view(m_windows->graph());
    m_kept->restore_history_events(m_windows->history());
}

void FlareApp::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Just after the monitor first reaches the screen, never before it.
    if (!m_windows->built())
        QTimer::singleShot(0, this, [this] { m_windows->build(); });
}

std::optional<PolarCapInputs> FlareApp::polar_caps() const
{
    // The caps need both: no Kp is taken as quiet (the cutoff furthest poleward).
    return m_scales.pfu() ? std::optional(PolarCapInputs{*m_scales.pfu(), m_scales.kp().value_or(0.0)})
                          : std::nullopt;
}

void FlareApp::space_weather_changed(SpaceWeatherSource::Feed feed)
{
    using Feed = SpaceWeatherSource::Feed;
    const auto protons = m_space_weather->protons();
    if (protons)
        m_scales.set_protons(*protons);
    m_scales.set_kp(m_space_weather->kp().get(), m_space_weather->kp_minute().get());
    if (const auto scales = m_space_weather->scales())
        m_scales.set_outlook(*scales);
    show_scales();
    m_tray->set_scales_line(m_scales.line_text());
    const std::optional<PolarCapInputs> caps = polar_caps();
    if (RadioMapWindow *map = m_windows->radio_map())
        map->set_polar_caps(caps);
    m_cycle.set_polar_caps(caps);

    std::optional<FlareNotification> note;
    const SpaceAlerts *alerts = m_space_weather->alerts().get();
    if (feed == Feed::Protons && protons)
        note = m_space_notifier.on_protons(*protons, alerts);
    else if ((feed == Feed::Kp || feed == Feed::KpMinute) && m_scales.kp() && m_scales.kp_time())
        note = m_space_notifier.on_kp(*m_scales.kp(), *m_scales.kp_time(), alerts);
    if (note && !m_quitting)
        m_notifications->apply(*note);
}

void FlareApp::show_scales()
{
    m_labels->show_scales(m_scales);
}

void FlareApp::update_flare()
{
    // A 304 gives back the kept parse: the stages run as on the same body
    // again. A fetch that throws is an outage (no fetch at all). The job
    // decides on a copy of the fail-over whether the secondary is needed.
    const SatelliteFailover::Instant now = std::chrono::steady_clock::now();
    m_poll_fetch->start<SatelliteFetches>(
        [feeds = m_feeds, failover = m_failover, now](HttpCancel &cancel) {
            return feeds->fetch(failover, now, &cancel);
        },
        [this, now](SatelliteFetches fetches) {
            run_poll_stages(m_failover.choose(fetches.primary, fetches.secondary, now));
            request_at_expiry(fetches.next_request);
            Q_EMIT poll_finished();
        });
}

void FlareApp::request_at_expiry(std::optional<CdnSchedule::Instant> due)
{
    // Between two ticks the kept copy is current; the poll just after it
    // expires sees the CDN's new one. A tick due first polls anyway.
    if (!due || m_quitting) {
        m_expiry_timer->stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - CdnSchedule::Clock::now());
    const auto delay = std::max(wait, std::chrono::milliseconds(0));
    if (delay.count() >= m_timer->remainingTime())
        m_expiry_timer->stop();
    else
        m_expiry_timer->start(delay);
}

void FlareApp::run_poll_stages(const SatelliteChoice &choice)
{
    // Nothing may escape into the event loop: a poll that throws is a lost
    // poll, and the next tick tries again.
    try {
        show_outcome(m_cycle.run(choice));
    } catch (...) {
        show_outcome(PollOutcome::outage_display());
    }
}

void FlareApp::show_at_start()
{
    if (!m_quitting)
        show();
}

void FlareApp::show_outcome(const PollOutcome &outcome)
{
    // The windows follow every outcome, shown or not; one before the first
    // paint makes them now.
    m_windows->build();
    m_labels->show_outcome(outcome);
    // An outage keeps the last class, and so its mark until the reading is old.
    m_freshness->poll_shown(outcome, tray_mark_for(m_cycle.state().last_class));
    // Sounds off: nothing plays; everything else happens as always.
    if (outcome.sound && m_kept->sounds_on())
        m_player->play(*outcome.sound);
    if (outcome.x_alert)
        m_windows->x_alert()->follow(*outcome.x_alert);
    if (outcome.notification)
        m_notifications->apply(*outcome.notification);
    // Fed whether shown or not, so that showing them shows current data at once.
    if (outcome.graph)
        m_windows->graph()->update_data(*outcome.graph->series, outcome.graph->rise_rate,
                                        outcome.graph->flare_class, outcome.graph->fetch->short_series);
    if (const std::optional<FluxReading> &reading = outcome.newest) {
        m_windows->radio_map()->set_reading(reading->flux, reading->flare_class, reading->dt,
                                            m_freshness->stale());
        m_scales.set_xray_flux(reading->flux);
        show_scales();
    }
    m_mqtt->publish_reading(outcome.automation, m_freshness->age().age());
    for (const AutomationEvent &event : outcome.events) {
        m_command->post(event);
        m_mqtt->publish_event(event);
        m_announcer->announce(event);
    }
    // An open history shows the rows this poll wrote, as they were written.
    if (outcome.written)
        m_windows->history()->follow_written(*outcome.written);
    if (outcome.drill_ended)
        say_drill_over();
}

void FlareApp::open_flare_log()
{
    open_flare_log_file(m_context.paths.flare_log_path, this, ModalDialogs::standard());
}

void FlareApp::quit_app()
{
    // A failing step abandons the rest, but the event loop always quits.
    try {
        if (!m_quitting) {
            m_quitting = true;
            m_timer->stop();
            m_expiry_timer->stop();
            // A fetch still waiting on the server is abandoned: no poll is
            // half done, since its stages run only once it answered.
            m_poll_fetch->cancel();
            m_flare_list->stop();
            m_space_weather->stop();
            m_sounds->release();
            // A flare's notification outlives no program to show its graph.
            m_notifications->close_all();
            m_kept->keep_places();
            // Closing runs each window's own close handling.
            m_windows->close_all();
            m_tray->dispose();
            m_flare_log.give_up_waiting();
            spawn_temp_cleanup(extraction_dir().toStdString(),
                               m_context.paths.cleanup_log_path.toStdString());
        }
    } catch (...) {
    }
    QCoreApplication::quit();
}

void FlareApp::closeEvent(QCloseEvent *event)
{
    quit_app();
    event->accept();
}

void FlareApp::jump_to_graph(const QString &event_time, const QString &flare_class)
{
    const HistoryJumpStatus status = m_windows->jump_to_graph(event_time, flare_class);
    m_labels->status_label()->setText(status.text);
    if (status.look)
        m_labels->status_label()->setStyleSheet(label_style_sheet(*status.look));
}

void FlareApp::create_desktop_notifier()
{
    m_notifications = new NotificationDelivery(m_context.session_bus_addresses, m_tray, this);
    connect(m_notifications, &NotificationDelivery::show_graph_requested, this,
            &FlareApp::show_graph_from_notification);
}

void FlareApp::show_graph_from_notification()
{
    if (m_quitting)
        return;
    show_from_tray();
    m_windows->bring_graph_forward();
}

void FlareApp::show_from_tray()
{
    m_tray_behaviour->show_from_tray();
}

void FlareApp::changeEvent(QEvent *event)
{
    // Change events come from the constructor too (the title), before the tray exists.
    if (!m_tray_behaviour || !m_tray_behaviour->take_minimise(event))
        QWidget::changeEvent(event);
}

void FlareApp::apply_opacity(double opacity)
{
    m_kept->set_opacity(std::clamp(opacity, MIN_OPACITY, MAX_OPACITY));
    setWindowOpacity(m_kept->opacity());
    m_windows->set_opacity(m_kept->opacity());
    if (m_dialogs && m_dialogs->settings())
        m_dialogs->settings()->setWindowOpacity(m_kept->opacity());
}

void FlareApp::apply_settings(double opacity, int interval_sec)
{
    apply_opacity(opacity);
    const int interval = std::clamp(interval_sec, MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC);
    const bool new_interval = interval != m_kept->update_interval_sec();
    m_kept->keep_settings(m_kept->opacity(), interval);
    if (new_interval) {
        // Restarts a running timer: the next poll is one new interval away,
        // and a fetch still waiting from the old rhythm is abandoned.
        m_timer->setInterval(interval * 1000);
        m_poll_fetch->cancel();
    }
    m_labels->autoupdate_label()->setText(autoupdate_text(interval));
    m_freshness->set_poll_interval(std::chrono::seconds(interval));
}

void FlareApp::set_sounds_on(bool on)
{
    m_kept->keep_sounds_on(on);
    m_sounds->set_muted(!on);
    m_announcer->set_muted(!on);
    m_tray->show_sounds(on);
}

void FlareApp::set_station(const QString &text)
{
    m_kept->keep_station_text(text);
    const std::optional<Station> station = m_kept->station();
    m_cycle.set_station(station, m_windows->utc_clock());
    if (RadioMapWindow *map = m_windows->radio_map())
        map->set_station(station);
}

void FlareApp::set_command_choice(const CommandChoice &choice)
{
    m_kept->keep_command_choice(choice);
    m_command->set_choice(m_kept->command_choice());
}

void FlareApp::set_mqtt_choice(const MqttChoice &choice)
{
    m_kept->keep_mqtt_choice(choice);
    m_mqtt->set_choice(m_kept->mqtt_choice());
}

void FlareApp::set_speech_choice(const SpeechChoice &choice)
{
    m_kept->keep_speech_choice(choice);
    m_announcer->set_on(choice.on);
    m_announcer->set_level(choice.level);
}

void FlareApp::set_notification_threshold(NotifyFrom from)
{
    m_cycle.notifier().set_threshold(from);
    m_space_notifier.set_threshold(from);
    m_kept->keep_notify_from(from);
}

void FlareApp::open_settings()
{
    m_dialogs->open_settings([this] {
        auto *dialog = new SettingsDialog(this, m_kept->opacity(), m_kept->update_interval_sec(), m_player);
        connect(dialog, &SettingsDialog::opacity_previewed, this, &FlareApp::apply_opacity);
        connect(dialog, &SettingsDialog::settings_applied, this, &FlareApp::apply_settings);
        dialog->set_notification_threshold(m_cycle.notifier().threshold());
        connect(dialog, &SettingsDialog::notification_threshold_applied, this,
                &FlareApp::set_notification_threshold);
        dialog->set_sounds_on(m_kept->sounds_on());
        connect(dialog, &SettingsDialog::sounds_applied, this, &FlareApp::set_sounds_on);
        dialog->set_station_text(m_kept->station_text());
        connect(dialog, &SettingsDialog::station_applied, this, &FlareApp::set_station);
        dialog->set_command_choice(m_kept->command_choice());
        dialog->set_command_status(m_command->status());
        connect(m_command, &CommandRunner::status_changed, dialog, &SettingsDialog::set_command_status);
        connect(dialog, &SettingsDialog::command_applied, this, &FlareApp::set_command_choice);
        dialog->set_mqtt_choice(m_kept->mqtt_choice());
        dialog->set_mqtt_status(m_mqtt->status());
        connect(m_mqtt, &MqttLink::status_changed, dialog, &SettingsDialog::set_mqtt_status);
        connect(dialog, &SettingsDialog::mqtt_applied, this, &FlareApp::set_mqtt_choice);
        dialog->set_speech_choice(m_kept->speech_choice());
        dialog->set_speech_status(m_announcer->status());
        connect(m_announcer, &Announcer::status_changed, dialog, &SettingsDialog::set_speech_status);
        connect(dialog, &SettingsDialog::speech_applied, this, &FlareApp::set_speech_choice);
        connect(dialog, &SettingsDialog::speech_try_requested, m_announcer, &Announcer::try_speaking);
        return dialog;
    });
}

void FlareApp::open_about()
{
    m_dialogs->open_about(
        [this] { return new AboutDialog(AboutSources::from_settings(m_context.settings, app_dir()), this); });
}

void FlareApp::restore_kept_choices()
{
    m_tray_behaviour->restore_always_on_top(m_kept->always_on_top());
    connect(m_tray_behaviour, &TrayBehaviour::always_on_top_changed, m_kept,
            &KeptChoices::keep_always_on_top);
    m_cycle.notifier().set_threshold(m_kept->notify_from());
    m_space_notifier.set_threshold(m_kept->notify_from());
    set_sounds_on(m_kept->sounds_on());
    set_station(m_kept->station_text());
    m_command->set_choice(m_kept->command_choice());
    m_mqtt->set_choice(m_kept->mqtt_choice());
    set_speech_choice(m_kept->speech_choice());
    m_kept->restore_graph_view(m_windows->graph());
    m_kept->restore_history_events(m_windows->history());
    m_kept->restore_place(this, UserSetting::MonitorGeometry);
    // A window without a place of its own first shows beside the monitor.
    m_windows->restore_places(this, [this](QWidget *window, UserSetting setting) {
        return m_kept->restore_place(window, setting);
    });
}

} // namespace vantrel
