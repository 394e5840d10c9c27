#include "app/flareapp.h"

#include "app/cleanuphelper.h"
#include "app/sessionbusretry.h"
#include "core/numbertext.h"
#include "core/timetag.h"
#include "core/traymark.h"
#include "core/tuning.h"
#include "feeds/flarelistfeed.h"
#include "ui/aboutdialog.h"
#include "ui/appicon.h"
#include "ui/closeonescape.h"
#include "ui/flarelistpanel.h"
#include "ui/historyfilter.h"
#include "ui/monitorstyle.h"
#include "ui/keptgeometry.h"
#include "ui/openlog.h"
#include "ui/quitkey.h"
#include "ui/settingsdialog.h"
#include "ui/windowmodal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MONITOR_MIN_WIDTH = 420;

double start_opacity(const AppContext &context)
{
    return context.user_settings ? context.user_settings->decimal(UserSetting::Opacity) : DEFAULT_OPACITY;
}

int start_interval(const AppContext &context)
{
    return context.user_settings ? context.user_settings->whole(UserSetting::PollInterval)
                                 : DEFAULT_POLL_INTERVAL_SEC;
}

// Without a notification service the tray balloon tells; without a tray, nothing.
void tell_in_tray(MonitorTray *tray, const FlareNotification &note)
{
    if (tray->is_available())
        tray->show_balloon(flare_balloon(note));
}

const QString LOG_SCALE_CHOICE = QStringLiteral("log");
const QString LINEAR_SCALE_CHOICE = QStringLiteral("linear");

} // namespace

FlareApp::FlareApp(AppContext context)
    : m_context(std::move(context))
    , m_app_icon(application_icon())
    , m_opacity(start_opacity(m_context))
    , m_update_interval_sec(start_interval(m_context))
    , m_feeds(std::make_shared<SatelliteFeeds>(flux_feed_url(m_context.settings),
                                               secondary_flux_feed_url(m_context.settings)))
    , m_flare_log(m_context.paths.flare_log_path)
{
    setWindowTitle(u"GOES X-ray Flux - LIVE Vantrel"_s);
    setMinimumWidth(MONITOR_MIN_WIDTH);
    setWindowIcon(m_app_icon);
    // The dark palette of every other window; the reading labels keep their colours.
    setObjectName(QLatin1StringView(MONITOR_OBJECT_NAME));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(monitor_style_sheet());

    m_sounds = std::make_unique<SoundSet>();
    m_player = m_sounds.get();

    build_widgets();
    // The poll cycle starts quiet: no peak, rise-onset flag clear, no last class.
    create_secondary_windows();
    apply_opacity(m_opacity);
    m_tray = new MonitorTray(m_app_icon, this);
    connect_tray();
    create_desktop_notifier();
    restore_user_settings();
    connect(new QuitKey(this), &QuitKey::quit_requested, this, &FlareApp::quit_app);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &FlareApp::update_flare);
    m_timer->start(m_update_interval_sec * 1000);

    update_flare();
}

FlareApp::~FlareApp()
{
    // Released here when the quit sequence did not run.
    delete m_graph_window;
    delete m_x_alert_window;
    delete m_regions_window;
    delete m_history_window;
}

// The reading and state labels with the auto-update text, then the row of
// four buttons and the row with "Always on Top", "Settings" and "About".
void FlareApp::build_widgets()
{
    auto *layout = new QVBoxLayout(this);
    m_labels = std::make_unique<ReadingLabels>(this, layout, _format_autoupdate_text());

    // The texts carry Alt mnemonics: the same words, one letter underlined.
    const auto button = [this](QBoxLayout *row, const QString &text, void (FlareApp::*action)()) {
        auto *button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
        return button;
    };
    auto *buttons = new QHBoxLayout;
    m_open_log_btn = button(buttons, u"&Open Flare Log"_s, &FlareApp::open_flare_log);
    m_open_log_btn->setToolTip(m_context.paths.flare_log_path);
    m_toggle_graph_btn = button(buttons, u"Show Flux &Graph"_s, &FlareApp::toggle_graph);
    m_toggle_regions_btn = button(buttons, u"Show &Regions"_s, &FlareApp::toggle_regions);
    m_toggle_history_btn = button(buttons, u"Show &History"_s, &FlareApp::toggle_history);
    layout->addLayout(buttons);

    auto *bottom = new QHBoxLayout;
    m_always_on_top_cb = new QCheckBox(u"Always on &Top"_s, this);
    connect(m_always_on_top_cb, &QCheckBox::toggled, this, &FlareApp::toggle_always_on_top);
    bottom->addWidget(m_always_on_top_cb);
    bottom->addStretch();
    m_settings_btn = button(bottom, u"&Settings"_s, &FlareApp::open_settings);
    m_about_btn = button(bottom, u"&About"_s, &FlareApp::open_about);
    layout->addLayout(bottom);
}

