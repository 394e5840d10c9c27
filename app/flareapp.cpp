#include "app/flareapp.h"

#include "app/apptuning.h"
#include "app/cleanuphelper.h"
#include "app/soundset.h"
#include "core/monitortext.h"
#include "ui/aboutdialog.h"
#include "ui/flarehistorywindow.h"
#include "ui/fluxgraphwindow.h"
#include "ui/regiontrackerwindow.h"
#include "ui/openlog.h"
#include "ui/settingsdialog.h"
#include "ui/xalertdispatch.h"
#include "ui/xclassalertwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSoundEffect>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace vantrel {

FlareApp::FlareApp(AppContext context)
    : _opacity(DEFAULT_OPACITY)
    , _update_interval_sec(DEFAULT_POLL_INTERVAL_SEC)
    , m_context(std::move(context))
    , m_feed_url(flux_feed_url(m_context.settings))
{
    setWindowTitle(u"GOES X-ray Flux - LIVE Vantrel"_s);
    setMinimumWidth(MONITOR_MIN_WIDTH);

    const QString icon_path = resource_path(QLatin1StringView(APP_ICON_FILE));
    app_icon = QFileInfo(icon_path).isFile() ? QIcon(icon_path) : QIcon();
    setWindowIcon(app_icon);

    // [construction: sound set]
    load_sound_set();

    build_widgets();
    build_layout();

    // [construction: flare-tracking state]
    // m_tracker starts quiet: no peak, rise-onset flag clear, no last class.
    // [construction: secondary windows, created hidden: graph, X-class alert, regions, history]
    create_graph_window();
    create_x_alert_window();
    create_regions_window();
    create_history_window();
    // [construction: opacity]
    apply_opacity(_opacity);
    // [construction: tray icon]
    setup_tray();

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &FlareApp::update_flare);
    timer->start(_update_interval_sec * 1000);

    update_flare();
}

FlareApp::~FlareApp()
{
    // Top-level windows without a parent: released here when the quit
    // sequence did not run.
    delete graph_window;
    delete x_alert_window;
    delete regions_window;
    delete history_window;
}

void FlareApp::build_widgets()
{
    sat_label = new QLabel(u"Satellite: \u2026"_s, this);
    time_label = new QLabel(u"Time: \u2026"_s, this);
    flux_label = new QLabel(u"Flux: \u2026"_s, this);
    class_label = new QLabel(u"Class: \u2026"_s, this);
    rise_label = new QLabel(u"Rise Rate: -"_s, this);
    phase_label = new QLabel(u"Phase: QUIET"_s, this);
    status_label = new QLabel(u"Status: Waiting\u2026"_s, this);
    autoupdate_label = new QLabel(_format_autoupdate_text(), this);

    open_log_btn = new QPushButton(u"Open Flare Log"_s, this);
    toggle_graph_btn = new QPushButton(u"Show Flux Graph"_s, this);
    toggle_regions_btn = new QPushButton(u"Show Regions"_s, this);
    toggle_history_btn = new QPushButton(u"Show History"_s, this);
    settings_btn = new QPushButton(u"Settings"_s, this);
    about_btn = new QPushButton(u"About"_s, this);
    always_on_top_cb = new QCheckBox(u"Always on Top"_s, this);

    for (QLabel *label : {sat_label, time_label, flux_label, class_label, rise_label, phase_label, status_label})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // [widgets: button and check box connections]
    open_log_btn->setToolTip(m_context.paths.flare_log_path);
    connect(open_log_btn, &QPushButton::clicked, this, &FlareApp::open_flare_log);
    connect(always_on_top_cb, &QCheckBox::toggled, this, &FlareApp::toggle_always_on_top);
    connect(settings_btn, &QPushButton::clicked, this, &FlareApp::open_settings);
    connect(about_btn, &QPushButton::clicked, this, &FlareApp::open_about);
    connect(toggle_graph_btn, &QPushButton::clicked, this, &FlareApp::toggle_graph);
    connect(toggle_regions_btn, &QPushButton::clicked, this, &FlareApp::toggle_regions);
    connect(toggle_history_btn, &QPushButton::clicked, this, &FlareApp::toggle_history);
}

