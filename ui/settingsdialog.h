#pragma once

#include "core/flarenotifier.h"
#include "core/soundplayer.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace vantrel {

// Opacity (previewed live on every window), poll interval and the six test
// sounds, for the current run only. The monitor window that owns it applies
// what the dialog reports; without an owner the preview reaches only the
// dialog itself and Apply reports nothing.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDialog)

public:
    // `sounds` is the monitor window's own sound set; it may be null.
    SettingsDialog(QWidget *owner, double opacity, int interval_sec, SoundPlayer *sounds);

    // Close, Escape and the title-bar button: undoes a preview that was not applied.
    void reject() override;

    void _live_opacity(int value);
    void _apply();

    // "Desktop notifications from class": shown as chosen, reported on Apply.
    NotifyFrom notification_threshold() const;
    void set_notification_threshold(NotifyFrom from);

    QSlider *opacity_slider = nullptr;
    QLabel *opacity_value_lbl = nullptr;
    QSpinBox *interval_spin = nullptr;
    QComboBox *notify_combo = nullptr;
    QPushButton *test_c_btn = nullptr;
    QPushButton *test_m_btn = nullptr;
    QPushButton *test_x_btn = nullptr;
    QPushButton *test_x5_btn = nullptr;
    QPushButton *test_x10_btn = nullptr;
    QPushButton *test_x50_btn = nullptr;

    double _applied_opacity;

Q_SIGNALS:
    // The slider moved: every window should show this opacity for now.
    void opacity_previewed(double opacity);
    // Apply: the opacity and the poll interval to use from now on.
    void settings_applied(double opacity, int interval_sec);
    // Apply: the lowest class that notifies the desktop from now on.
    void notification_threshold_applied(vantrel::NotifyFrom from);

private:
    QWidget *build_opacity_group(double opacity);
    QWidget *build_interval_group(int interval_sec);
    QWidget *build_notification_group();
    QWidget *build_sound_group();
    QPushButton *test_button(const QString &text, AlertSound sound);

    QPointer<QWidget> _parent;
    SoundPlayer *m_sounds;
};

// The dialog's style sheet, from the dark palette.
QString settings_style_sheet();

} // namespace vantrel
