/*
 * Turns a poll's request into label texts and window state: follow stores the station line, then
 * show_alert or update_live passes the values through set_labels and x_alert_texts into the
 * labels. The station line has to be stored first, because set_labels reads it from the member.
 * Visibility drives the pulse, since the show and hide events start and stop the timer whose ticks
 * swap the style sheet. Hiding keeps the widgets and their texts, so one window serves one alert
 * after another.
 */
#include "ui/alert/xclassalertwindow.h"

#include "ui/desktop/appicon.h"

#include "core/flare/flareclass.h"
#include "core/radio/radioblackout.h"
#include "core/text/timetag.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The time between two swaps of the background: a full pulse, dark to bright and back, takes 1200
// ms.
constexpr int PULSE_INTERVAL_MS = 600;
constexpr int MIN_WIDTH = 380;
constexpr int MIN_HEIGHT = 200;
constexpr int INITIAL_WIDTH = 420;
constexpr int INITIAL_HEIGHT = 220;

constexpr char16_t BACKGROUND[] = u"#1a0505";
constexpr char16_t PULSE_BACKGROUND[] = u"#2a0808";

// The object name picks the label's rule in x_alert_style_sheet, "title" or "detail"; another name
// would get only the general QWidget colours.
QLabel *centred_label(const QString &text, const QString &object_name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Breaks only between the line's parts: a narrow window puts the HF band on
// a line of its own rather than splitting "on the sunlit side".
QString whole_parts(const QString &line)
{
    // The join puts the separator back with its ordinary spaces, the only places left where the
    // label can wrap. A line without a separator is one part and cannot wrap at a space at all.
    static const QString separator = u" \u00b7 "_s;
    QStringList parts = line.split(separator);
    for (QString &part : parts)
        part.replace(u' ', QChar(0x00a0));
    return parts.join(separator);
}

} // namespace

XAlertTexts x_alert_texts(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                          const QString &time_tag)
{
    // The order is that of the fields of XAlertTexts. All five are strings, so two swapped lines
    // would still compile and land in the wrong labels.
    return {
        u"Class: "_s + flare_class.text(),
        whole_parts(radio_line_text(flux)),
        u"Flux: "_s + format_flux(flux),
        u"Phase: "_s + (phase ? phase_shown_text(*phase) : u"-"_s),
        u"Time: "_s + format_time_display(time_tag),
    };
}

QString x_alert_style_sheet(bool pulse)
{
    return u"QWidget { background-color: %1; color: #ffcccc; }\n"
           "QLabel#title { color: #ff3131; font-size: 22px; font-weight: bold; }\n"
           "QLabel#detail { color: #ffaaaa; font-size: 13px; }\n"
           "QPushButton { background: #5a1010; color: #fff; border: 1px solid #ff3131;"
           " padding: 8px 16px; font-weight: bold; }\n"
           "QPushButton:hover { background: #7a1818; }"_s
        .arg(QString::fromUtf16(pulse ? PULSE_BACKGROUND : BACKGROUND));
}

XClassAlertWindow::XClassAlertWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(u"\u26a0 X-CLASS FLARE ALERT"_s);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(x_alert_style_sheet(false));

    title = centred_label(u"\u26a0 X-CLASS SOLAR FLARE"_s, u"title"_s, this);
    class_lbl = centred_label(u"Class: -"_s, u"detail"_s, this);
    radio_lbl = centred_label(u"Radio: -"_s, u"detail"_s, this);
    radio_lbl->setToolTip(radio_scale_tooltip());
    // The longest radio line is wider than the window: it wraps rather than clips.
    radio_lbl->setWordWrap(true);
    station_lbl = centred_label(QString(), u"detail"_s, this);
    station_lbl->setWordWrap(true);
    station_lbl->hide();
    flux_lbl = centred_label(u"Flux: -"_s, u"detail"_s, this);
    phase_lbl = centred_label(u"Phase: -"_s, u"detail"_s, this);
    time_lbl = centred_label(u"Time: -"_s, u"detail"_s, this);
    dismiss_btn = new QPushButton(u"Dismiss"_s, this);
    // Dismissing hides the window rather than destroying it, so the next alert can show it again.
    connect(dismiss_btn, &QPushButton::clicked, this, &QWidget::hide);
    // The window takes the focus when it pops up: the keys a dialog is
    // dismissed with dismiss it too, whichever widget has the focus.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The keys click the button, so keyboard and mouse take the same path to hide.
        connect(shortcut, &QShortcut::activated, dismiss_btn, &QPushButton::click);
    }

    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {title, class_lbl, radio_lbl, station_lbl, flux_lbl, phase_lbl, time_lbl})
        layout->addWidget(label);
    layout->addWidget(dismiss_btn, 0, Qt::AlignHCenter);

    // Started and stopped with the window: a hidden window has nothing to pulse.
    _pulse_timer = new QTimer(this);
    _pulse_timer->setObjectName(u"pulse_timer"_s);
    _pulse_timer->setInterval(PULSE_INTERVAL_MS);
    connect(_pulse_timer, &QTimer::timeout, this, &XClassAlertWindow::_flash);
}

void XClassAlertWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _pulse_timer->start();
}

void XClassAlertWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _pulse_timer->stop();
}

void XClassAlertWindow::show_alert(const FlareClass &flare_class, double flux,
                                   const std::optional<FlarePhase> &phase, const QString &time_tag)
{
    // Set before the window is shown, so that it does not come up with the texts of an earlier
    // alert.
    set_labels(flare_class, flux, phase, time_tag);
    if (!isVisible()) {
        show();
        raise();
        activateWindow();
    } else {
        raise();
    }
}

void XClassAlertWindow::update_live(const FlareClass &flare_class, double flux,
                                    const std::optional<FlarePhase> &phase, const QString &time_tag)
{
    // A dismissed window therefore stays down through later updates, until a ShowAlert request
    // brings it back.
    if (!isVisible())
        return;
    set_labels(flare_class, flux, phase, time_tag);
    if (!flare_class.is_x())
        hide();
}

void XClassAlertWindow::follow(const XAlertRequest &request)
{
    // Stored even when update_live then returns early for a hidden window; the label takes it up
    // at the next set_labels.
    m_station_line = request.station_line;
    if (request.call == XAlertCall::ShowAlert)
        show_alert(request.flare_class, request.flux, request.phase, request.time_tag);
    else
        update_live(request.flare_class, request.flux, request.phase, request.time_tag);
}

void XClassAlertWindow::set_labels(const FlareClass &flare_class, double flux,
                                   const std::optional<FlarePhase> &phase, const QString &time_tag)
{
    const XAlertTexts texts = x_alert_texts(flare_class, flux, phase, time_tag);
    class_lbl->setText(texts.flare_class);
    radio_lbl->setText(texts.radio);
    station_lbl->setText(m_station_line);
    station_lbl->setVisible(!m_station_line.isEmpty());
    flux_lbl->setText(texts.flux);
    phase_lbl->setText(texts.phase);
    time_lbl->setText(texts.time);
}

void XClassAlertWindow::_flash()
{
    // The state outlives hiding: a window hidden on the brighter background comes back with it and
    // turns dark at the first tick, 600 ms after it is shown.
    _pulse = !_pulse;
    if (isVisible())
        setStyleSheet(x_alert_style_sheet(_pulse));
}

} // namespace vantrel