void FlareApp::build_layout()
{
    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {sat_label, time_label, flux_label, class_label, rise_label, phase_label,
                          status_label, autoupdate_label})
        layout->addWidget(label);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {open_log_btn, toggle_graph_btn, toggle_regions_btn, toggle_history_btn})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(always_on_top_cb);
    bottom->addStretch();
    bottom->addWidget(settings_btn);
    bottom->addWidget(about_btn);
    layout->addLayout(bottom);
}

void FlareApp::update_flare()
{
    // Nothing may escape into the event loop: a poll that throws is a lost
    // poll, and the next tick tries again.
    try {
        // A 304 gives back the kept parse: the stages run as on the same body again.
        const std::shared_ptr<const FluxFetch> fetched = m_flux_feed.fetch();
        run_poll_stages(*fetched);
    } catch (...) {
        show_outage();
    }
}

void FlareApp::run_poll_stages(const FluxFetch &fetch)
{
    if (fetch.reading.outage) {
        show_outage();
        return;
    }
    const FluxReading &reading = fetch.reading;
    set_reading_labels(reading);
    // [poll: phase tracking stage]
    // The graph feed at the end of the poll receives this rate.
    const std::optional<double> rise_rate = track_phase(reading, fetch.series);
    set_class_color(reading.flare_class);
    // [poll: class-change stage]
    announce_class_change(reading);
    // [poll: X-class alert dispatch]
    dispatch_x_alert(reading);
    // [poll: last-class memory]
    m_tracker.remember_class(reading);
    // [poll: graph feed]
    feed_graph(fetch, rise_rate);
}

void FlareApp::show_outage()
{
    status_label->setText(QString::fromUtf16(OUTAGE_STATUS_TEXT));
    status_label->setStyleSheet(QLatin1StringView(OUTAGE_STATUS_STYLE));
    class_label->setStyleSheet(QLatin1StringView(OUTAGE_CLASS_STYLE));
    rise_label->setText(rise_label_text(std::nullopt));
    set_rise_color(std::nullopt);
}

std::optional<double> FlareApp::track_phase(const FluxReading &reading, const FluxSeries &series)
{
    const PhaseStageOutcome outcome = m_tracker.track_phase(reading, series);
    rise_label->setText(outcome.rise.text);
    set_rise_color(outcome.rise_rate);
    phase_label->setText(outcome.phase.text);
    set_phase_color(m_tracker.state()._phase);
    status_label->setText(outcome.status.text);
    status_label->setStyleSheet(outcome.status.style);
    return outcome.rise_rate;
}

void FlareApp::announce_class_change(const FluxReading &reading)
{
    const ClassChangeOutcome outcome = m_tracker.check_class_change(reading);
    if (outcome.sound)
        m_player->play(*outcome.sound);
}

void FlareApp::set_rise_color(std::optional<double> rate)
{
    rise_label->setStyleSheet(rise_color_style(rate));
}

void FlareApp::set_phase_color(const QString &phase)
{
    phase_label->setStyleSheet(phase_color_style(phase));
}

void FlareApp::load_sound_set()
{
    m_sounds = std::make_unique<SoundSet>();
    m_player = m_sounds.get();
    c_sound = m_sounds->effect(AlertSound::c);
    m_sound = m_sounds->effect(AlertSound::m);
    x_sound = m_sounds->effect(AlertSound::x);
    x5_sound = m_sounds->effect(AlertSound::x5);
    x10_sound = m_sounds->effect(AlertSound::x10);
    x50_sound = m_sounds->effect(AlertSound::x50);
}

void FlareApp::release_sound_set()
{
    m_sounds->release();
}

void FlareApp::set_sound_player(SoundPlayer *player)
{
    m_player = player ? player : m_sounds.get();
}

void FlareApp::open_flare_log()
{
    open_flare_log_file(m_context.paths.flare_log_path);
}

void FlareApp::set_reading_labels(const FluxReading &reading)
{
    const ReadingTexts texts = reading_texts(reading);
    sat_label->setText(texts.satellite);
    time_label->setText(texts.time);
    flux_label->setText(texts.flux);
    class_label->setText(texts.flare_class);
}

void FlareApp::set_class_color(const QString &flare_class)
{
    class_label->setStyleSheet(class_color_style(flare_class));
}

