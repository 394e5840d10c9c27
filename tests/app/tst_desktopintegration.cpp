/*
 * Runs a complete FlareApp window and works it through its tray icon, its buttons and its Settings
 * and About dialogs, checking opacity, poll interval, always-on-top, sounds and minimising. init()
 * builds a new window for every test, with a temporary data folder and hosts that refuse
 * connections, waits for the first poll to end and then puts the test's own balloon sink and tray
 * answer in place. A dialog test sets up a ModalDriver before it clicks the button; the driver's
 * timer finds the open dialog, runs the test's steps on it and ends it. The lasting effects are
 * checked once the dialog is gone.
 */
#include "app/flareapp.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"

#include "tests/support/loopbackserver.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/desktop/audiooutput.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/regions/regiontrackerwindow.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/alert/xclassalertwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A port nothing listens on: every feed and the maker host fail at once.
QString closed_port_url()
{
    // The server is started just to be given a free port. Once it stops, the URL still names that
    // port, and connections to it are refused instead of timing out.
    LoopbackServer server;
    if (!server.start())
        qFatal("no free port");
    const QString url = server.base_url();
    server.stop();
    return url;
}

// Allows one whole step of difference. For example 0.88 * 255 = 224.4, so a window holding step
// 224 reports about 0.8784, which is 0.0016 off and within the 0.0039 allowed. The tiny extra term
// absorbs floating-point error.
bool same_opacity(double reported, double expected)
{
    // Windows keep their opacity in 1/255 steps.
    return qAbs(reported - expected) <= 1.0 / 255 + 1e-9;
}

// The windows whose opacity follows the Settings dialog.
std::vector<QWidget *> following_windows(FlareApp &app)
{
    // Ends the whole run when a window is missing, as the callers use every pointer in the list
    // unchecked. The X alert window is left out on purpose: the tests expect it to stay at 1.0.
    if (!graph_window() || !regions_window() || !history_window())
        qFatal("a secondary window is missing");
    return {&app, graph_window(), regions_window(), history_window()};
}

// Builds the message for a failed opacity check, so that one failure shows the state of all the
// windows, the alert included.
QString opacity_report(FlareApp &app)
{
    QStringList parts;
    for (QWidget *window : following_windows(app))
        parts << u"%1=%2"_s.arg(window->windowTitle()).arg(window->windowOpacity());
    parts << u"alert=%1"_s.arg(x_alert_window()->windowOpacity());
    return parts.join(u", "_s);
}

// Takes the place of the real sound output: keeps the requested sounds in order, repeats included,
// and plays nothing.
class RecordingPlayer final : public SoundPlayer
{
public:
    void play(AlertSound sound) override { played.push_back(sound); }
    std::vector<AlertSound> played;
};

// While it lives, answers the modal dialogs that open: the first one `drive`
// takes (it returns true for the dialog it expected) is driven by it, then
// ended if still up; any other modal window is closed and noted. A missing or
// unheld dialog then fails the test at once instead of leaving it in a modal
// loop until the CTest time-out.
class ModalDriver final
{
public:
    // Has to exist before the dialog opens. The timer needs a running event loop, either the
    // dialog's own or that of a QTRY_ macro, and looks for a modal window every 10 ms.
    explicit ModalDriver(std::function<bool(QDialog &)> drive)
        : m_drive(std::move(drive))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }
    // The timer's lambda holds this object's address, so it may not be copied or moved.
    Q_DISABLE_COPY_MOVE(ModalDriver)

    bool drove() const { return m_drove; }
    // What had to be closed, one line each; empty when all went as expected.
    QString problems() const { return m_problems.join(u'\n'); }

private:
    // Handles the modal window that is active at this tick, if there is one. Once a dialog has
    // been driven, m_drive is not called again and any later modal window counts as a problem.
    void look()
    {
        // A step that spins an event loop must not drive the dialog again.
        if (m_looking)
            return;
        // Resets the flag on every way out of the function, the early return below included.
        const QScopedValueRollback looking(m_looking, true);
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Null for a modal window that is not a QDialog; such a window is noted and closed.
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog && !m_drove && m_drive(*dialog))
            m_drove = true;
        else
            m_problems << u"unexpected modal window: %1 \"%2\""_s.arg(
                QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
        // Steps that closed the dialog leave it hidden, and nothing remains to be done. One still
        // up is ended here, for instance after a failed QVERIFY, which returns from the steps
        // before they reach their closing click.
        if (!modal->isVisible())
            return;
        if (dialog)
            dialog->reject();
        else
            modal->close();
    }

    // Returns true when it recognised and drove the dialog, false to have it noted as unexpected.
    std::function<bool(QDialog &)> m_drive;
    QTimer m_timer;
    bool m_drove = false;
    bool m_looking = false;
    QStringList m_problems;
};

