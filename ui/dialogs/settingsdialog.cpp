/*
 * Builds the settings dialog as one column of group boxes and carries values between its controls
 * and the owning window. The setters fill the controls, and _apply() reads them back and reports
 * them through signals, so nothing typed here takes effect until the owner acts on those signals.
 * The opacity slider is the exception: it previews at once, and reject() takes back a preview that
 * was never applied. A typed poll interval passes through two steps, typed_interval() on each
 * keystroke and interval_edited() when editing ends, which share m_refused_interval.
 */
#include "ui/dialogs/settingsdialog.h"

#include "core/text/numbertext.h"
#include "core/display/palette.h"
#include "core/radio/station.h"
#include "core/tuning.h"
#include "core/settings/usersettings.h"
#include "ui/desktop/audiooutput.h"
#include "ui/dialogs/commandgroup.h"
#include "ui/dialogs/mqttgroup.h"
#include "ui/dialogs/speechgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int SETTINGS_MIN_WIDTH = 360;
constexpr int OPACITY_TICK_INTERVAL = 10;

// Rounds instead of truncating, because a product such as 0.29 * 100.0 comes out just below 29 and
// a plain cast would give 28.
int to_percent(double opacity)
{
    return int(std::lround(opacity * 100.0));
}

QString percent_text(int value)
{
    // The second percent sign has no digit after it, so arg() leaves it alone: 85 gives "85%".
    return u"%1%"_s.arg(value);
}

// One style sheet rule on its own line, as in "QLabel { color: ...; }". The declarations must
// arrive with their placeholders already filled in, since no arg() runs here.
QString rule(const char *selector, const QString &declarations)
{
    return QLatin1StringView(selector) + u" { "_s + declarations + u" }\n"_s;
}

QString colour(const char *hex)
{
    return QLatin1StringView(hex);
}

QString seconds_text(int seconds)
{
    return fixed_text(seconds, 0) + u" s"_s;
}

// The number in a spin box's text ("150 s", "150"), if it is one.
std::optional<int> typed_seconds(QString text)
{
    // The blanks go first, so that the suffix is still found when a space was typed after it; the
    // second trim below drops what stood between number and suffix.
    text = text.trimmed();
    if (text.endsWith(u" s"_s))
        text.chop(2);
    const std::optional<double> value = parse_number(text.trimmed());
    // Only whole seconds count: "12.5" yields nothing, so it is neither kept on screen by
    // RangeSpinBox nor explained by the hint, while "150 s" yields 150.
    if (!value || *value != std::floor(*value))
        return std::nullopt;
    return int(*value);
}

// A spin box that keeps an out-of-range number on screen instead of
// swallowing the keystroke, so the dialog can say why it is refused.
class RangeSpinBox final : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // The base class calls a number beyond the range Invalid, which makes the line edit drop the
    // keystroke. Intermediate lets "150" stand under a maximum of 120 without making it the box's
    // value. Text that is no whole number, such as "abc", stays Invalid and is still blocked.
    QValidator::State validate(QString &input, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(input, pos);
        if (state == QValidator::Invalid && typed_seconds(input))
            return QValidator::Intermediate;
        return state;
    }
};

} // namespace

QString interval_range_text()
{
    // Built from the same constants as the spin box's range, so the label and the refusal follow
    // when those change. The unit is written once, after the upper bound.
    return fixed_text(MIN_POLL_INTERVAL_SEC, 0) + u"-"_s + seconds_text(MAX_POLL_INTERVAL_SEC);
}

QString interval_refusal_text(int typed, std::optional<int> set_to)
{
    // Both bounds belong to the range. The empty result is what typed_interval() takes as "nothing
    // to refuse", so it must not be replaced by a message.
    if (typed >= MIN_POLL_INTERVAL_SEC && typed <= MAX_POLL_INTERVAL_SEC)
        return {};
    QString text = seconds_text(typed) + u" is out of range ("_s + interval_range_text() + u")"_s;
    if (set_to)
        text += u": set to "_s + seconds_text(*set_to);
    return text;
}

