/*
 * Qt Test suite that builds a SettingsDialog per test, drives its widgets directly and checks what
 * it shows, what it reports by signal and what it does to window opacity. A plain QWidget acts as
 * the owner window and OwnerLog as the owner's code, so a preview travels from slider to signal to
 * log and window. Changes take effect through _apply(), which the tests call themselves instead of
 * pressing the button. Table-driven tests get their rows from the slot of the same name ending in
 * _data. Several tests show the dialog first, because visibility, focus, painting and layout can
 * only be judged on a shown window.
 */
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/commandgroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Takes the place of real sound output: it keeps the requested sounds in call order, so a test can
// check both which sound was asked for and how many times. It must outlive the dialog that is
// given its address, hence its declaration before the dialog.
class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.push_back(sound); }
    std::vector<AlertSound> played;
};

// The owner's side: what the dialog reported, applied to the owner window.
struct OwnerLog
{
    // Previewed opacities in order of arrival. Applied ones go to settings instead, so the two
    // kinds of report can be told apart.
    std::vector<double> opacities;
    std::vector<std::pair<double, int>> settings;

    // Records only what is emitted after this call. The window is the context object, so the
    // connections end with it, but the lambdas also hold this: the log has to live as long as the
    // dialog can still emit.
    void listen_to(SettingsDialog &dialog, QWidget *window)
    {
        QObject::connect(&dialog, &SettingsDialog::opacity_previewed, window, [this, window](double opacity) {
            opacities.push_back(opacity);
            window->setWindowOpacity(opacity);
        });
        QObject::connect(&dialog, &SettingsDialog::settings_applied, window, [this, window](double opacity, int interval) {
            settings.emplace_back(opacity, interval);
            window->setWindowOpacity(opacity);
        });
    }
};

// Windows keep their opacity in 1/255 steps.
bool same_opacity(double reported, double expected)
{
    // One whole step is tolerated, so a value stored by rounding or by cutting off passes alike.
    // For example 0.88 * 255 = 224.4 is kept as 224 and read back as about 0.8784, which is 0.0016
    // off and below 1/255 = 0.0039. The 1e-9 absorbs floating-point error at the limit.
    return qAbs(reported - expected) <= 1.0 / 255 + 1e-9;
}

} // namespace

// Qt Test finds the tests by looking up private slots at run time, so a new test must be declared
// here to run. A slot ending in _data is not a test itself; it fills the table for its partner,
// which then runs once per row.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void opens_with_the_values_in_force_without_previewing_data();
    void opens_with_the_values_in_force_without_previewing();
    void test_buttons_play_their_sound_data();
    void test_buttons_play_their_sound();
    void preview_reaches_the_owner_and_close_undoes_it();
    void without_an_owner_only_the_dialog_previews();
    void notification_class_shown_and_applied_data();
    void notification_class_shown_and_applied();
    void interval_states_its_range();
    void out_of_range_interval_is_refused_visibly_data();
    void out_of_range_interval_is_refused_visibly();
    void spin_arrows_stand_out_on_the_dark_buttons();
    void says_when_there_is_no_audio_output();
    void sounds_off_silences_the_tests_and_is_applied();
    void station_is_applied_or_refused_data();
    void station_is_applied_or_refused();
    void dialog_buttons_carry_no_dark_icons();
    void test_button_texts_show_whole();
    void the_command_is_shown_applied_and_its_status_told();
};

