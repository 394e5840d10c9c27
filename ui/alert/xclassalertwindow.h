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
    // "Radio: R3 Strong · HF up to 25 MHz absorbed on the sunlit side", each
    // part around the middle dot held together by non-breaking spaces.
    QString radio;
    QString flux;        // "Flux: 1.000e-04"
    QString phase;       // "Phase: PEAK", "Phase: -" without a phase
    QString time;        // "Time: 2012-06-01 08:55:00 UTC"
};

XAlertTexts x_alert_texts(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                          const QString &time_tag);

// The window's style sheet; `pulse` selects the brighter background of the pulse.
QString x_alert_style_sheet(bool pulse);

// The always-on-top window that an X-class flare raises. It follows the
// flare live while visible and pulses its background while it is shown.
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

    // The poll's call, with its values: show_alert or update_live. The
    // station line shows under the radio line when there is one.
    void follow(const XAlertRequest &request);

    bool pulse() const { return _pulse; }
    QTimer *pulse_timer() const { return _pulse_timer; }

    QLabel *title = nullptr;
    QLabel *class_lbl = nullptr;
    QLabel *radio_lbl = nullptr;
    QLabel *station_lbl = nullptr; // hidden without a station
    QLabel *flux_lbl = nullptr;
    QLabel *phase_lbl = nullptr;
    QLabel *time_lbl = nullptr;
    QPushButton *dismiss_btn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _flash();
    void set_labels(const FlareClass &flare_class, double flux, const std::optional<FlarePhase> &phase,
                    const QString &time_tag);

    QString m_station_line;
    bool _pulse = false;
    QTimer *_pulse_timer = nullptr;
};

} // namespace vantrel