// Finds Apply and Close by their standard role, so the test does not depend on the text of the
// buttons.
QPushButton *dialog_button(SettingsDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}

} // namespace

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around every test and every row
    // of its table. A slot ending in _data fills the table for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void starts_at_default_opacity_and_not_on_top();
    void tray_has_its_menu();
    void opacity_through_preview_apply_and_close_data();
    void opacity_through_preview_apply_and_close();
    void interval_through_apply_and_close_data();
    void interval_through_apply_and_close();
    void settings_dialog_is_held_only_while_it_runs();
    void test_buttons_play_the_monitors_sounds();
    void check_box_and_tray_entry_agree_data();
    void check_box_and_tray_entry_agree();
    void tray_entry_shows_a_window_hidden_in_the_tray();
    void a_click_or_double_click_restores_data();
    void a_click_or_double_click_restores();
    void every_minimise_hides_and_asks_for_a_balloon();
    void without_a_tray_minimising_keeps_the_window();
    void about_opens_at_its_size_and_the_monitors_opacity();
    void quit_removes_the_tray_icon();

private:
    // Runs the Settings dialog through the window's own button; `steps`
    // drive it while it is modal and must end it.
    void run_settings(const std::function<void(SettingsDialog &)> &steps);

    // Replaced in init(), so that no file written by one test is seen by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Hears the monitor's sounds; declared first, so that it outlives the window.
    RecordingPlayer m_player;
    std::unique_ptr<FlareApp> m_app;
    // Filled by the sink set in init(), one entry per balloon asked for; nothing is shown on
    // screen.
    std::vector<TrayBalloon> m_balloons;
};

void TestDesktopIntegration::initTestCase()
{
    // The quit sequence hands a set extraction folder to the cleanup helper,
    // which deletes it: a real one on this machine must be left alone.
    qunsetenv("VANTREL_EXTRACT_DIR");
}

void TestDesktopIntegration::init()
{
    // The folder comes first because the window's data paths lie in it.
    m_dir = std::make_unique<QTemporaryDir>();
    Settings settings;
    const QString nowhere = closed_port_url();
    settings.set_host(Host::SwpcData, nowhere);
    settings.set_host(Host::Maker, nowhere);
    AppContext context{DataPaths::in_folder(m_dir->path()), settings};
    // A plain pointer to the member: the window does not own the player.
    context.sound_player = &m_player;
    m_app = std::make_unique<FlareApp>(std::move(context));
    // The first poll fails against the closed port. Waiting for it here keeps its effects out of
    // the test, and the two lists are cleared after it so that they hold just what the test itself
    // causes.
    QVERIFY(wait_for_poll(*m_app));
    m_player.played.clear();
    m_balloons.clear();
    monitor_tray(m_app)->set_balloon_sink(
        [this](const TrayBalloon &balloon) { m_balloons.push_back(balloon); });
    // The offscreen platform has no tray; these tests are about a desktop with one.
    monitor_tray(m_app)->set_availability([] { return true; });
    // Shown after the tray answer is set, so that a minimise in a test meets the pretended tray.
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
}

void TestDesktopIntegration::cleanup()
{
    // The window goes before the folder its data paths point into.
    m_app.reset();
    m_dir.reset();
}

void TestDesktopIntegration::run_settings(const std::function<void(SettingsDialog &)> &steps)
{
    // Only the dialog the window holds while it runs is driven; a failed step
    // leaves it to the driver to end.
    const ModalDriver driver([this, &steps](QDialog &active) {
        // Comparing with the pointer the window holds proves two things at once: the right dialog
        // is up, and the window knows about it. A mismatch is refused and ends up in problems().
        SettingsDialog *held = dialogs(m_app)->settings();
        if (held != &active)
            return false;
        steps(*held);
        return true;
    });
    QTest::mouseClick(button(m_app, "settings_btn"), Qt::LeftButton);
    // The dialog opens without a loop of its own: the click returns at once.
    QTRY_VERIFY2(driver.drove(), "the Settings dialog did not run, or the window did not hold it while it ran");
    // Waits until the window has let go of the dialog, so the caller's checks see the state after
    // closing.
    QTRY_VERIFY(!dialogs(m_app)->settings());
    QVERIFY2(driver.problems().isEmpty(), qPrintable(driver.problems()));
}

