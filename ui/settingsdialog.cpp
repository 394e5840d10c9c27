/*
 * Builds a dialog of four groups above Apply and Close, and turns what the user does there into
 * signals instead of changing the program's settings itself. A slider move goes through
 * _live_opacity, which fades the dialog and reports a preview; _apply reports the chosen values
 * and records the opacity in _applied_opacity. reject compares the owner's real opacity with that
 * record and, if they differ, asks for the recorded one back. The test buttons stand apart from
 * this and play their sound at once.
 */
#include "ui/settingsdialog.h"

#include "core/palette.h"
#include "core/tuning.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int SETTINGS_MIN_WIDTH = 360;
constexpr int OPACITY_TICK_INTERVAL = 10;

// Rounds because the product can fall just short of a whole number: 0.29 * 100.0 is
// 28.999999999999996, which a bare int conversion would turn into 28.
int to_percent(double opacity)
{
    return int(std::lround(opacity * 100.0));
}

// The second percent sign has no digit after it, so arg leaves it alone: 85 gives "85%".
QString percent_text(int value)
{
    return u"%1%"_s.arg(value);
}

// Ends in a newline so that rules can be chained with plus: "QLabel" and "color: red;" give
// "QLabel { color: red; }" on a line of its own.
QString rule(const char *selector, const QString &declarations)
{
    return QLatin1StringView(selector) + u" { "_s + declarations + u" }\n"_s;
}

QString colour(const char *hex)
{
    return QLatin1StringView(hex);
}

} // namespace

// The slider's handle stands 16 px high: the 6 px groove plus the 5 px that the negative margin
// adds above and below it. A combo box's popup list is a separate view, so it has its own rule.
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
        + rule("QSlider::groove:horizontal",
               u"height: 6px; background: %1; border-radius: 3px;"_s.arg(colour(BORDER)))
        + rule("QSlider::handle:horizontal",
               u"width: 14px; margin: -5px 0; background: %1; border-radius: 7px;"_s.arg(colour(ACCENT)))
        + rule("QComboBox", u"background: %1; color: %2; border: 1px solid %3; padding: 4px;"_s.arg(
                                colour(BUTTON_BG), colour(TEXT), colour(BORDER)))
        + rule("QComboBox QAbstractItemView", u"background: %1; color: %2; selection-background-color: %3;"_s.arg(
                                                  colour(BUTTON_BG), colour(TEXT), colour(SELECTED_ROW)))
        + rule("QSpinBox", u"background: %1; color: %2; border: 1px solid %3; padding: 4px;"_s.arg(
                               colour(TABLE_BG), colour(TEXT), colour(BORDER)));
}

// The opacity given here counts as already applied, so closing before any Apply goes back to it.
SettingsDialog::SettingsDialog(QWidget *owner, double opacity, int interval_sec, SoundPlayer *sounds)
    : QDialog(owner)
    , _applied_opacity(opacity)
    , _parent(owner)
    , m_sounds(sounds)
{
    setWindowTitle(u"Settings"_s);
    setMinimumWidth(SETTINGS_MIN_WIDTH);
    setWindowIcon(_parent ? _parent->windowIcon() : QIcon());
    setStyleSheet(settings_style_sheet());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, this);
    // Apply makes the button box emit neither accepted nor rejected, so its own click is
    // connected; Close does emit rejected.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &SettingsDialog::_apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(build_opacity_group(opacity));
    layout->addWidget(build_interval_group(interval_sec));
    layout->addWidget(build_notification_group());
    layout->addWidget(build_sound_group());
    layout->addWidget(buttons);

    // Clamped to the limits the slider has, so the dialog opens looking as its slider reads.
    setWindowOpacity(std::clamp(opacity, MIN_OPACITY, MAX_OPACITY));
}