// Created hidden, in this order, as top-level windows without a parent; never
// recreated. Closing one only hides it and resets its toggle button.
void FlareApp::create_secondary_windows()
{
    m_graph_window = new FluxGraphWindow(nullptr, [this] { _on_graph_closed(); });
    m_graph_window->hide();
    m_graph_toggle = std::make_unique<WindowToggle>(
        m_graph_window, m_toggle_graph_btn,
        WindowToggle::Options{u"Show Flux &Graph"_s, u"Hide Flux &Graph"_s, {}, false});

    m_x_alert_window = new XClassAlertWindow;
    m_x_alert_window->hide();

    m_regions_window = new RegionTrackerWindow(
        m_context.settings, [this] { _on_regions_closed(); }, desktop_url_opener(), m_context.feed_clock);
    m_regions_window->hide();
    // Its show handling refreshes the table.
    m_regions_toggle = std::make_unique<WindowToggle>(
        m_regions_window, m_toggle_regions_btn,
        WindowToggle::Options{u"Show &Regions"_s, u"Hide &Regions"_s, {}, false});

    m_history_window =
        new FlareHistoryWindow(m_context.paths.flare_log_path, nullptr, [this] { _on_history_closed(); });
    m_history_window->hide();
    // Esc hides each of the three as its title-bar button does.
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph_window, m_regions_window, m_history_window})
        close_on_escape(window);
    connect(m_history_window, &FlareHistoryWindow::graph_jump_requested, this, &FlareApp::jump_to_graph);
    // Refreshed before it shows, and once more by its show handling.
    const auto prepare_history = [this] {
        m_history_window->setWindowOpacity(m_opacity);
        m_history_window->refresh();
    };
    m_history_toggle = std::make_unique<WindowToggle>(
        m_history_window, m_toggle_history_btn,
        WindowToggle::Options{u"Show &History"_s, u"Hide &History"_s, prepare_history, true});

    m_flare_list = new FlareListSource(flare_list_url(m_context.settings), this, m_context.feed_clock);
    connect(m_flare_list, &FlareListSource::fetch_failed, m_history_window->flare_list_panel(),
            &FlareListPanel::show_fetch_failure);
    connect(m_flare_list, &FlareListSource::list_changed, m_history_window, &FlareHistoryWindow::set_flare_list);
    connect(m_flare_list, &FlareListSource::list_changed, m_graph_window, &FluxGraphWindow::set_flare_list);
    connect(m_graph_window, &FluxGraphWindow::view_changed, m_flare_list, &FlareListSource::reconsider);
    m_flare_list->watch(m_history_window);
    m_flare_list->watch(m_graph_window, [graph = m_graph_window] { return graph && graph->shows_flare_marks(); });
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
            Q_EMIT poll_finished();
        });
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

void FlareApp::show_after_first_poll(std::chrono::milliseconds limit)
{
    const auto show_once = [this] {
        if (m_shown_once || m_quitting)
            return;
        m_shown_once = true;
        show();
    };
    if (!poll_in_flight()) {
        show_once();
        return;
    }
    connect(this, &FlareApp::poll_finished, this, show_once, Qt::SingleShotConnection);
    QTimer::singleShot(limit, this, show_once);
}

void FlareApp::show_outcome(const PollOutcome &outcome)
{
    m_labels->show_outcome(outcome);
    // An outage keeps the last class, and so the mark.
    m_tray->show_mark(tray_mark_for(m_cycle.state().last_class));
    if (outcome.sound)
        m_player->play(*outcome.sound);
    if (outcome.x_alert)
        m_x_alert_window->follow(*outcome.x_alert);
    if (outcome.notification && m_notifier)
        m_notifier->apply(*outcome.notification);
    if (!outcome.tray_tooltip.isEmpty())
        m_tray->set_tooltip(outcome.tray_tooltip);
    // Fed whether shown or not, so that showing it shows current data at once.
    if (outcome.graph)
        m_graph_window->update_data(outcome.graph->fetch->series, outcome.graph->rise_rate,
                                    outcome.graph->flare_class, outcome.graph->fetch->short_series);
    // An open history shows the rows this poll wrote.
    if (!outcome.rows.isEmpty())
        m_history_window->follow_log();
}