// Follows a command choice through the dialog: set by the owner, shown in the widgets, edited,
// then reported by Apply. The expected result starts as a copy of what was set, which proves that
// the untouched program, arguments and peak flag survive the edit.
void TestSettingsDialog::the_command_is_shown_applied_and_its_status_told()
{
    QWidget monitor;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    CommandChoice kept;
    kept.program = u"antenna-relay"_s;
    kept.arguments = u"--port 2"_s;
    // The flags are indexed by event kind, hence the cast of the enum.
    kept.on[std::size_t(AutomationEventKind::peak)] = true;
    kept.level = AutomationLevel::x1;
    dialog.set_command_choice(kept);
    CommandGroup *group = dialog.command_group;
    QCOMPARE(group->program_edit->text(), u"antenna-relay"_s);
    QVERIFY(group->on_peak_cb->isChecked() && !group->on_class_change_cb->isChecked());
    QCOMPARE(group->level_combo->currentText(), u"X1.0"_s);
    // isHidden() is asked rather than isVisible(), because this dialog is never shown and
    // isVisible() would be false whatever the label's own state.
    QVERIFY(group->status_lbl->isHidden());

    std::vector<CommandChoice> applied;
    connect(&dialog, &SettingsDialog::command_applied, this, [&](const CommandChoice &c) { applied.push_back(c); });
    group->on_outage_cb->setChecked(true);
    // Chosen by text so that the test does not depend on the order of the levels in the list.
    group->level_combo->setCurrentIndex(group->level_combo->findText(u"M5.0"_s));
    dialog._apply();
    CommandChoice expected = kept;
    // One outage checkbox stands for two event kinds: ticking it must set both the begun and the
    // ended flag.
    expected.on[std::size_t(AutomationEventKind::outage_begun)] = true;
    expected.on[std::size_t(AutomationEventKind::outage_ended)] = true;
    expected.level = AutomationLevel::m5;
    QCOMPARE(applied.size(), std::size_t(1));
    QVERIFY(applied.front() == expected);

    dialog.set_command_status(u"Cannot start the command \"antenna-relay\": not found on the PATH"_s);
    QVERIFY(!group->status_lbl->isHidden());
    QVERIFY(group->status_lbl->text().endsWith(u"not found on the PATH"_s));
}

// The slider works in whole percent, so 0.555 becomes 55.5 and shows as 56. In the last row only
// the opacity is out of range: 1.4 is cut to 1.0, while 120 s is the upper limit itself and stays
// as it is.
void TestSettingsDialog::opens_with_the_values_in_force_without_previewing_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("dialog_opacity");

    QTest::newRow("start-up values") << 0.88 << 10 << 88 << u"88%"_s << 0.88;
    QTest::newRow("after applying 0.6 and 30 s") << 0.6 << 30 << 60 << u"60%"_s << 0.6;
    QTest::newRow("0.555 rounds to the nearest percent") << 0.555 << 45 << 56 << u"56%"_s << 0.555;
    QTest::newRow("out of range is clamped") << 1.4 << 120 << 100 << u"100%"_s << 1.0;
}

void TestSettingsDialog::opens_with_the_values_in_force_without_previewing()
{
    QFETCH(double, opacity);
    QFETCH(int, interval);
    QFETCH(int, slider);
    QFETCH(QString, label);
    QFETCH(double, dialog_opacity);

    QWidget monitor;
    OwnerLog log;
    SettingsDialog dialog(&monitor, opacity, interval, nullptr);
    log.listen_to(dialog, &monitor);

    QCOMPARE(dialog.opacity_slider->value(), slider);
    QCOMPARE(dialog.opacity_value_lbl->text(), label);
    QCOMPARE(dialog.interval_spin->value(), interval);
    // text() includes the suffix, so 10 must read "10 s".
    QCOMPARE(dialog.interval_spin->text(), u"%1 s"_s.arg(interval));
    QVERIFY(same_opacity(dialog.windowOpacity(), dialog_opacity));
    // Setting up the dialog and reading it back must not look like a preview to the owner.
    QVERIFY(log.opacities.empty());
}

void TestSettingsDialog::test_buttons_play_their_sound_data()
{
    // The sound crosses the table as an int and is cast back to AlertSound in the test.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sound");

    QTest::newRow("C") << u"Test C"_s << int(AlertSound::c);
    QTest::newRow("M") << u"Test M"_s << int(AlertSound::m);
    QTest::newRow("X") << u"Test X"_s << int(AlertSound::x);
    QTest::newRow("X5") << u"Test X5"_s << int(AlertSound::x5);
    QTest::newRow("X10") << u"Test X10"_s << int(AlertSound::x10);
    QTest::newRow("X50") << u"Test near Carrington event"_s << int(AlertSound::x50);
}