// Set on the dialog, the sheet also reaches the widgets inside it, the speech, command and MQTT
// groups included. The names after # in the last rule must match the object names given to the
// hint labels and to no_audio_lbl; rename one alone and that label falls back to the plain QLabel
// colour.
QString settings_style_sheet()
{
    using namespace palette;
    return rule("QDialog", u"background-color: %1; color: %2;"_s.arg(colour(WINDOW_BG), colour(TEXT)))
        + rule("QLabel", u"color: %1;"_s.arg(colour(TEXT)))
        + rule("QGroupBox", u"color: %1; font-weight: bold; border: 1px solid %2; margin-top: 10px; "
                            u"padding-top: 12px;"_s.arg(colour(ACCENT), colour(BORDER)))
        + rule("QGroupBox::title", u"subcontrol-origin: margin; left: 8px; padding: 0 4px;"_s)
        + rule("QPushButton", u"background: %1; color: %2; border: 1px solid %3; padding: 6px 12px;"_s.arg(
                                  colour(BUTTON_BG), colour(TEXT), colour(BORDER)))
        + rule("QPushButton:hover", u"background: %1;"_s.arg(colour(BUTTON_HOVER)))
        + rule("QPushButton:disabled", u"color: %1;"_s.arg(colour(MUTED)))
        + rule("QCheckBox", u"color: %1;"_s.arg(colour(TEXT)))
        + rule("QLineEdit", u"background: %1; color: %2; border: 1px solid %3; padding: 4px;"_s.arg(
                                colour(TABLE_BG), colour(TEXT), colour(BORDER)))
        + rule("QSlider::groove:horizontal",
               u"height: 6px; background: %1; border-radius: 3px;"_s.arg(colour(BORDER)))
        + rule("QSlider::handle:horizontal",
               u"width: 14px; margin: -5px 0; background: %1; border-radius: 7px;"_s.arg(colour(ACCENT)))
        + rule("QComboBox", u"background: %1; color: %2; border: 1px solid %3; padding: 4px;"_s.arg(
                                colour(BUTTON_BG), colour(TEXT), colour(BORDER)))
        + rule("QComboBox QAbstractItemView", u"background: %1; color: %2; selection-background-color: %3;"_s.arg(
                                                  colour(BUTTON_BG), colour(TEXT), colour(SELECTED_ROW)))
        + rule("QSpinBox", u"background: %1; color: %2; border: 1px solid %3; padding: 4px;"_s.arg(
                               colour(TABLE_BG), colour(TEXT), colour(BORDER)))
        // The base style's arrows come out dark on the dark buttons: light
        // triangles (tools/make_resources.py) on buttons of their own.
        + rule("QSpinBox::up-button, QSpinBox::down-button",
               u"subcontrol-origin: border; width: 18px; background: %1; border-left: 1px solid %2;"_s.arg(
                   colour(BUTTON_BG), colour(BORDER)))
        + rule("QSpinBox::up-button", u"subcontrol-position: top right;"_s)
        + rule("QSpinBox::down-button", u"subcontrol-position: bottom right;"_s)
        + rule("QSpinBox::up-button:hover, QSpinBox::down-button:hover",
               u"background: %1;"_s.arg(colour(BUTTON_HOVER)))
        + rule("QSpinBox::up-arrow", u"image: url(:/images/spin-up.png); width: 8px; height: 8px;"_s)
        + rule("QSpinBox::down-arrow", u"image: url(:/images/spin-down.png); width: 8px; height: 8px;"_s)
        + rule("QLabel#interval_hint, QLabel#no_audio, QLabel#station_hint", u"color: %1;"_s.arg(colour(M_CLASS)));
}