void FlareApp::set_class_color(const QString &flare_class)
{
    class_label()->setStyleSheet(class_color_style(flare_class));
}

QString FlareApp::_format_autoupdate_text() const
{
    return autoupdate_text(m_update_interval_sec);
}

void FlareApp::set_sound_player(SoundPlayer *player)
{
    m_player = player ? player : m_sounds.get();
}

void FlareApp::open_flare_log()
{
    open_flare_log_file(m_context.paths.flare_log_path);
}

void FlareApp::quit_app()
{
    // A failing step abandons the rest, but the event loop always quits.
    try {
        if (!m_quitting) {
            m_quitting = true;
            m_timer->stop();
            // A fetch still waiting on the server is abandoned: no poll is
            // half done, since its stages run only once it answered.
            m_poll_fetch->cancel();
            m_flare_list->stop();
            m_sounds->release();
            // A flare's notification outlives no program to show its graph.
            if (m_notifier)
                m_notifier->close_all();
            keep_window_geometries();
            close_secondary_windows();
            m_tray->dispose();
            spawn_temp_cleanup(extraction_dir().toStdString(),
                               m_context.paths.cleanup_log_path.toStdString());
        }
    } catch (...) {
    }
    QCoreApplication::quit();
}

void FlareApp::close_secondary_windows()
{
    // Closing runs each window's own close handling: it hides and notifies,
    // so the toggle buttons go back to their "Show" texts.
    for (QWidget *window : std::initializer_list<QWidget *>{m_graph_window, m_x_alert_window,
                                                            m_regions_window, m_history_window}) {
        if (!window)
            continue;
        window->close();
        window->deleteLater();
    }
}

void FlareApp::closeEvent(QCloseEvent *event)
{
    quit_app();
    event->accept();
}

void FlareApp::jump_to_graph(const QString &event_time, const QString &flare_class)
{
    if (!m_graph_window)
        return;
    if (!m_graph_window->isVisible()) {
        toggle_graph(); // shows it and sets its button to "Hide Flux Graph"
    } else {
        m_graph_window->raise();
        m_graph_window->activateWindow();
    }
    // The event marked on the shortest span that holds it; a row without a
    // readable time takes the mark of an earlier jump away.
    if (const std::optional<UtcTime> time = parse_time_tag(QStringView(event_time)))
        m_graph_window->mark_event(*time, flare_class);
    else
        m_graph_window->clear_mark();
    const HistoryJumpStatus status = history_jump_status(event_time, m_graph_window->span_hours());
    status_label()->setText(status.text);
    if (!status.style.isEmpty())
        status_label()->setStyleSheet(status.style);
}

void FlareApp::connect_tray()
{
    connect(m_tray, &MonitorTray::show_requested, this, &FlareApp::show_from_tray);
    connect(m_tray, &MonitorTray::always_on_top_triggered, this, &FlareApp::_tray_toggle_aot);
    connect(m_tray, &MonitorTray::quit_requested, this, &FlareApp::quit_app);
    connect(m_tray, &MonitorTray::activated, this, &FlareApp::on_tray_activated);
}

void FlareApp::create_desktop_notifier()
{
    m_bus_retry = new SessionBusRetry(m_context.session_bus_addresses, this);
    connect(m_bus_retry, &SessionBusRetry::finished, this, &FlareApp::session_bus_tried);
    use_notification_bus(QDBusConnection::sessionBus());
}

void FlareApp::use_notification_bus(const QDBusConnection &bus)
{
    if (m_notifier)
        m_notifier->deleteLater();
    m_notifier = new DesktopNotifier(bus, this);
    m_notifier_has_bus = bus.isConnected();
    m_notifier->set_fallback([this](const FlareNotification &note) { notification_not_delivered(note); });
    connect(m_notifier, &DesktopNotifier::show_graph_requested, this, &FlareApp::show_graph_from_notification);
}

void FlareApp::notification_not_delivered(const FlareNotification &note)
{
    // Without a bus, the note waits for one more try of the start's bus.
    if (!m_notifier_has_bus && !m_quitting && m_bus_retry->start()) {
        m_notes_for_the_bus.push_back(note);
        return;
    }
    tell_in_tray(m_tray, note);
}

