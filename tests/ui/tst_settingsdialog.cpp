/*
 * Exercises a SettingsDialog through its widgets, through direct calls to _apply() and reject(),
 * and through the signals it sends out. Most tests stand a plain QWidget in for the owner window,
 * and three of them let an OwnerLog record each report and pass the opacity on to that window.
 * Moving the slider previews an opacity, closing takes the preview back, and Apply reports the
 * notification class. RecordingPlayer takes the place of real sound output, so a click on a test
 * button can be checked by what it asked for.
 */
#include "ui/settingsdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

class RecordingPlayer final : public SoundPlayer
{
public:
    // Keeps order and repeats, so comparing the whole vector also catches a sound played twice.
    void play(AlertSound sound) override { played.push_back(sound); }
    std::vector<AlertSound> played;
};

// The owner's side: what the dialog reported, applied to the owner window.
struct OwnerLog
{
    std::vector<double> opacities;
    std::vector<std::pair<double, int>> settings;

    // The window is the connection's context object, so the connections end with it. The lambdas
    // hold a pointer to this log, which must therefore outlive the dialog's last signal; the tests
    // declare the log before the dialog, so the dialog is destroyed first.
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
    // One whole step is allowed: 0.88 * 255 is 224.4, stored as 224, which reads back as about
    // 0.8784. The extra 1e-9 keeps a difference of exactly one step from failing on floating-point
    // error.
    return qAbs(reported - expected) <= 1.0 / 255 + 1e-9;
}

} // namespace

// Qt Test runs the private slots in turn and pairs them by name: a slot ending in _data fills the
// table, and the slot without that ending runs once per row.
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
};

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
    // Opacity 1.4 must show as 100% and give the dialog 1.0, while the interval of 120 has to pass
    // through unchanged, so the spin box's range must reach that far.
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
    // The spin box's text() includes its suffix, which value() leaves out, so this checks the unit
    // the user sees.
    QCOMPARE(dialog.interval_spin->text(), u"%1 s"_s.arg(interval));
    QVERIFY(same_opacity(dialog.windowOpacity(), dialog_opacity));
    QVERIFY(log.opacities.empty());
}

void TestSettingsDialog::test_buttons_play_their_sound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sound");

    QTest::newRow("C") << u"Test C"_s << int(AlertSound::c);
    QTest::newRow("M") << u"Test M"_s << int(AlertSound::m);
    QTest::newRow("X") << u"Test X"_s << int(AlertSound::x);
    QTest::newRow("X5") << u"Test X5"_s << int(AlertSound::x5);
    QTest::newRow("X10") << u"Test X10"_s << int(AlertSound::x10);
    // This label does not follow the "Test" plus class pattern of the other rows, so a button has
    // to be found by its complete text.
    QTest::newRow("X50") << u"Test near Carrington event"_s << int(AlertSound::x50);
}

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
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>())
        if (candidate->text() == text)
            button = candidate;
    // Without this stop a renamed button would leave the pointer null, and the click would go to
    // no widget.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    // Equality with a one-element vector asks for exactly one play of the right sound; the two
    // checks after it make sure that trying a sound neither previews nor applies anything.
    QCOMPARE(player.played, std::vector<AlertSound>{AlertSound(sound)});
    QVERIFY(log.opacities.empty());
    QVERIFY(log.settings.empty());
}

void TestSettingsDialog::preview_reaches_the_owner_and_close_undoes_it()
{
    QWidget monitor;
    monitor.setWindowOpacity(0.88);
    OwnerLog log;
    SettingsDialog dialog(&monitor, 0.88, 10, nullptr);
    log.listen_to(dialog, &monitor);

    dialog.opacity_slider->setValue(60);
    QCOMPARE(dialog.opacity_value_lbl->text(), u"60%"_s);
    // The slider's signal runs synchronously, so one move to 60 has already been reported once, as
    // 0.6.
    QCOMPARE(log.opacities, std::vector<double>{0.6});
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.6));

    dialog.reject();
    // Closing has to report the 0.88 the dialog was opened with, otherwise the owner would keep
    // the previewed 0.6. Only the last report is compared, so the number of reports during closing
    // is left open.
    QCOMPARE(log.opacities.back(), 0.88);
    QVERIFY(log.settings.empty());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSettingsDialog::without_an_owner_only_the_dialog_previews()
{
    SettingsDialog dialog(nullptr, 0.88, 10, nullptr);
    QSignalSpy reports(&dialog, &SettingsDialog::opacity_previewed);
    QSignalSpy applied(&dialog, &SettingsDialog::settings_applied);
    dialog.opacity_slider->setValue(70);
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.7));
    // Previewing 0.7 must not count as applying it.
    QCOMPARE(dialog._applied_opacity, 0.88);

    dialog._apply(); // nothing to apply to
    QCOMPARE(dialog._applied_opacity, 0.88);
    dialog.reject();
    // With no owner, closing puts nothing back: the dialog keeps 0.7, and neither signal is sent
    // at any point.
    QVERIFY(same_opacity(dialog.windowOpacity(), 0.7));
    QCOMPARE(reports.size(), 0);
    QCOMPARE(applied.size(), 0);
}

void TestSettingsDialog::notification_class_shown_and_applied_data()
{
    QTest::addColumn<NotifyFrom>("in_force");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("pick");
    QTest::addColumn<NotifyFrom>("applied");

    // The pick is an index into the combo box, 0 for Off up to 3 for X, and -1 leaves the
    // selection alone. This row therefore shows that Apply reports the class even when nothing was
    // changed.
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
    // The order matters as well as the texts, because the rows pick by index: 2 has to mean M.
    QCOMPARE(items, QStringList({u"Off"_s, u"C"_s, u"M"_s, u"X"_s}));
    auto *form = dialog.notify_combo->parentWidget()->findChild<QFormLayout *>();
    QVERIFY(form);
    // labelForField() returns null unless the combo box is the field of a row in this layout, so
    // the check below also proves that label and box belong together.
    auto *label = qobject_cast<QLabel *>(form->labelForField(dialog.notify_combo));
    QVERIFY(label);
    QCOMPARE(label->text(), u"Desktop notifications from class:"_s);

    dialog.set_notification_threshold(in_force);
    QCOMPARE(dialog.notify_combo->currentText(), shown);
    // The spy starts after the owner's value is set, so it counts only what the pick and Apply
    // cause.
    QSignalSpy reported(&dialog, &SettingsDialog::notification_threshold_applied);
    if (pick >= 0)
        dialog.notify_combo->setCurrentIndex(pick);
    QVERIFY(reported.isEmpty()); // only Apply reports it
    dialog._apply();
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0][0].value<NotifyFrom>(), applied);
}

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