void TestDesktopIntegration::starts_at_default_opacity_and_not_on_top()
{
    // The kept choice is the number itself and is compared without the step tolerance; opacity
    // read back from a window needs same_opacity().
    QCOMPARE(kept_choices(m_app)->opacity(), 0.88);
    QCOMPARE(x_alert_window()->windowOpacity(), 1.0);
    for (QWidget *window : following_windows(*m_app))
        QVERIFY2(same_opacity(window->windowOpacity(), 0.88), qPrintable(opacity_report(*m_app)));
    // The setting shows in three places, the check box, the tray entry and the window flag, and
    // all three must start as off.
    QVERIFY(!part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());
    QVERIFY(!monitor_tray(m_app)->always_on_top_action()->isChecked());
    QVERIFY(!m_app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!dialogs(m_app)->settings());
}

void TestDesktopIntegration::tray_has_its_menu()
{
    QVERIFY(monitor_tray(m_app)->icon());
    QVERIFY(monitor_tray(m_app)->icon()->toolTip().startsWith(u"Vantrel"_s));
    QVERIFY(monitor_tray(m_app)->icon()->isVisible());
    // The sound item learns whether there is an audio output as the menu opens.
    QMenu *menu = monitor_tray(m_app)->icon()->contextMenu();
    // Until the menu first opens, the entry has its plain text; the state of the audio output is
    // added on opening.
    QCOMPARE(monitor_tray(m_app)->sounds_action()->text(), u"Sounds"_s);
    // Emitting the signal runs the handlers of an opening menu without a popup, which would need
    // closing again.
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << (action->isSeparator() ? u"---"_s : action->text());
    // The expected sound entry is worked out from the machine's own audio output, so the test
    // passes with or without one. Separators are written as dashes, which makes their position
    // part of the comparison.
    QCOMPARE(entries, (QStringList{u"Show"_s, u"Radio Map"_s, u"Always on Top"_s,
                                   sounds_item_text(audio_output_available()), u"---"_s, u"Quit"_s}));
    QVERIFY(monitor_tray(m_app)->always_on_top_action()->isCheckable());
    QVERIFY(monitor_tray(m_app)->sounds_action()->isCheckable());
    QVERIFY(monitor_tray(m_app)->sounds_action()->isChecked());
}

void TestDesktopIntegration::opacity_through_preview_apply_and_close_data()
{
    // Steps: a number moves the slider there, "apply" presses Apply; Close
    // always ends the run.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("after_close");

    // Without Apply a preview is undone on closing, back to the default of 0.88.
    QTest::newRow("preview 60, Close") << QStringList{u"60"_s} << 0.88;
    // The value applied last counts: the later preview of 70 is dropped and 0.6 stays.
    QTest::newRow("60, Apply, 70, Close") << QStringList{u"60"_s, u"apply"_s, u"70"_s} << 0.6;
    QTest::newRow("60, Apply, Close") << QStringList{u"60"_s, u"apply"_s} << 0.6;
    // The slider limits 0 to its own minimum, so the value applied is 0.5.
    QTest::newRow("slider floor, Apply") << QStringList{u"0"_s, u"apply"_s} << 0.5;
    QTest::newRow("fully opaque, Apply, 75, Close") << QStringList{u"100"_s, u"apply"_s, u"75"_s} << 1.0;
}

