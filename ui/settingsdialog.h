#pragma once

#include "app/soundplayer.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace vantrel {

// What the dialog asks of the monitor window that owns it. Without a window
// the preview reaches only the dialog itself and Apply does nothing.
struct SettingsOwner
{
    QWidget *window = nullptr;
    std::function<void(double opacity)> apply_opacity;
    std::function<void(double opacity, int interval_sec)> apply_settings;
};

// Opacity (previewed live on every window), poll interval and the six test
// sounds, for the current run only.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDialog)

public:
    // `sounds` is the monitor window's own sound set; it may be null.
    SettingsDialog(SettingsOwner owner, double opacity, int interval_sec, SoundPlayer *sounds);

    // Close, Escape and the title-bar button: undoes a preview that was not applied.
    void reject() override;

    void _live_opacity(int value);
    void _apply();

    QSlider *opacity_slider = nullptr;
    QLabel *opacity_value_lbl = nullptr;
    QSpinBox *interval_spin = nullptr;
    QPushButton *test_c_btn = nullptr;
    QPushButton *test_m_btn = nullptr;
    QPushButton *test_x_btn = nullptr;
    QPushButton *test_x5_btn = nullptr;
    QPushButton *test_x10_btn = nullptr;
    QPushButton *test_x50_btn = nullptr;

    double _applied_opacity;

private:
    QWidget *build_opacity_group(double opacity);
    QWidget *build_interval_group(int interval_sec);
    QWidget *build_sound_group();
    QPushButton *test_button(const QString &text, AlertSound sound);

    SettingsOwner m_owner;
    QPointer<QWidget> _parent;
    SoundPlayer *m_sounds;
};

// The dialog's style sheet, from the dark palette.
QString settings_style_sheet();

} // namespace vantrel
