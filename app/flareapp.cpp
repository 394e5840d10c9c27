#include "app/flareapp.h"

#include "app/apptuning.h"
#include "core/monitortext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

    build_widgets();
    build_layout();

    // [construction: flare-tracking state]
    // [construction: secondary windows, created hidden: graph, X-class alert, regions, history]
    // [construction: opacity]
    // [construction: tray icon]

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &FlareApp::update_flare);
    timer->start(_update_interval_sec * 1000);

    update_flare();
}

FlareApp::~FlareApp() = default;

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
        const FluxFetch fetch = fetch_flux_series(m_feed_url);
        if (fetch.reading.outage) {
            show_outage();
            return;
        }
        const FluxReading &reading = fetch.reading;
        set_reading_labels(reading);
        // [poll: phase tracking stage]
        set_class_color(reading.flare_class);
        // [poll: class-change stage]
        // [poll: X-class alert dispatch]
        // [poll: last-class memory]
        // [poll: graph feed]
    } catch (const std::exception &) {
        show_outage();
    }
}

void FlareApp::show_outage()
{
    status_label->setText(QString::fromUtf16(OUTAGE_STATUS_TEXT));
    status_label->setStyleSheet(QLatin1StringView(OUTAGE_STATUS_STYLE));
    class_label->setStyleSheet(QLatin1StringView(OUTAGE_CLASS_STYLE));
    rise_label->setText(u"Rise Rate: -"_s);
    rise_label->setStyleSheet(u"color: gray;"_s);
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
            // [quit: close and dispose of graph, X-class alert, regions, history windows]
            // [quit: hide and dispose of the tray icon]
            // [quit: start the cleanup helper]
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

} // namespace vantrel