void FlareApp::session_bus_tried(const QDBusConnection &bus)
{
    if (bus.isConnected())
        use_notification_bus(bus);
    for (const FlareNotification &note : std::exchange(m_notes_for_the_bus, {})) {
        if (m_notifier_has_bus)
            m_notifier->apply(note);
        else
            tell_in_tray(m_tray, note);
    }
}

void FlareApp::show_graph_from_notification()
{
    if (m_quitting)
        return;
    show_from_tray();
    if (m_graph_window && !m_graph_window->isVisible()) {
        toggle_graph();
    } else if (m_graph_window) {
        m_graph_window->raise();
        m_graph_window->activateWindow();
    }
}

void FlareApp::toggle_always_on_top(bool checked)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    // Changing a flag hides a top-level window; a plain show keeps its state.
    show();
    // Setting the state does not trigger the action, so nothing loops.
    tray_aot_action()->setChecked(checked);
    if (m_context.user_settings)
        m_context.user_settings->set_flag(UserSetting::AlwaysOnTop, checked);
}

void FlareApp::_tray_toggle_aot(bool checked)
{
    // When this changes the check box, its toggled signal does the rest.
    m_always_on_top_cb->setChecked(checked);
}

void FlareApp::show_from_tray()
{
    showNormal();
    raise();
    activateWindow();
    // A dialog minimised or hidden with the window comes back with it.
    bring_back_dialogs();
}

void FlareApp::on_tray_activated(QSystemTrayIcon::ActivationReason reason)
{
    // A single click shows or hides the window, as tray icons usually do; a
    // double-click (which some trays report after a single one) always shows.
    // A middle click or the context menu changes nothing here.
    if (reason == QSystemTrayIcon::Trigger && isVisible() && !isMinimized())
        hide();
    else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        show_from_tray();
}

void FlareApp::changeEvent(QEvent *event)
{
    // Without a tray there would be no icon to bring the window back: it
    // minimises as any window does.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)
        && m_tray->is_available()) {
        event->accept();
        // Hiding inside the state change confuses window managers: hide once
        // the change has been handled.
        QTimer::singleShot(0, this, &FlareApp::_hide_to_tray);
        return;
    }
    QWidget::changeEvent(event);
}

void FlareApp::_hide_to_tray()
{
    // Some platforms repeat the state change for one minimise, also once the
    // window is hidden: one hide, one balloon.
    if (!isVisible())
        return;
    hide();
    m_tray->show_balloon(minimised_to_tray_balloon());
}

void FlareApp::apply_opacity(double opacity)
{
    m_opacity = std::clamp(opacity, MIN_OPACITY, MAX_OPACITY);
    setWindowOpacity(m_opacity);
    for (QWidget *window :
         std::initializer_list<QWidget *>{m_graph_window, m_regions_window, m_history_window})
        if (window)
            window->setWindowOpacity(m_opacity);
    if (m_x_alert_window)
        m_x_alert_window->setWindowOpacity(1.0);
    if (m_settings_dlg)
        m_settings_dlg->setWindowOpacity(m_opacity);
}

void FlareApp::apply_settings(double opacity, int interval_sec)
{
    apply_opacity(opacity);
    const int interval = std::clamp(interval_sec, MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC);
    if (m_context.user_settings) {
        m_context.user_settings->set_decimal(UserSetting::Opacity, m_opacity);
        m_context.user_settings->set_whole(UserSetting::PollInterval, interval);
    }
    if (interval != m_update_interval_sec) {
        m_update_interval_sec = interval;
        // Restarts a running timer: the next poll is one new interval away,
        // and a fetch still waiting from the old rhythm is abandoned.
        m_timer->setInterval(m_update_interval_sec * 1000);
        m_poll_fetch->cancel();
    }
    autoupdate_label()->setText(_format_autoupdate_text());
}

void FlareApp::open_settings()
{
    if (m_settings_dlg) {
        bring_back(m_settings_dlg);
        return;
    }
    try {
        auto *dialog = new SettingsDialog(this, m_opacity, m_update_interval_sec, m_player);
        connect(dialog, &SettingsDialog::opacity_previewed, this, &FlareApp::apply_opacity);
        connect(dialog, &SettingsDialog::settings_applied, this, &FlareApp::apply_settings);
        dialog->set_notification_threshold(notification_threshold());
        connect(dialog, &SettingsDialog::notification_threshold_applied, this, &FlareApp::set_notification_threshold);
        // Cleared when it ends, not when its deletion comes round: a closed
        // dialog is never brought back.
        connect(dialog, &QDialog::finished, this, [this] { m_settings_dlg = nullptr; });
        m_settings_dlg = dialog;
        open_window_modal(dialog);
    } catch (...) {
        m_settings_dlg = nullptr;
    }
}