QString FlareApp::_format_autoupdate_text() const
{
    return autoupdate_text(_update_interval_sec);
}

void FlareApp::quit_app()
{
    // A failing step abandons the rest, but the event loop always quits.
    try {
        if (!m_quitting) {
            m_quitting = true;
            timer->stop();
            // [quit: release the sound set]
            release_sound_set();
            // [quit: close and dispose of graph, X-class alert, regions, history windows]
            close_graph_window();
            close_x_alert_window();
            close_regions_window();
            close_history_window();
            // [quit: hide and dispose of the tray icon]
            dispose_tray();
            // [quit: start the cleanup helper]
            spawn_temp_cleanup(extraction_dir().toStdString(), m_context.paths.cleanup_log_path.toStdString());
        }
    } catch (...) {
    }
    QCoreApplication::quit();
}

void FlareApp::create_graph_window()
{
    graph_window = new FluxGraphWindow(nullptr, [this] { _on_graph_closed(); });
    graph_window->hide();
}

void FlareApp::toggle_graph()
{
    if (graph_window->isVisible()) {
        graph_window->hide();
        toggle_graph_btn->setText(u"Show Flux Graph"_s);
        return;
    }
    graph_window->show();
    graph_window->raise();
    toggle_graph_btn->setText(u"Hide Flux Graph"_s);
}

void FlareApp::_on_graph_closed()
{
    toggle_graph_btn->setText(u"Show Flux Graph"_s);
}

void FlareApp::feed_graph(const FluxFetch &fetch, std::optional<double> rise_rate)
{
    // Fed whether shown or not, so that showing it shows current data at once.
    graph_window->update_data(fetch.series, rise_rate, fetch.reading.flare_class);
}

void FlareApp::close_graph_window()
{
    if (!graph_window)
        return;
    graph_window->close();
    graph_window->deleteLater();
}

void FlareApp::create_x_alert_window()
{
    x_alert_window = new XClassAlertWindow;
    x_alert_window->hide();
}

void FlareApp::dispatch_x_alert(const FluxReading &reading)
{
    vantrel::dispatch_x_alert(*x_alert_window, _x_alert_shown_for,
                              {reading.flare_class, reading.flux, _phase(), reading.time});
}

void FlareApp::close_x_alert_window()
{
    if (!x_alert_window)
        return;
    x_alert_window->close();
    x_alert_window->deleteLater();
}

void FlareApp::create_regions_window()
{
    regions_window = new RegionTrackerWindow(m_context.settings, [this] { _on_regions_closed(); });
    regions_window->hide();
}

void FlareApp::toggle_regions()
{
    if (regions_window->isVisible()) {
        regions_window->hide();
        toggle_regions_btn->setText(u"Show Regions"_s);
        return;
    }
    regions_window->show(); // the show handling refreshes the table
    regions_window->raise();
    toggle_regions_btn->setText(u"Hide Regions"_s);
}

void FlareApp::_on_regions_closed()
{
    toggle_regions_btn->setText(u"Show Regions"_s);
}

void FlareApp::close_regions_window()
{
    if (!regions_window)
        return;
    regions_window->close();
    regions_window->deleteLater();
}

void FlareApp::create_history_window()
{
    history_window = new FlareHistoryWindow(m_context.paths.flare_log_path, this, nullptr,
                                            [this] { _on_history_closed(); });
    history_window->hide();
}

void FlareApp::toggle_history()
{
    if (history_window->isVisible()) {
        history_window->hide();
        toggle_history_btn->setText(u"Show History"_s);
        return;
    }
    history_window->setWindowOpacity(_opacity);
    history_window->refresh();
    history_window->show(); // the show handling refreshes once more
    history_window->raise();
    history_window->activateWindow();
    toggle_history_btn->setText(u"Hide History"_s);
}

void FlareApp::_on_history_closed()
{
    toggle_history_btn->setText(u"Show History"_s);
}

void FlareApp::close_history_window()
{
    if (!history_window)
        return;
    history_window->close();
    history_window->deleteLater();
}

void FlareApp::closeEvent(QCloseEvent *event)
{
    quit_app();
    event->accept();
}