// The opacity passed in is remembered as the applied one, so closing without Apply has a value to
// return to. The groups are created here once, and the setters and _apply() use their pointers
// without checking them.
SettingsDialog::SettingsDialog(QWidget *owner, double opacity, int interval_sec, SoundPlayer *sounds)
    : QDialog(owner)
    , _applied_opacity(opacity)
    , _parent(owner)
    , m_sounds(sounds)
{
    setWindowTitle(u"Settings"_s);
    setWindowIcon(_parent ? _parent->windowIcon() : QIcon());
    setStyleSheet(settings_style_sheet());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, this);
    // A desktop theme's dark icons vanish on the dark buttons: words only.
    for (QAbstractButton *button : buttons->buttons())
        button->setIcon(QIcon());
    // Marks Apply as the default button for the base class; keyPressEvent() handles a plain Enter
    // itself, because it also has to close the dialog.
    buttons->button(QDialogButtonBox::Apply)->setDefault(true);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &SettingsDialog::_apply);
    // The Close button has the reject role, so it takes the same way out as Escape and undoes an
    // unapplied preview.
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(build_opacity_group(opacity));
    layout->addWidget(build_interval_group(interval_sec));
    layout->addWidget(build_notification_group());
    layout->addWidget(build_station_group());
    layout->addWidget(build_sound_group());
    speech_group = new SpeechGroup(this);
    connect(speech_group, &SpeechGroup::try_requested, this, &SettingsDialog::speech_try_requested);
    layout->addWidget(speech_group);
    command_group = new CommandGroup(this);
    layout->addWidget(command_group);
    mqtt_group = new MqttGroup(this);
    layout->addWidget(mqtt_group);
    layout->addWidget(buttons);
    // A minimum width of our own stops the layout from setting its own: the
    // test buttons' texts (the widest row) would clip.
    setMinimumWidth(std::max(SETTINGS_MIN_WIDTH, layout->totalMinimumSize().width()));

    // Set directly and not through _live_opacity(), so opening the dialog sends no preview to the
    // owner. The clamp keeps the dialog visible even if the opacity passed in lies below the
    // minimum.
    setWindowOpacity(std::clamp(opacity, MIN_OPACITY, MAX_OPACITY));
}

QWidget *SettingsDialog::build_opacity_group(double opacity)
{
    auto *group = new QGroupBox(u"Window Opacity"_s, this);
    opacity_slider = new QSlider(Qt::Horizontal, group);
    // The range comes before the value: a new slider runs from 0 to 99 and would cut 100 percent
    // down to 99.
    opacity_slider->setRange(to_percent(MIN_OPACITY), to_percent(MAX_OPACITY));
    opacity_slider->setValue(to_percent(opacity));
    opacity_slider->setTickPosition(QSlider::TicksBelow);
    opacity_slider->setTickInterval(OPACITY_TICK_INTERVAL);
    // Reads the slider back instead of the argument, so the label shows the value after the slider
    // has limited it to its range.
    opacity_value_lbl = new QLabel(percent_text(opacity_slider->value()), group);

    // Connected only now, so that setting the initial value previews nothing.
    connect(opacity_slider, &QSlider::valueChanged, this, [this](int value) {
        opacity_value_lbl->setText(percent_text(value));
        _live_opacity(value);
    });

    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(u"Transparent"_s, group));
    row->addWidget(opacity_slider, 1);
    row->addWidget(new QLabel(u"Opaque"_s, group));
    row->addWidget(opacity_value_lbl);
    return group;
}

QWidget *SettingsDialog::build_interval_group(int interval_sec)
{
    auto *group = new QGroupBox(u"Auto-update Interval"_s, this);
    interval_spin = new RangeSpinBox(group);
    // As with the slider, range before value: a new spin box ends at 99, so an interval of 120
    // would be cut to 99.
    interval_spin->setRange(MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC);
    interval_spin->setSingleStep(POLL_INTERVAL_STEP_SEC);
    interval_spin->setValue(interval_sec);
    interval_spin->setSuffix(u" s"_s);
    interval_spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    interval_spin->setToolTip(u"How often to poll GOES X-ray data (10-120 seconds)"_s);
    interval_range_lbl = new QLabel(interval_range_text(), group);
    interval_hint_lbl = hint_label(u"interval_hint"_s, group);
    // Listens to the line edit inside the spin box because valueChanged stays silent for a refused
    // number. textEdited reports what the user types, suffix included, and not the text that
    // setValue() writes, so a correction does not wipe its own hint.
    connect(interval_spin->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
            &SettingsDialog::typed_interval);
    connect(interval_spin, &QSpinBox::editingFinished, this, &SettingsDialog::interval_edited);

    auto *row = new QHBoxLayout;
    row->addWidget(interval_spin);
    row->addWidget(interval_range_lbl);
    row->addStretch();
    auto *form = new QFormLayout(group);
    form->addRow(u"Poll every:"_s, row);
    form->addRow(hint_row(interval_hint_lbl));
    return group;
}