// Presses the button with the given caption and expects exactly one sound, with neither a preview
// nor an apply as a side effect.
void TestSettingsDialog::test_buttons_play_their_sound()
{
    QFETCH(QString, text);
    QFETCH(int, sound);

    QWidget monitor;
    OwnerLog log;
    RecordingPlayer player;
    SettingsDialog dialog(&monitor, 0.88, 10, &player);
    log.listen_to(dialog, &monitor);

    QPushButton *button = nullptr;
    // The search covers nested widgets too, so the captions identify the button wherever it sits
    // in the dialog. With no match the pointer stays null and the next check ends the test before
    // the click.
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>())
        if (candidate->text() == text)
            button = candidate;
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(player.played, std::vector<AlertSound>{AlertSound(sound)});
    QVERIFY(log.opacities.empty());
    QVERIFY(log.settings.empty());
}

// Moving the slider changes the owner window at once, before Apply. Rejecting the dialog must send
// the opacity in force once more, so the owner returns to it without any undo code of its own.
void TestSettingsDialog::preview_reaches_the_owner_and_close_undoes_it()
{
    QWidget monitor;
    monitor.setWindowOpacity(0.88);
    OwnerLog log;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    log.listen_to(dialog, &monitor);

    dialog.opacity_slider->setValue(60);
    QCOMPARE(dialog.opacity_value_lbl->text(), u"60%"_s);
    // The whole vector is compared: one slider move to 60 must give one report, 60 / 100 = 0.6,
    // and no second one.
    QCOMPARE(log.opacities, std::vector<double>{0.6});
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.6));

    dialog.reject();
    // The value sent back is the 0.88 given at construction, not the stepped 224/255 that could be
    // read from the window; the comparison is tight enough to tell them apart.
    QCOMPARE(log.opacities.back(), 0.88);
    QVERIFY(log.settings.empty());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// With a null parent there is no owner to report to: the slider still fades the dialog itself, but
// no signal goes out and the opacity counted as applied never moves from 0.88.
void TestSettingsDialog::without_an_owner_only_the_dialog_previews()
{
    SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
    QSignalSpy reports(&dialog, &SettingsDialog::opacity_previewed);
    QSignalSpy applied(&dialog, &SettingsDialog::settings_applied);
    dialog.opacity_slider->setValue(70);
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.7));
    QCOMPARE(dialog._applied_opacity, 0.88);

    dialog._apply(); // nothing to apply to
    QCOMPARE(dialog._applied_opacity, 0.88);
    dialog.reject();
    // Closing restores nothing here: the dialog's own opacity stays at the previewed 0.7.
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.7));
    QCOMPARE(reports.size(), 0);
    QCOMPARE(applied.size(), 0);
}

// pick is an index into the list Off, C, M, X, so 0 is Off and 2 is M; -1 leaves the selection
// alone. The first row shows that Apply reports the class even when it was not changed.
void TestSettingsDialog::notification_class_shown_and_applied_data()
{
    QTest::addColumn<NotifyFrom>("in_force");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("pick");
    QTest::addColumn<NotifyFrom>("applied");

    QTest::newRow("M, kept") << NotifyFrom::m << u"M"_s << -1 << NotifyFrom::m;
    QTest::newRow("M to off") << NotifyFrom::m << u"M"_s << 0 << NotifyFrom::off;
    QTest::newRow("off to C") << NotifyFrom::off << u"Off"_s << 1 << NotifyFrom::c;
    QTest::newRow("X to M") << NotifyFrom::x << u"X"_s << 2 << NotifyFrom::m;
}

