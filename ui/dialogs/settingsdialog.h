#pragma once

#include "core/automation/announcement.h"
#include "core/automation/eventcommand.h"
#include "core/automation/mqttmessages.h"
#include "core/notify/flarenotifier.h"
#include "core/flare/soundplayer.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace vantrel {

class CommandGroup;
class MqttGroup;
class SpeechGroup;

// Opacity (previewed live on every window), poll interval, desktop
// notifications, the station, sounds on or off and the six test sounds, the
// command on events and the MQTT broker. The monitor window that owns it applies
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
    // Apply: reports what the dialog shows; false, with the reason shown,
    // when the station typed is none.
    bool _apply();

    // "Desktop notifications from class": shown as chosen, reported on Apply.
    NotifyFrom notification_threshold() const;
    void set_notification_threshold(NotifyFrom from);
    // "Sounds" and the station ("JO62qm", "52.52, 13.40", empty for none):
    // shown as chosen, reported on Apply.
    void set_sounds_on(bool on);
    void set_station_text(const QString &text);
    // The command on events: shown as chosen, reported on Apply; its runner's status.
    void set_command_choice(const CommandChoice &choice);
    void set_command_status(const QString &status);
    // The MQTT broker: shown as chosen, reported on Apply; the link's status.
    void set_mqtt_choice(const MqttChoice &choice);
    void set_mqtt_status(const QString &status);
    // Spoken announcements: shown as chosen, reported on Apply; the engine's status.
    void set_speech_choice(const SpeechChoice &choice);
    void set_speech_status(const QString &status);

    QSlider *opacity_slider = nullptr;
    QLabel *opacity_value_lbl = nullptr;
    QSpinBox *interval_spin = nullptr;
    // "10-120 s" beside the spin box, and the refusal of a value outside it.
    QLabel *interval_range_lbl = nullptr;
    QLabel *interval_hint_lbl = nullptr;
    QComboBox *notify_combo = nullptr;
    QLineEdit *station_edit = nullptr;
    // Why the station typed is refused; hidden while it is fine.
    QLabel *station_hint_lbl = nullptr;
    QCheckBox *sounds_cb = nullptr;
    QPushButton *test_c_btn = nullptr;
    QPushButton *test_m_btn = nullptr;
    QPushButton *test_x_btn = nullptr;
    QPushButton *test_x5_btn = nullptr;
    QPushButton *test_x10_btn = nullptr;
    QPushButton *test_x50_btn = nullptr;
    // "No audio output: sounds cannot play here", shown only then.
    QLabel *no_audio_lbl = nullptr;
    CommandGroup *command_group = nullptr;
    MqttGroup *mqtt_group = nullptr;
    SpeechGroup *speech_group = nullptr;

    // Whether the machine has an audio output (read when the dialog is built).
    void set_audio_output_available(bool available);

    double _applied_opacity;

Q_SIGNALS:
    // The slider moved: every window should show this opacity for now.
    void opacity_previewed(double opacity);
    // Apply: the opacity and the poll interval to use from now on.
    void settings_applied(double opacity, int interval_sec);
    // Apply: the lowest class that notifies the desktop from now on.
    void notification_threshold_applied(vantrel::NotifyFrom from);
    // Apply: whether alert sounds play, and the station (empty for none).
    void sounds_applied(bool on);
    void station_applied(const QString &text);
    void command_applied(const vantrel::CommandChoice &choice);
    void mqtt_applied(const vantrel::MqttChoice &choice);
    void speech_applied(const vantrel::SpeechChoice &choice);
    // "Try" in the speech group: speak a sample sentence now.
    void speech_try_requested();

protected:
    // Enter applies as Apply does and closes the dialog once applied; on a
    // button it presses that button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void typed_interval(const QString &text);
    void interval_edited();

    QWidget *build_opacity_group(double opacity);
    QWidget *build_interval_group(int interval_sec);
    QWidget *build_notification_group();
    QWidget *build_sound_group();
    QWidget *build_station_group();
    // Shows why the station text is refused; false then.
    bool station_accepted();
    QPushButton *test_button(const QString &text, AlertSound sound);
    // A refusal's line under its field, hidden until it has something to
    // say, and the row that holds its place meanwhile.
    QLabel *hint_label(const QString &name, QWidget *group);
    QWidget *hint_row(QLabel *hint);

    QPointer<QWidget> _parent;
    SoundPlayer *m_sounds;
    // An out-of-range number typed and not yet corrected.
    std::optional<int> m_refused_interval;
};

// The dialog's style sheet, from the dark palette.
QString settings_style_sheet();

// "10-120 s": the poll interval's range.
QString interval_range_text();
// What the hint says of a typed interval outside the range ("5 s is out of
// range (10-120 s)"), and once it was set to the nearest bound ("... : set
// to 10 s"); empty inside the range.
QString interval_refusal_text(int typed, std::optional<int> set_to = std::nullopt);

} // namespace vantrel