// Runs on each edit and judges the text as it stands. With a range of 10 to 120, typing 150 goes
// through "1" (refused), "15" (fine, the hint goes) and "150" (refused again, and remembered).
// Empty or non-numeric text clears both the hint and the remembered number.
void SettingsDialog::typed_interval(const QString &text)
{
    const std::optional<int> typed = typed_seconds(text);
    const QString refusal = typed ? interval_refusal_text(*typed) : QString();
    m_refused_interval = refusal.isEmpty() ? std::nullopt : typed;
    interval_hint_lbl->setText(refusal);
    interval_hint_lbl->setVisible(!refusal.isEmpty());
}

void SettingsDialog::interval_edited()
{
    // One edit can bring this here twice, from editingFinished and from keyPressEvent(). The
    // number is taken out of m_refused_interval on the first run, so the second changes neither
    // the value nor the hint.
    if (!m_refused_interval)
        return;
    // QSpinBox falls back to its minimum for any refused text; the nearest
    // bound is what the user meant, and the hint says what became of it.
    const int typed = *std::exchange(m_refused_interval, std::nullopt);
    // With a range of 10 to 120, 500 becomes 120 and 5 becomes 10. The hint then names both
    // numbers and stays until the next keystroke.
    interval_spin->setValue(std::clamp(typed, MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC));
    interval_hint_lbl->setText(interval_refusal_text(typed, interval_spin->value()));
    interval_hint_lbl->show();
}

QWidget *SettingsDialog::build_notification_group()
{
    auto *group = new QGroupBox(u"Desktop Notifications"_s, this);
    notify_combo = new QComboBox(group);
    // Each item carries its enum value as an int, and reading and selecting go by that data, so
    // the texts can change freely. Off stands first because set_notification_threshold() falls
    // back to index 0.
    for (const NotifyFrom from : {NotifyFrom::off, NotifyFrom::c, NotifyFrom::m, NotifyFrom::x})
        notify_combo->addItem(notify_from_text(from), QVariant::fromValue(int(from)));
    // Must follow the loop: in an empty combo box there is no item to find or select.
    set_notification_threshold(DEFAULT_NOTIFY_FROM);
    notify_combo->setToolTip(u"Notify the desktop of flares from this class up, with their radio-blackout level"_s);

    auto *form = new QFormLayout(group);
    form->addRow(u"Desktop notifications from class:"_s, notify_combo);
    return group;
}

NotifyFrom SettingsDialog::notification_threshold() const
{
    return NotifyFrom(notify_combo->currentData().toInt());
}

void SettingsDialog::set_notification_threshold(NotifyFrom from)
{
    // findData() gives -1 for a value not in the list, and index -1 would leave the box blank; the
    // first item, off, is chosen instead.
    notify_combo->setCurrentIndex(std::max(0, notify_combo->findData(QVariant::fromValue(int(from)))));
}