void TestSettingsDialog::notification_class_shown_and_applied()
{
    QFETCH(NotifyFrom, in_force);
    QFETCH(QString, shown);
    QFETCH(int, pick);
    QFETCH(NotifyFrom, applied);

    QWidget monitor;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    QCOMPARE(dialog.notification_threshold(), NotifyFrom::m); // the default, before the owner says
    QStringList items;
    for (int i = 0; i < dialog.notify_combo->count(); ++i)
        items << dialog.notify_combo->itemText(i);
    // The order matters as well as the words, since the rows pick by index.
    QCOMPARE(items, QStringList({u"Off"_s, u"C"_s, u"M"_s, u"X"_s}));
    // The caption is reached through the form layout, which proves that it is the label paired
    // with this field and not just a text somewhere in the dialog. labelForField() gives null for
    // a widget that is not a field of the form.
    auto *form = dialog.notify_combo->parentWidget()->findChild<QFormLayout *>();
    QVERIFY(form);
    auto *label = qobject_cast<QLabel *>(form->labelForField(dialog.notify_combo));
    QVERIFY(label);
    QCOMPARE(label->text(), u"Desktop notifications from class:"_s);

    dialog.set_notification_threshold(in_force);
    QCOMPARE(dialog.notify_combo->currentText(), shown);
    QSignalSpy reported(&dialog, &SettingsDialog::notification_threshold_applied);
    if (pick >= 0)
        dialog.notify_combo->setCurrentIndex(pick);
    QVERIFY(reported.isEmpty()); // only Apply reports it
    dialog._apply();
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0][0].value<NotifyFrom>(), applied);
}

// The allowed range is readable before anything is typed, in the same container as the spin box it
// describes.
void TestSettingsDialog::interval_states_its_range()
{
    SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
    QVERIFY(dialog.interval_range_lbl);
    QCOMPARE(dialog.interval_range_lbl->text(), u"10-120 s"_s);
    QCOMPARE(dialog.interval_range_lbl->parentWidget(), dialog.interval_spin->parentWidget());
}

// The hint has two stages. While typing it only names the problem; after leaving the field it also
// tells the correction to the nearest limit: 5 becomes 10, 200 and 999 become 120.
void TestSettingsDialog::out_of_range_interval_is_refused_visibly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("while_typing"); // the hint before Enter, empty: hidden
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after"); // the hint after Enter, empty: hidden

    QTest::newRow("inside") << u"60"_s << QString() << 60 << QString();
    QTest::newRow("below") << u"5"_s << u"5 s is out of range (10-120 s)"_s << 10
                           << u"5 s is out of range (10-120 s): set to 10 s"_s;
    QTest::newRow("above") << u"200"_s << u"200 s is out of range (10-120 s)"_s << 120
                           << u"200 s is out of range (10-120 s): set to 120 s"_s;
    QTest::newRow("far above") << u"999"_s << u"999 s is out of range (10-120 s)"_s << 120
                               << u"999 s is out of range (10-120 s): set to 120 s"_s;
}