void TestDesktopIntegration::opacity_through_preview_apply_and_close()
{
    QFETCH(QStringList, steps);
    QFETCH(double, after_close);

    // Each number is checked as a live preview, before anything is applied; Close then decides
    // what remains.
    run_settings([&](SettingsDialog &dialog) {
        for (const QString &step : steps) {
            if (step == u"apply"_s) {
                QTest::mouseClick(dialog_button(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
                continue;
            }
            dialog.opacity_slider->setValue(step.toInt());
            // Read back from the slider instead of taken from the step, because the two can
            // differ: step 0 gives a preview of 0.5.
            const double preview = dialog.opacity_slider->value() / 100.0;
            QVERIFY(preview >= 0.5);
            QVERIFY(same_opacity(dialog.windowOpacity(), preview));
            for (QWidget *window : following_windows(*m_app))
                QVERIFY2(same_opacity(window->windowOpacity(), preview), qPrintable(opacity_report(*m_app)));
            // The alert is exempt from the preview as well as from the applied value.
            QCOMPARE(x_alert_window()->windowOpacity(), 1.0);
        }
        QTest::mouseClick(dialog_button(dialog, QDialogButtonBox::Close), Qt::LeftButton);
    });

    QCOMPARE(kept_choices(m_app)->opacity(), after_close);
    QCOMPARE(x_alert_window()->windowOpacity(), 1.0);
    for (QWidget *window : following_windows(*m_app))
        QVERIFY2(same_opacity(window->windowOpacity(), after_close), qPrintable(opacity_report(*m_app)));

    // Reopening shows the value in force.
    run_settings([&](SettingsDialog &dialog) {
        // Rounded, since a product such as 0.6 * 100 may fall just short of the whole number and
        // would be cut down by a plain conversion.
        QCOMPARE(dialog.opacity_slider->value(), qRound(after_close * 100));
        dialog.reject();
    });
}

void TestDesktopIntegration::interval_through_apply_and_close_data()
{
    // "interval" and "label" are what holds after closing; "restarted" tells whether the poll
    // timer must have begun a new period.
    QTest::addColumn<int>("spin");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("restarted");

    // Without Apply nothing changes: the interval stays at 10 s and the label keeps the marker
    // text the test put there.
    QTest::newRow("30 s, Close without Apply") << 30 << false << 10 << u"stale"_s << false;
    // Applying the same interval rewrites the label but lets the running period go on.
    QTest::newRow("unchanged, Apply") << 10 << true << 10 << u"auto updates every 10 seconds"_s << false;
    QTest::newRow("30 s, Apply") << 30 << true << 30 << u"auto updates every 30 seconds"_s << true;
    // Whole minutes are written as minutes, 60 as "1 minute" and 120 as "2 minutes", while 90
    // stays in seconds.
    QTest::newRow("60 s, Apply") << 60 << true << 60 << u"auto updates every 1 minute"_s << true;
    QTest::newRow("90 s, Apply") << 90 << true << 90 << u"auto updates every 90 seconds"_s << true;
    QTest::newRow("120 s, Apply") << 120 << true << 120 << u"auto updates every 2 minutes"_s << true;
}

void TestDesktopIntegration::interval_through_apply_and_close()
{
    QFETCH(int, spin);
    QFETCH(bool, apply);
    QFETCH(int, interval);
    // This local hides the helper function label(), which is why the calls below are written
    // ::label().
    QFETCH(QString, label);
    QFETCH(bool, restarted);

    // A precise timer reports its remaining time to the millisecond; let
    // some of it pass so that a restart shows.
    poll_timer(m_app)->setTimerType(Qt::PreciseTimer);
    poll_timer(m_app)->start();
    ::label(m_app, "autoupdate_label")->setText(u"stale"_s);
    // At least half a second of the 10 s has to pass. At most 9500 ms then remain, clearly apart
    // from a timer that has just started.
    QTRY_VERIFY(poll_timer(m_app)->remainingTime() <= 10000 - 500);

    int remaining_ms = -1;
    run_settings([&](SettingsDialog &dialog) {
        dialog.interval_spin->setValue(spin);
        if (apply)
            QTest::mouseClick(dialog_button(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
        // Read right after Apply and before Close, so that little time is lost between a restart
        // and the reading.
        remaining_ms = poll_timer(m_app)->remainingTime();
        QTest::mouseClick(dialog_button(dialog, QDialogButtonBox::Close), Qt::LeftButton);
    });

    // The choice is kept in seconds and the timer runs in milliseconds: 90 becomes 90000.
    QCOMPARE(kept_choices(m_app)->update_interval_sec(), interval);
    QCOMPARE(poll_timer(m_app)->interval(), interval * 1000);
    QVERIFY(poll_timer(m_app)->isActive());
    QCOMPARE(::label(m_app, "autoupdate_label")->text(), label);
    // A restart leaves nearly the full period: after applying 30 s, more than 29600 ms. Without
    // one, no more than 9600 ms may remain, since the old period was already down to 9500 ms
    // before the dialog opened.
    if (restarted)
        QVERIFY2(remaining_ms > interval * 1000 - 400, qPrintable(QString::number(remaining_ms)));
    else
        QVERIFY2(remaining_ms <= 10000 - 400, qPrintable(QString::number(remaining_ms)));
}

void TestDesktopIntegration::settings_dialog_is_held_only_while_it_runs()
{
    bool held = false;
    run_settings([&](SettingsDialog &dialog) {
        // Recorded while the dialog is up and checked after it has closed, when this state can no
        // longer be read.
        held = dialogs(m_app)->settings() == &dialog && dialog.isModal() && dialog.isVisible();
        // Escape rejects a QDialog, so this covers leaving by keyboard, without the Close button.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QVERIFY(held);
    QVERIFY(!dialogs(m_app)->settings());
    // Deleted once it closed.
    QTRY_VERIFY(m_app->findChildren<SettingsDialog *>().isEmpty());
}

void TestDesktopIntegration::test_buttons_play_the_monitors_sounds()
{
    // Taken before the dialog opens; the test sounds must leave both as they are.
    const QString class_before = label(m_app, "class_label")->text();
    const TrayMark mark_before = monitor_tray(m_app)->mark();
    run_settings([&](SettingsDialog &dialog) {
        QTest::mouseClick(dialog.test_x50_btn, Qt::LeftButton);
        QTest::mouseClick(dialog.test_c_btn, Qt::LeftButton);
        dialog.reject();
    });

    // Compares order and number too: one sound per click and none besides. The sounds of the first
    // poll were cleared in init().
    QCOMPARE(m_player.played, (std::vector<AlertSound>{AlertSound::x50, AlertSound::c}));
    // The log file must not even be created, as a test sound is no flare.
    QVERIFY(!QFile::exists(DataPaths::in_folder(m_dir->path()).flare_log_path));
    // No class was taken for a flare's: the monitor and the tray show what they did.
    QCOMPARE(label(m_app, "class_label")->text(), class_before);
    QCOMPARE(monitor_tray(m_app)->mark(), mark_before);
}

void TestDesktopIntegration::check_box_and_tray_entry_agree_data()
{
    QTest::addColumn<bool>("from_tray");
    QTest::newRow("check box first") << false;
    QTest::newRow("tray entry first") << true;
}

void TestDesktopIntegration::check_box_and_tray_entry_agree()
{
    QFETCH(bool, from_tray);
    // Both rows run the same checks; they differ in the control that is worked, and the other one
    // has to follow.
    const auto toggle = [&] {
        if (from_tray)
            monitor_tray(m_app)->always_on_top_action()->trigger();
        else
            part<QCheckBox>(m_app, "always_on_top_cb")->click();
    };

    // The setting starts off, so the first toggle switches it on and the second one off again.
    for (const bool on : {true, false}) {
        toggle();
        QCOMPARE(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked(), on);
        QCOMPARE(monitor_tray(m_app)->always_on_top_action()->isChecked(), on);
        QCOMPARE(m_app->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        // Qt hides a window when its flags change, so it has to be shown again after each toggle.
        QVERIFY(m_app->isVisible());
    }
}

void TestDesktopIntegration::tray_entry_shows_a_window_hidden_in_the_tray()
{
    m_app->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!m_app->isVisible());

    // Changing the flag brings the hidden window back as a visible but still minimised one.
    // Restoring it is left to show_from_tray() below, which must keep the flag.
    monitor_tray(m_app)->always_on_top_action()->trigger();
    QCoreApplication::processEvents(); // no deferred hide follows
    QVERIFY(m_app->isVisible());
    QVERIFY(m_app->windowState().testFlag(Qt::WindowMinimized));
    QVERIFY(m_app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());

    m_app->show_from_tray();
    QVERIFY(m_app->isVisible());
    QVERIFY(!m_app->windowState().testFlag(Qt::WindowMinimized));
    QVERIFY(m_app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());
    QVERIFY(monitor_tray(m_app)->always_on_top_action()->isChecked());
}

void TestDesktopIntegration::a_click_or_double_click_restores_data()
{
    // The reason travels as an int and is cast back to the enum where the signal is emitted.
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("restored");
    // A single click restores too now, as tray icons usually do.
    QTest::newRow("single click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
}

void TestDesktopIntegration::a_click_or_double_click_restores()
{
    QFETCH(int, reason);
    QFETCH(bool, restored);
    m_app->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!m_app->isVisible());

    // Stands in for the click, which the offscreen platform cannot deliver. The checks follow
    // without a turn of the event loop, so the window must be restored within the signal itself.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::ActivationReason(reason));

    QCOMPARE(m_app->isVisible(), restored);
    // A click that does not restore leaves the window both hidden and minimised.
    QCOMPARE(m_app->windowState().testFlag(Qt::WindowMinimized), !restored);
}

void TestDesktopIntegration::every_minimise_hides_and_asks_for_a_balloon()
{
    // The second round shows that the balloon is not limited to the first minimise.
    for (int round = 1; round <= 2; ++round) {
        m_app->setWindowState(Qt::WindowMinimized);
        // The hide comes from the event loop, after the state change.
        QVERIFY(m_app->isVisible());
        QTRY_VERIFY(!m_app->isVisible());
        // The count equals the round, so each minimise asks for exactly one balloon.
        QCOMPARE(int(m_balloons.size()), round);
        QCOMPARE(m_balloons.back().title, u"Vantrel"_s);
        QCOMPARE(m_balloons.back().text, u"Minimized to tray.\nDouble-click the icon to restore."_s);
        QCOMPARE(m_balloons.back().icon, QSystemTrayIcon::Information);
        QCOMPARE(m_balloons.back().msecs, 2500);
        m_app->show_from_tray();
        QVERIFY(m_app->isVisible());
    }
}

void TestDesktopIntegration::without_a_tray_minimising_keeps_the_window()
{
    bool tray = false;
    // The lambda reads the variable by reference, so setting it further down changes the answer
    // without a new call.
    monitor_tray(m_app)->set_availability([&tray] { return tray; });
    m_app->setWindowState(Qt::WindowMinimized);
    // A deferred hide would be posted by now: a zero timer posted after it runs after it.
    bool ran = false;
    QTimer::singleShot(0, monitor_tray(m_app), [&ran] { ran = true; });
    QTRY_VERIFY(ran);
    QVERIFY(m_app->isVisible());
    QVERIFY(m_app->windowState().testFlag(Qt::WindowMinimized));
    QVERIFY(m_balloons.empty());

    // Asked at every minimise: a tray that appeared later is used.
    m_app->setWindowState(Qt::WindowNoState);
    tray = true;
    m_app->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!m_app->isVisible());
    // One balloon in total: the minimise without a tray added none.
    QCOMPARE(int(m_balloons.size()), 1);
}

void TestDesktopIntegration::about_opens_at_its_size_and_the_monitors_opacity()
{
    // Differs from the default of 0.88, so a dialog that ignored the monitor's opacity would fail.
    m_app->apply_opacity(0.7);
    QSize size;
    double opacity = 0;
    bool modal = false;
    // Copies what is to be checked while the dialog is up, because it is deleted after closing.
    // Any other dialog is refused and noted.
    const ModalDriver driver([&](QDialog &active) {
        auto *dialog = qobject_cast<AboutDialog *>(&active);
        if (!dialog)
            return false;
        size = dialog->size();
        opacity = dialog->windowOpacity();
        modal = dialog->isModal();
        dialog->reject();
        return true;
    });
    QTest::mouseClick(button(m_app, "about_btn"), Qt::LeftButton);

    QTRY_VERIFY2(driver.drove(), "no About dialog ran");
    QVERIFY2(driver.problems().isEmpty(), qPrintable(driver.problems()));
    QCOMPARE(size, QSize(650, 720));
    QVERIFY(modal);
    QVERIFY(same_opacity(opacity, 0.7));
    // The window must not keep closed dialogs as children; the deletion may take a turn of the
    // event loop.
    QTRY_VERIFY(m_app->findChildren<AboutDialog *>().isEmpty());
}

void TestDesktopIntegration::quit_removes_the_tray_icon()
{
    // A QPointer turns null when its object is deleted, which lets the test follow the icon after
    // the window has let go of it.
    QPointer<QSystemTrayIcon> tray = monitor_tray(m_app)->icon();
    m_app->quit_app();
    QVERIFY(!monitor_tray(m_app)->icon());
    // The icon leaves the tray at once, while the object may live until the event loop deletes it.
    QVERIFY(!tray->isVisible());
    QTRY_VERIFY(!tray);
}

// Creates the QApplication that widgets need before the first test runs.
QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