void FlareApp::open_about()
{
    if (m_about_dlg) {
        bring_back(m_about_dlg);
        return;
    }
    try {
        auto *dialog = new AboutDialog(AboutSources::from_settings(m_context.settings, app_dir()), this);
        connect(dialog, &QDialog::finished, this, [this] { m_about_dlg = nullptr; });
        m_about_dlg = dialog;
        open_window_modal(dialog);
    } catch (...) {
        m_about_dlg = nullptr;
    }
}

void FlareApp::restore_user_settings()
{
    if (!m_context.user_settings)
        return;
    const UserSettings &kept = *m_context.user_settings;
    // Before the first show: the flag alone, without the show that the
    // check box's own handling does.
    const bool on_top = kept.flag(UserSetting::AlwaysOnTop);
    setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    {
        const QSignalBlocker quiet(m_always_on_top_cb);
        m_always_on_top_cb->setChecked(on_top);
    }
    tray_aot_action()->setChecked(on_top);

    m_graph_window->set_scale(kept.choice(UserSetting::GraphScale) == LOG_SCALE_CHOICE ? GraphScale::Logarithmic
                                                                                       : GraphScale::Linear);
    m_graph_window->set_span_hours(int(parse_number(kept.choice(UserSetting::GraphSpan)).value_or(0)));
    m_graph_window->set_short_band_shown(kept.flag(UserSetting::GraphShortChannel));
    m_graph_window->set_show_flares(kept.flag(UserSetting::GraphSwpcFlares));
    const QString notify_from = kept.choice(UserSetting::NotifyFromClass);
    for (NotifyFrom from : {NotifyFrom::off, NotifyFrom::c, NotifyFrom::m, NotifyFrom::x}) {
        if (notify_from_text(from) == notify_from)
            m_cycle.notifier().set_threshold(from);
    }
    // Queued: the menu reports the choice before the graph has taken it.
    connect(m_graph_window->context_menu(), &QMenu::triggered, this, &FlareApp::keep_graph_view,
            Qt::QueuedConnection);

    restore_geometry(this, kept, UserSetting::MonitorGeometry);
    restore_geometry(m_graph_window, kept, UserSetting::GraphGeometry);
    restore_geometry(m_history_window, kept, UserSetting::HistoryGeometry);
    restore_geometry(m_regions_window, kept, UserSetting::RegionsGeometry);
}

void FlareApp::keep_graph_view()
{
    if (!m_context.user_settings || !m_graph_window)
        return;
    UserSettings &kept = *m_context.user_settings;
    kept.set_choice(UserSetting::GraphScale,
                    m_graph_window->scale() == GraphScale::Logarithmic ? LOG_SCALE_CHOICE : LINEAR_SCALE_CHOICE);
    kept.set_choice(UserSetting::GraphSpan, fixed_text(m_graph_window->span_hours(), 0));
    kept.set_flag(UserSetting::GraphShortChannel, m_graph_window->short_band_shown());
    kept.set_flag(UserSetting::GraphSwpcFlares, m_graph_window->show_flares());
}

void FlareApp::set_notification_threshold(NotifyFrom from)
{
    m_cycle.notifier().set_threshold(from);
    if (m_context.user_settings)
        m_context.user_settings->set_choice(UserSetting::NotifyFromClass, notify_from_text(from));
}

void FlareApp::keep_window_geometries()
{
    if (!m_context.user_settings)
        return;
    UserSettings &kept = *m_context.user_settings;
    keep_geometry(this, kept, UserSetting::MonitorGeometry);
    keep_geometry(m_graph_window, kept, UserSetting::GraphGeometry);
    keep_geometry(m_history_window, kept, UserSetting::HistoryGeometry);
    keep_geometry(m_regions_window, kept, UserSetting::RegionsGeometry);
}

SettingsDialog *FlareApp::_settings_dlg() const
{
    return m_settings_dlg;
}

AboutDialog *FlareApp::about_dlg() const
{
    return m_about_dlg;
}

void FlareApp::bring_back_dialogs()
{
    for (QWidget *dialog : std::initializer_list<QWidget *>{m_settings_dlg, m_about_dlg})
        bring_back(dialog);
}

} // namespace vantrel