QWidget *SettingsDialog::build_sound_group()
{
    auto *group = new QGroupBox(u"Test Alert Sounds"_s, this);
    sounds_cb = new QCheckBox(u"Sounds"_s, group);
    // Set before the toggled connection exists, which is fine because new buttons start enabled
    // and so already agree with a checked box.
    sounds_cb->setChecked(true);
    sounds_cb->setToolTip(u"Off: no sound at all; alerts, notifications and the flare log go on"_s);
    test_c_btn = test_button(u"Test C"_s, AlertSound::c);
    test_m_btn = test_button(u"Test M"_s, AlertSound::m);
    test_x_btn = test_button(u"Test X"_s, AlertSound::x);
    test_x5_btn = test_button(u"Test X5"_s, AlertSound::x5);
    test_x10_btn = test_button(u"Test X10"_s, AlertSound::x10);
    test_x50_btn = test_button(u"Test near Carrington event"_s, AlertSound::x50);

    no_audio_lbl = new QLabel(group);
    no_audio_lbl->setObjectName(u"no_audio"_s);
    no_audio_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *column = new QVBoxLayout(group);
    column->addWidget(sounds_cb);
    auto *row = new QHBoxLayout;
    for (QPushButton *button : {test_c_btn, test_m_btn, test_x_btn, test_x5_btn, test_x10_btn, test_x50_btn}) {
        // test_button() creates the buttons as children of the dialog; here they move into this
        // group.
        button->setParent(group);
        row->addWidget(button);
    }
    column->addLayout(row);
    column->addWidget(no_audio_lbl);
    // Read once while the dialog is built; a device plugged in later shows only if
    // set_audio_output_available() is called again.
    set_audio_output_available(audio_output_available());
    // Off means no sound at all, tests included.
    connect(sounds_cb, &QCheckBox::toggled, this, [this](bool on) {
        for (QPushButton *button : {test_c_btn, test_m_btn, test_x_btn, test_x5_btn, test_x10_btn, test_x50_btn})
            button->setEnabled(on);
    });
    return group;
}

QWidget *SettingsDialog::build_station_group()
{
    auto *group = new QGroupBox(u"Your Station"_s, this);
    station_edit = new QLineEdit(group);
    station_edit->setPlaceholderText(u"JO62qm, or 52.52, 13.40"_s);
    // The limit also holds for text set from code: QLineEdit cuts a longer string to this length.
    station_edit->setMaxLength(int(UserSettings::MAX_STATION_CHARS));
    station_edit->setClearButtonEnabled(true);
    station_edit->setToolTip(u"A Maidenhead locator (4 or 6 characters) or latitude and longitude in degrees, "
                             "north and east positive; empty for none. The radio line, the tray and "
                             "notifications then tell the band absorbed there."_s);
    station_hint_lbl = hint_label(u"station_hint"_s, group);
    // The first keystroke after a refusal hides the hint; the new text is not judged until the
    // next Apply.
    connect(station_edit, &QLineEdit::textEdited, station_hint_lbl, &QLabel::hide);

    auto *form = new QFormLayout(group);
    form->addRow(u"Locator or lat, lon:"_s, station_edit);
    form->addRow(hint_row(station_hint_lbl));
    return group;
}

// When this changes the box, its toggled signal also enables or disables the test buttons, so they
// need no separate call.
void SettingsDialog::set_sounds_on(bool on)
{
    sounds_cb->setChecked(on);
}

// Takes the text unchecked; station_accepted() judges it on Apply. It does not count as typing, so
// a refusal already on screen stays.
void SettingsDialog::set_station_text(const QString &text)
{
    station_edit->setText(text);
}

void SettingsDialog::set_command_choice(const CommandChoice &choice)
{
    command_group->set_choice(choice);
}

void SettingsDialog::set_command_status(const QString &status)
{
    command_group->set_status(status);
}

void SettingsDialog::set_speech_choice(const SpeechChoice &choice)
{
    speech_group->set_choice(choice);
}

void SettingsDialog::set_speech_status(const QString &status)
{
    speech_group->set_status(status);
}

void SettingsDialog::set_mqtt_choice(const MqttChoice &choice)
{
    mqtt_group->set_choice(choice);
}

void SettingsDialog::set_mqtt_status(const QString &status)
{
    mqtt_group->set_status(status);
}

bool SettingsDialog::station_accepted()
{
    const QString text = station_edit->text().trimmed();
    // Empty text skips the parser because it means "no station", a valid choice; blanks alone
    // count as empty after the trim.
    const QString error = text.isEmpty() ? QString() : parse_station(text).error;
    station_hint_lbl->setText(error.isEmpty() ? QString() : u"Not a station: "_s + error);
    station_hint_lbl->setVisible(!error.isEmpty());
    // Puts the cursor where the correction is needed, since Apply or Enter may have been used from
    // another field.
    if (!error.isEmpty())
        station_edit->setFocus();
    return error.isEmpty();
}