void FlareApp::setup_tray()
{
    tray = new QSystemTrayIcon(app_icon, this);
    tray->setToolTip(u"Vantrel"_s);

    // The menu lives as long as the icon; its actions belong to the window.
    auto *menu = new QMenu(this);
    auto *show_action = new QAction(u"Show"_s, this);
    connect(show_action, &QAction::triggered, this, &FlareApp::show_from_tray);
    tray_aot_action = new QAction(u"Always on Top"_s, this);
    tray_aot_action->setCheckable(true);
    tray_aot_action->setChecked(false);
    connect(tray_aot_action, &QAction::triggered, this, &FlareApp::_tray_toggle_aot);
    auto *quit_action = new QAction(u"Quit"_s, this);
    connect(quit_action, &QAction::triggered, this, &FlareApp::quit_app);
    menu->addAction(show_action);
    menu->addAction(tray_aot_action);
    menu->addSeparator();
    menu->addAction(quit_action);
    connect(tray, &QObject::destroyed, menu, &QObject::deleteLater);

    tray->setContextMenu(menu);
    connect(tray, &QSystemTrayIcon::activated, this, &FlareApp::on_tray_activated);
    // Shown without asking whether the desktop has a tray: without one this
    // does nothing, and minimising still hides the window.
    tray->show();
}

void FlareApp::dispose_tray()
{
    if (!tray)
        return;
    tray->hide();
    tray->deleteLater();
    tray = nullptr;
}

void FlareApp::toggle_always_on_top(bool checked)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    // Changing a flag hides a top-level window; a plain show keeps its state.
    show();
    // Setting the state does not trigger the action, so nothing loops.
    tray_aot_action->setChecked(checked);
}

void FlareApp::_tray_toggle_aot(bool checked)
{
    // When this changes the check box, its toggled signal does the rest.
    always_on_top_cb->setChecked(checked);
}

void FlareApp::show_from_tray()
{
    showNormal();
    raise();
    activateWindow();
}

void FlareApp::on_tray_activated(QSystemTrayIcon::ActivationReason reason)
{
    // A single click, a middle click or the context menu restores nothing.
    if (reason == QSystemTrayIcon::DoubleClick)
        show_from_tray();
}

void FlareApp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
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
    const TrayBalloon balloon = minimised_to_tray_balloon();
    if (tray_balloon_sink)
        tray_balloon_sink(balloon);
    else if (tray)
        tray->showMessage(balloon.title, balloon.text, balloon.icon, balloon.msecs);
}

void FlareApp::apply_opacity(double opacity)
{
    _opacity = std::clamp(opacity, MIN_OPACITY, MAX_OPACITY);
    setWindowOpacity(_opacity);
    for (QWidget *window : std::initializer_list<QWidget *>{graph_window, regions_window, history_window})
        if (window)
            window->setWindowOpacity(_opacity);
    if (x_alert_window)
        x_alert_window->setWindowOpacity(1.0);
    if (_settings_dlg) {
        try {
            _settings_dlg->setWindowOpacity(_opacity);
        } catch (...) {
        }
    }
}

void FlareApp::apply_settings(double opacity, int interval_sec)
{
    apply_opacity(opacity);
    const int interval = std::clamp(interval_sec, MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC);
    if (interval != _update_interval_sec) {
        _update_interval_sec = interval;
        // Restarts a running timer: the next poll is one new interval away.
        timer->setInterval(_update_interval_sec * 1000);
    }
    autoupdate_label->setText(_format_autoupdate_text());
}

void FlareApp::open_settings()
{
    SettingsOwner owner{this, [this](double opacity) { apply_opacity(opacity); },
                        [this](double opacity, int interval_sec) { apply_settings(opacity, interval_sec); }};
    SettingsDialog dialog(std::move(owner), _opacity, _update_interval_sec, m_player);
    _settings_dlg = &dialog;
    // Cleared however the run ends.
    const auto clear = qScopeGuard([this] { _settings_dlg = nullptr; });
    try {
        dialog.exec();
    } catch (...) {
    }
}

void FlareApp::open_about()
{
    try {
        AboutDialog dialog(AboutSources::from_settings(m_context.settings, app_dir()), this);
        dialog.exec();
    } catch (...) {
    }
}

} // namespace vantrel