// Starts from 30 s, a value no row expects, so a matching result can only come from what was typed
// and corrected.
void TestSettingsDialog::out_of_range_interval_is_refused_visibly()
{
    QFETCH(QString, typed);
    QFETCH(QString, while_typing);
    QFETCH(int, value);
    QFETCH(QString, after);

    QWidget monitor;
    OwnerLog log;
    SettingsDialog dialog(&monitor, 0.88, 30, nullptr);
    log.listen_to(dialog, &monitor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Key focus needs an active window, and losing that focus is what ends the editing later on.
    // Activation is asynchronous, so both states are waited for.
    dialog.activateWindow();
    QTRY_VERIFY(dialog.isActiveWindow());
    dialog.interval_spin->setFocus();
    QTRY_VERIFY(dialog.interval_spin->hasFocus());
    // Selecting the old number makes the typed digits replace it instead of joining it.
    dialog.interval_spin->selectAll();
    QTest::keyClicks(dialog.interval_spin, typed);
    // What was typed stays on screen, with the reason it will not do.
    QVERIFY2(dialog.interval_spin->text().startsWith(typed), qPrintable(dialog.interval_spin->text()));
    // The keys arrive one at a time, so "60" passes through 6, which is below the range; the hint
    // is judged only after the last digit and must be gone by then.
    QCOMPARE(dialog.interval_hint_lbl->isVisible(), !while_typing.isEmpty());
    if (!while_typing.isEmpty())
        QCOMPARE(dialog.interval_hint_lbl->text(), while_typing);

    // On to the next field (Enter would also press the dialog's default button).
    QTest::keyClick(dialog.interval_spin, Qt::Key_Tab);
    QVERIFY(!dialog.interval_spin->hasFocus());
    QCOMPARE(dialog.interval_spin->value(), value);
    QCOMPARE(dialog.interval_hint_lbl->isVisible(), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(dialog.interval_hint_lbl->text(), after);
    dialog._apply();
    // Apply must hand over the corrected number, not the typed one: for "5" the owner gets 10.
    QCOMPARE(log.settings.back().second, value);
}

// The arrows are drawn light on the dark button: a pixel of the text colour
// in the middle of each button's rectangle.
void TestSettingsDialog::spin_arrows_stand_out_on_the_dark_buttons()
{
    // 60 s lies between the limits 10 and 120, so stepping is possible both ways and neither arrow
    // is drawn as disabled.
    SettingsDialog dialog(nullptr, 1.0, 60, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox *spin = dialog.interval_spin;
    const QImage image = spin->grab().toImage();
    // Describes the spin box to the style as it is painted, so that subControlRect() returns the
    // rectangles of the arrow buttons really seen in the grabbed image.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = spin->hasFrame();
    for (const QStyle::SubControl control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect button = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, control, spin);
        QVERIFY(!button.isEmpty());
        int brightest = 0;
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                brightest = std::max(brightest, qGray(image.pixel(x * image.width() / spin->width(),
                                                                  y * image.height() / spin->height())));
        // The buttons are #121820 (gray 22); the arrows the text colour #c8d4e8 (gray 210).
        QVERIFY2(brightest > 150, qPrintable(u"brightest gray %1"_s.arg(brightest)));
    }
}

// The notice is tested in both directions, as output can come and go while the dialog is open. It
// shares the parent of the test buttons, the place where silence would be noticed.
void TestSettingsDialog::says_when_there_is_no_audio_output()
{
    SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.set_audio_output_available(false);
    QVERIFY(dialog.no_audio_lbl->isVisible());
    QCOMPARE(dialog.no_audio_lbl->text(), u"No audio output: sounds cannot play here"_s);
    QCOMPARE(dialog.no_audio_lbl->parentWidget(), dialog.test_c_btn->parentWidget());
    dialog.set_audio_output_available(true);
    QVERIFY(!dialog.no_audio_lbl->isVisible());
}

void TestSettingsDialog::sounds_off_silences_the_tests_and_is_applied()
{
    QWidget monitor;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    // Sounds start switched on, and the test buttons are enabled even though no player was given:
    // their state follows the switch, not the player.
    QVERIFY(dialog.sounds_cb->isChecked());
    QVERIFY(dialog.test_x_btn->isEnabled());
    dialog.set_sounds_on(false);
    // Off means no sound at all: the test buttons play nothing either.
    for (QPushButton *test : {dialog.test_c_btn, dialog.test_m_btn, dialog.test_x_btn, dialog.test_x5_btn,
                              dialog.test_x10_btn, dialog.test_x50_btn})
        QVERIFY(!test->isEnabled());
    // The spy is attached after set_sounds_on(), so the single report it counts is the one from
    // Apply.
    QSignalSpy reported(&dialog, &SettingsDialog::sounds_applied);
    dialog._apply();
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0][0].toBool(), false);
    // Ticking the box frees the buttons right away, without another Apply.
    dialog.sounds_cb->setChecked(true);
    QVERIFY(dialog.test_x_btn->isEnabled());
}