QWidget *SettingsDialog::build_opacity_group(double opacity)
{
    auto *group = new QGroupBox(u"Window Opacity"_s, this);
    opacity_slider = new QSlider(Qt::Horizontal, group);
    // The range has to come before the value: a new slider ends at 99, so a value of 100 set first
    // would be cut to 99.
    opacity_slider->setRange(to_percent(MIN_OPACITY), to_percent(MAX_OPACITY));
    opacity_slider->setValue(to_percent(opacity));
    opacity_slider->setTickPosition(QSlider::TicksBelow);
    opacity_slider->setTickInterval(OPACITY_TICK_INTERVAL);
    // Reads the slider rather than the argument, so the label shows the value after clamping.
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
    interval_spin = new QSpinBox(group);
    // As with the slider, the range comes first: a new spin box would cut 120 to 99.
    interval_spin->setRange(MIN_POLL_INTERVAL_SEC, MAX_POLL_INTERVAL_SEC);
    // The step governs the arrows and the wheel only; a value between two steps can still be
    // typed.
    interval_spin->setSingleStep(POLL_INTERVAL_STEP_SEC);
    interval_spin->setValue(interval_sec);
    interval_spin->setSuffix(u" s"_s);
    // These limits are plain text and do not follow the constants given to setRange; change them
    // together.
    interval_spin->setToolTip(u"How often to poll GOES X-ray data (10-120 seconds)"_s);

    auto *form = new QFormLayout(group);
    form->addRow(u"Poll every:"_s, interval_spin);
    return group;
}

QWidget *SettingsDialog::build_notification_group()
{
    auto *group = new QGroupBox(u"Desktop Notifications"_s, this);
    notify_combo = new QComboBox(group);
    for (const NotifyFrom from : {NotifyFrom::off, NotifyFrom::c, NotifyFrom::m, NotifyFrom::x})
        notify_combo->addItem(notify_from_text(from), QVariant::fromValue(int(from)));
    // Has to follow the loop, since the choice is found by searching the items. The constructor
    // takes no threshold, so a caller with another one sets it afterwards.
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
    // findData gives -1 for a value that is not listed, which would leave the box with nothing
    // chosen; max turns that into index 0, the "off" entry.
    notify_combo->setCurrentIndex(std::max(0, notify_combo->findData(QVariant::fromValue(int(from)))));
}

QWidget *SettingsDialog::build_sound_group()
{
    auto *group = new QGroupBox(u"Test Alert Sounds"_s, this);
    test_c_btn = test_button(u"Test C"_s, AlertSound::c);
    test_m_btn = test_button(u"Test M"_s, AlertSound::m);
    test_x_btn = test_button(u"Test X"_s, AlertSound::x);
    test_x5_btn = test_button(u"Test X5"_s, AlertSound::x5);
    test_x10_btn = test_button(u"Test X10"_s, AlertSound::x10);
    test_x50_btn = test_button(u"Test near Carrington event"_s, AlertSound::x50);

    auto *row = new QHBoxLayout(group);
    for (QPushButton *button : {test_c_btn, test_m_btn, test_x_btn, test_x5_btn, test_x10_btn, test_x50_btn}) {
        // test_button makes each button a child of the dialog; here it moves to the group that
        // lays it out.
        button->setParent(group);
        row->addWidget(button);
    }
    return group;
}

QPushButton *SettingsDialog::test_button(const QString &text, AlertSound sound)
{
    auto *button = new QPushButton(text, this);
    // A test play is the monitor's own play of that effect: no row, no state.
    connect(button, &QPushButton::clicked, this, [this, sound] {
        // Only null is checked, so a sound player that is given must outlive the dialog's use of
        // it.
        if (m_sounds)
            m_sounds->play(sound);
    });
    return button;
}

// Leaves _applied_opacity alone, which is what lets reject undo the preview. A slider value of 85
// becomes 0.85.
void SettingsDialog::_live_opacity(int value)
{
    const double preview = value / 100.0;
    setWindowOpacity(preview);
    if (_parent)
        Q_EMIT opacity_previewed(preview);
}

void SettingsDialog::_apply()
{
    if (!_parent)
        return;
    const double opacity = opacity_slider->value() / 100.0;
    Q_EMIT settings_applied(opacity, interval_spin->value());
    Q_EMIT notification_threshold_applied(notification_threshold());
    // Apply leaves the dialog open, so later previews are undone to this value: opened at 0.90,
    // applied at 0.70 and dragged to 0.50, Close asks for 0.70.
    _applied_opacity = opacity;
}

void SettingsDialog::reject()
{
    // Needs a tolerance because Qt keeps a window's opacity in steps of 1/255: 0.85 can read back
    // as about 0.847 with nothing left to undo.
    if (_parent && std::abs(_parent->windowOpacity() - _applied_opacity) > OPACITY_TOLERANCE)
        Q_EMIT opacity_previewed(_applied_opacity);
    QDialog::reject();
}

} // namespace vantrel
