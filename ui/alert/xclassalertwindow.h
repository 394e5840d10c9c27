#pragma once

#include "core/poll/pollcycle.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace vantrel {

// The four detail texts of the alert window.
struct XAlertTexts
{
    QString flare_class; // "Class: X1.0"
    QString radio;       // "Radio: R3 Strong · HF up to 25 MHz absorbed on the sunlit side"
    QString flux;        // "Flux: 1.000e-04"
    QString phase;       // "Phase: PEAK", "Phase: -" without a phase
    QString time;        // "Time: 2012-06-01 08:55:00 UTC"
};

XAlertTexts x_alert_texts(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                          const QString &time_tag);

// The window's style sheet; `pulse` selects the brighter background of the pulse.
QString x_alert_style_sheet(bool pulse);

// The always-on-top window that an X-class flare raises. It follows the
// flare live while visible and pulses its background for its whole life.
class XClassAlertWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(XClassAlertWindow)

public:
    explicit XClassAlertWindow(QWidget *parent = nullptr);

    // Sets the labels and brings the window up (activating it only when it was hidden).
    void show_alert(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                    const QString &time_tag);
    // Refreshes a visible window; hides it once the class is no longer X.
    // A hidden window is left exactly as it is.
    void update_live(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                     const QString &time_tag);

    // The poll's call, with its values: show_alert or update_live.
    void follow(const XAlertRequest &request);

    bool pulse() const { return _pulse; }
    QTimer *pulse_timer() const { return _pulse_timer; }

    QLabel *title = nullptr;
    QLabel *class_lbl = nullptr;
    QLabel *radio_lbl = nullptr;
    QLabel *flux_lbl = nullptr;
    QLabel *phase_lbl = nullptr;
    QLabel *time_lbl = nullptr;
    QPushButton *dismiss_btn = nullptr;

private:
    void _flash();
    void set_labels(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                    const QString &time_tag);

    bool _pulse = false;
    QTimer *_pulse_timer = nullptr;
};

} // namespace vantrel