void SettingsDialog::set_audio_output_available(bool available)
{
    no_audio_lbl->setText(no_audio_output_text(available));
    no_audio_lbl->setVisible(!available);
}

QWidget *SettingsDialog::hint_row(QLabel *hint)
{
    // The row keeps its line while the hint says nothing: a refusal and its
    // correction neither grow the dialog nor move its buttons.
    auto *row = new QWidget(hint->parentWidget());
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hint);
    // A hidden label takes no room in its layout, so the row itself reserves one line of the
    // hint's font.
    row->setMinimumHeight(hint->fontMetrics().lineSpacing());
    return row;
}

// The name doubles as the style sheet id that gives the hint its colour. Starts hidden; word wrap
// keeps a long refusal from widening the dialog.
QLabel *SettingsDialog::hint_label(const QString &name, QWidget *group)
{
    auto *hint = new QLabel(group);
    hint->setObjectName(name);
    hint->setWordWrap(true);
    hint->hide();
    return hint;
}

// The sound is captured by value, as the click comes long after this call has returned. With no
// sound set, the click does nothing. m_sounds is a plain pointer, so the set must outlive the
// dialog.
QPushButton *SettingsDialog::test_button(const QString &text, AlertSound sound)
{
    auto *button = new QPushButton(text, this);
    // A test play is the monitor's own play of that effect: no row, no state.
    connect(button, &QPushButton::clicked, this, [this, sound] {
        if (m_sounds)
            m_sounds->play(sound);
    });
    return button;
}

void SettingsDialog::_live_opacity(int value)
{
    // The slider counts in percent: 85 becomes 0.85. _applied_opacity is left alone here, so that
    // reject() still knows what to go back to.
    const double preview = value / 100.0;
    setWindowOpacity(preview);
    if (_parent)
        Q_EMIT opacity_previewed(preview);
}

bool SettingsDialog::_apply()
{
    // A station that is none applies nothing: the user corrects it first.
    if (!_parent || !station_accepted())
        return false;
    const double opacity = opacity_slider->value() / 100.0;
    // The spin box's value is within its range whatever text it shows, so no second check of the
    // interval is needed.
    Q_EMIT settings_applied(opacity, interval_spin->value());
    Q_EMIT notification_threshold_applied(notification_threshold());
    Q_EMIT sounds_applied(sounds_cb->isChecked());
    Q_EMIT station_applied(station_edit->text().trimmed());
    Q_EMIT command_applied(command_group->choice());
    Q_EMIT mqtt_applied(mqtt_group->choice());
    Q_EMIT speech_applied(speech_group->choice());
    // From here on the new opacity is the one to return to: closing after Apply leaves the windows
    // as they are, and a later preview is undone to this value.
    _applied_opacity = opacity;
    return true;
}

void SettingsDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift+Enter and
    // the like go to the base class, as do other keys and Enter on a focused button.
    if (!enter || event->modifiers() & ~Qt::KeypadModifier || qobject_cast<QAbstractButton *>(focusWidget())) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A spin box still holding typed text takes it first, as a click on Apply would.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focusWidget()))
        spin->interpretText();
    // interpretText() does not emit editingFinished, so the correction is called by hand. It must
    // come before _apply() reads the value, or a refused 500 would be reported as the box's
    // minimum instead of 120.
    interval_edited();
    // Closes through accept() because reject() is the path that undoes previews. When the station
    // is refused the dialog stays open with the hint showing.
    if (_apply())
        accept();
}

void SettingsDialog::reject()
{
    // Compares with what the owner shows now, so closing without a pending preview sends nothing.
    // The tolerance allows for an opacity that reads back slightly rounded. If the owner is
    // already gone, _parent is null and the dialog just closes.
    if (_parent && std::abs(_parent->windowOpacity() - _applied_opacity) > OPACITY_TOLERANCE)
        Q_EMIT opacity_previewed(_applied_opacity);
    QDialog::reject();
}

} // namespace vantrel