// A null text in the applied column marks a refusal, while an empty one is a valid result that
// takes the station away. Spaces around the input are dropped but its letter case is kept: "
// jo62qm " is applied as "jo62qm".
void TestSettingsDialog::station_is_applied_or_refused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("applied"); // null: Apply applies nothing
    QTest::addColumn<QString>("hint");

    QTest::newRow("4-character locator") << u"JO62"_s << u"JO62"_s << QString();
    QTest::newRow("6 characters, spaces around") << u"  jo62qm "_s << u"jo62qm"_s << QString();
    QTest::newRow("latitude and longitude") << u"52.52, 13.40"_s << u"52.52, 13.40"_s << QString();
    QTest::newRow("emptied: no station") << QString() << u""_s << QString();
    QTest::newRow("a letter past R") << u"ZZ99"_s << QString() << u"Not a station: "_s;
    QTest::newRow("latitude past the pole") << u"95, 10"_s << QString()
                                            << u"Not a station: The latitude is from -90 to 90 degrees"_s;
}

// A refused station blocks the whole Apply: the opacity and interval are not reported either, so
// the owner never gets half of the settings.
void TestSettingsDialog::station_is_applied_or_refused()
{
    QFETCH(QString, typed);
    QFETCH(QString, applied);
    QFETCH(QString, hint);

    QWidget monitor;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    // A station is in force beforehand, so the emptied row really removes one.
    dialog.set_station_text(u"JN58"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy stations(&dialog, &SettingsDialog::station_applied);
    QSignalSpy settings(&dialog, &SettingsDialog::settings_applied);
    dialog.station_edit->setText(typed);
    dialog._apply();
    if (applied.isNull()) {
        QVERIFY(stations.isEmpty());
        QVERIFY(settings.isEmpty());
        QVERIFY(dialog.station_hint_lbl->isVisible());
        QVERIFY2(dialog.station_hint_lbl->text().startsWith(hint), qPrintable(dialog.station_hint_lbl->text()));
        // The hint must go on after its fixed opening and give a reason. This matters for the
        // "ZZ99" row, which names only that opening.
        QVERIFY(dialog.station_hint_lbl->text().size() > u"Not a station: "_s.size());
        return;
    }
    QVERIFY(!dialog.station_hint_lbl->isVisible());
    QCOMPARE(stations.size(), 1);
    QCOMPARE(stations[0][0].toString(), applied);
    QCOMPARE(settings.size(), 1);
}

namespace {

// A desktop whose theme puts icons on dialog buttons (as KDE's does).
class IconButtonsStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Overrides a single hint and passes the others to the wrapped style, so the dialog otherwise
    // looks and measures as usual.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// The theme's close icon is dark: on the dark buttons the words stand alone.
void TestSettingsDialog::dialog_buttons_carry_no_dark_icons()
{
    // The name is saved first because setStyle() deletes the style in use. For the same reason the
    // wrapper gets a newly created base style of that name, not the current object, which would be
    // gone.
    const QString style_name = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle(QStyleFactory::create(style_name)));
    {
        // The inner block destroys the dialog before the style it was built under is replaced.
        SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        // Makes sure the style does offer a close icon; otherwise buttons without icons would
        // prove nothing.
        QVERIFY(!QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton).isNull());
        for (QAbstractButton *button : box->buttons())
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
    }
    // Puts the plain style back for the tests that run after this one.
    QApplication::setStyle(style_name);
}

// "Test near Carrington event" and its five neighbours fit the dialog as it opens.
void TestSettingsDialog::test_button_texts_show_whole()
{
    // Measured after the window is exposed, when the layout has given the buttons their real
    // widths. A button narrower than its size hint would cut its caption.
    SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QPushButton *button : {dialog.test_c_btn, dialog.test_m_btn, dialog.test_x_btn, dialog.test_x5_btn,
                                dialog.test_x10_btn, dialog.test_x50_btn})
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(u"%1: %2 < %3"_s.arg(button->text()).arg(button->width()).arg(button->sizeHint().width())));
}

// Supplies main() with the QApplication that widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
