// The monitor window as a desktop program: dialogs modal to their own window
// only, so the alert, the tray and the other windows keep working; settings
// kept between runs; the keyboard; the tray icon's click and class mark.

#include "app/flareapp.h"
#include "core/settings/usersettings.h"
#include "tests/support/feedanswer.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/historyparts.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/tray/trayicons.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {


// Clicks the monitor's real button, so the button's wiring is tested along with the dialog. The
// dialog is read back straight after the click, which works only while opening does not block in a
// nested event loop. A name other than "Settings" opens About.
QDialog *open_dialog(FlareApp &app, const QString &which)
{
    if (which == u"Settings"_s) {
        QTest::mouseClick(button(app, "settings_btn"), Qt::LeftButton);
        return dialogs(app)->settings();
    }
    QTest::mouseClick(button(app, "about_btn"), Qt::LeftButton);
    return dialogs(app)->about();
}

// Finds the window without opening it; callers press its toggle button for that. The null for
// other names matters: ctrl_q_quits_from_any_window relies on it to keep the monitor itself as the
// target.
QWidget *secondary_window(const QString &which)
{
    if (which == u"graph"_s)
        return graph_window();
    if (which == u"history"_s)
        return history_window();
    if (which == u"regions"_s)
        return regions_window();
    return nullptr;
}

// Unlike secondary_window, an unknown name is not reported here: it falls through to the regions
// button. Callers pass only graph, history or regions.
QPushButton *toggle_button(FlareApp &app, const QString &which)
{
    if (which == u"graph"_s)
        return button(app, "toggle_graph_btn");
    if (which == u"history"_s)
        return button(app, "toggle_history_btn");
    return button(app, "toggle_regions_btn");
}

} // namespace

// One HTTP server serves the whole run, while each test row gets its own data folder and its own
// FlareApp. The feed answer is shared with the server's handler, so a test steers the next poll by
// changing m_feed and then polling.
class TestFlareAppDesktop final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dialogs_leave_the_alert_and_the_tray_working_data();
    void dialogs_leave_the_alert_and_the_tray_working();
    void showing_the_monitor_brings_its_dialog_back_data();
    void showing_the_monitor_brings_its_dialog_back();
    void minimising_a_dialog_takes_its_window_to_the_tray();
    void a_second_open_brings_back_the_same_dialog();
    void enter_in_settings_applies_as_apply_does_data();
    void enter_in_settings_applies_as_apply_does();

    void ctrl_q_quits_from_any_window_data();
    void ctrl_q_quits_from_any_window();
    void escape_hides_the_secondary_windows_data();
    void escape_hides_the_secondary_windows();
    void alt_mnemonics_press_the_monitors_buttons_data();
    void alt_mnemonics_press_the_monitors_buttons();

    void a_tray_click_shows_and_hides_the_monitor();
    void tray_icon_carries_the_class_mark_data();
    void tray_icon_carries_the_class_mark();

    void starts_from_the_kept_settings();
    void keeps_what_the_user_changes();

private:
    // Returns a window that has polled once but is not shown. Without an argument it runs with no
    // kept settings; a test that wants to inspect them passes its own shared pointer and holds on
    // to a copy.
    std::unique_ptr<FlareApp> make_window(std::shared_ptr<UserSettings> kept = {});
    // Valid only between init and cleanup, because m_data is null outside a test row. The path
    // changes with each row, but stays the same within one, so a second run in the same test finds
    // what the first one wrote.
    QString settings_path() const { return m_data->filePath(u"settings.conf"_s); }

    QTemporaryDir m_home;
    LoopbackServer m_server;
    // Base address of a server that has already been stopped, for requests that should fail
    // quickly.
    QString m_closed_url;
    FeedAnswer m_feed;
    std::unique_ptr<QTemporaryDir> m_data;
    // Declared last so that it is destroyed first, before the data folder, the feed answer and the
    // server it uses.
    std::unique_ptr<FlareApp> m_app;
};

void TestFlareAppDesktop::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before any FlareApp exists, so whatever is looked up through HOME during the run lands
    // in the temporary folder and not in the real user's files.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    // Otherwise Qt may ask the application to quit when a test closes the last visible window,
    // while later rows still need the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Starting and stopping a server yields a well-formed local address with nobody listening on
    // it, so a connection is refused instead of waiting for a timeout.
    LoopbackServer closed;
    QVERIFY(closed.start());
    m_closed_url = closed.base_url();
    closed.stop();
    // The handler asks m_feed on each request, so a test can turn an outage into a reading without
    // touching the server. It is registered before the server starts.
    m_server.http().Get(FLUX_FEED_PATH, [this](const httplib::Request &, httplib::Response &res) {
        m_feed.answer(res);
    });
    QVERIFY(m_server.start());
}

void TestFlareAppDesktop::init()
{
    // A new folder for each row keeps settings saved by one row from becoming the starting state
    // of the next.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    // An outage is the starting point: the first poll inside make_window brings no reading, so a
    // row begins without a flare class unless it sets another answer.
    m_feed.set(503, {});
}

void TestFlareAppDesktop::cleanup()
{
    // The window goes first, while the folder it was given still exists. cleanup also runs after a
    // failed check has returned early from a test, so nothing here depends on the test reaching
    // its end.
    m_app.reset();
    m_data.reset();
}

std::unique_ptr<FlareApp> TestFlareAppDesktop::make_window(std::shared_ptr<UserSettings> kept)
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server.base_url());
    // The About box finds its animation or fails at once.
    settings.set_host(Host::Maker, m_closed_url);
    // The move empties only this function's parameter. A caller that kept its own shared pointer
    // still sees the same UserSettings object the window writes to.
    auto app = std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(m_data->path()), settings, std::move(kept)});
    // Lets the poll begun at start-up finish first, so it cannot be mixed up with one a test asks
    // for later.
    wait_for_poll(*app);
    // Balloons are swallowed, so the run puts no notifications on the desktop.
    monitor_tray(app)->set_balloon_sink([](const TrayBalloon &) {});
    // The tray counts as present whatever the platform offers. Minimising sends the monitor to the
    // tray only under this answer; the test that needs the other case sets it to false itself.
    monitor_tray(app)->set_availability([] { return true; });
    return app;
}

void TestFlareAppDesktop::dialogs_leave_the_alert_and_the_tray_working_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Settings") << u"Settings"_s;
    QTest::newRow("About") << u"About"_s;
}

void TestFlareAppDesktop::dialogs_leave_the_alert_and_the_tray_working()
{
    QFETCH(QString, dialog);
    m_app = make_window();
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));

    // QPointer becomes null when the dialog is destroyed, which lets the end of the test tell a
    // deleted dialog from a merely hidden one.
    QPointer<QDialog> open = open_dialog(*m_app, dialog);
    QVERIFY(open);
    QVERIFY(open->isVisible());
    // Window modality blocks the parent and its ancestors only. An application-modal dialog would
    // also block the alert and the graph used below.
    QCOMPARE(open->windowModality(), Qt::WindowModal);
    QCOMPARE(open->parentWidget(), m_app.get());

    // An X-class flare meanwhile: its alert window takes the click on Dismiss.
    XClassAlertWindow *alert = x_alert_window();
    // The class and the flux agree: X starts at 1e-04, and 2.3e-04 divided by that gives 2.3.
    alert->show_alert(FlareClass::parse(u"X2.3"), 2.3e-04, FlarePhase::peak, u"2026-08-12T08:55:00Z"_s);
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QTest::mouseClick(alert->dismiss_btn, Qt::LeftButton);
    QTRY_VERIFY(!alert->isVisible());

    // A secondary window takes its keys too: Esc hides the graph.
    button(m_app, "toggle_graph_btn")->click();
    // Qt matches window shortcuts only in the active window, so activation is awaited before the
    // key is sent.
    graph_window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph_window()));
    QTest::keyClick(graph_window(), Qt::Key_Escape);
    QVERIFY(!graph_window()->isVisible());
    QVERIFY(open->isVisible());

    // The tray: a click hides the monitor and brings it back, and the menu's
    // "Always on Top" still reaches the window.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!m_app->isVisible());
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(m_app->isVisible());
    monitor_tray(m_app)->always_on_top_action()->trigger();
    QVERIFY(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());
    QVERIFY(open->isVisible());

    open->reject();
    // Polled because the deletion may wait for the event loop. Afterwards neither accessor may
    // still hand out the old dialog.
    QTRY_VERIFY(!open);
    QVERIFY(!dialogs(m_app)->settings() && !dialogs(m_app)->about());
}

void TestFlareAppDesktop::showing_the_monitor_brings_its_dialog_back_data()
{
    // The rows cross both dialogs with both ways a dialog can be out of sight, since undoing a
    // minimise and undoing a hide are different steps.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("Settings minimised") << u"Settings"_s << true;
    QTest::newRow("Settings hidden") << u"Settings"_s << false;
    QTest::newRow("About minimised") << u"About"_s << true;
    QTest::newRow("About hidden") << u"About"_s << false;
}

void TestFlareAppDesktop::showing_the_monitor_brings_its_dialog_back()
{
    QFETCH(QString, dialog);
    QFETCH(bool, minimise);
    m_app = make_window();
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    QPointer<QDialog> open = open_dialog(*m_app, dialog);
    QVERIFY(open);

    // As a window manager does when the dialog is minimised with its window.
    if (minimise)
        open->showMinimized();
    else
        open->hide();
    // With the tray reported as present, minimising ends in a hidden window. The change is polled
    // for, as it need not happen within this call.
    m_app->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!m_app->isVisible());

    // The tray's "Show" brings the window back, and its dialog with it.
    monitor_tray(m_app)->icon()->contextMenu()->actions().constFirst()->trigger();
    QVERIFY(m_app->isVisible());
    // The pointer still being set shows that the same dialog came back, not a new one, so anything
    // typed into it would not have been lost.
    QVERIFY(open);
    QVERIFY(open->isVisible());
    // A dialog that is visible but still minimised would keep blocking the monitor with nothing on
    // screen to answer.
    QVERIFY(!open->isMinimized());
    QCOMPARE(open->windowModality(), Qt::WindowModal);
    open->reject();
    QTRY_VERIFY(!open);
}

void TestFlareAppDesktop::minimising_a_dialog_takes_its_window_to_the_tray()
{
    m_app = make_window();
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    QPointer<QDialog> open = open_dialog(*m_app, u"Settings"_s);
    QVERIFY(open);

    // Not a blocked window left on screen with its dialog out of reach: the
    // window goes to the tray too.
    open->showMinimized();
    QTRY_VERIFY(!m_app->isVisible());
    // A click on the tray icon brings both back.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    // The monitor must be back as soon as the click is handled; the dialog is given time to
    // follow, because its window state may settle later.
    QVERIFY(m_app->isVisible());
    QTRY_VERIFY(open->isVisible() && !open->isMinimized());

    // Without a tray the window minimises as any does; restoring it brings
    // the dialog back.
    monitor_tray(m_app)->set_availability([] { return false; });
    open->showMinimized();
    QTRY_VERIFY(m_app->isMinimized());
    // Qt counts a minimised window as visible, so the two checks together tell minimising from
    // hiding. A window hidden without a tray would leave the user no way to bring it back.
    QVERIFY(m_app->isVisible());
    m_app->showNormal();
    QTRY_VERIFY(!open->isMinimized());
    QVERIFY(open->isVisible());
    open->reject();
}

void TestFlareAppDesktop::a_second_open_brings_back_the_same_dialog()
{
    m_app = make_window();
    m_app->show();
    QPointer<QDialog> first = open_dialog(*m_app, u"Settings"_s);
    QVERIFY(first);
    // Hidden, not closed: the dialog still exists, so opening Settings again has to reuse it.
    first->hide();
    m_app->open_settings();
    QCOMPARE(dialogs(m_app)->settings(), first.data());
    QVERIFY(first->isVisible());
    // The accessor alone could miss a duplicate; counting the children also finds a second dialog
    // that was created and left behind.
    QCOMPARE(m_app->findChildren<SettingsDialog *>().size(), 1);
    first->reject();
    QTRY_VERIFY(!first);
    QVERIFY(!dialogs(m_app)->settings());
}

void TestFlareAppDesktop::enter_in_settings_applies_as_apply_does_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a locator: applied, kept, closed") << u"JO62"_s << true;
    // The field letters of a Maidenhead locator run from A to R. JO62 fits, while the two Zs put
    // ZZ99 outside the grid.
    QTest::newRow("no station: refused with the reason, open") << u"ZZ99"_s << false;
}

void TestFlareAppDesktop::enter_in_settings_applies_as_apply_does()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // The test and the window share this object, so a stored station can be read at once without
    // going through the file.
    const auto kept = std::make_shared<UserSettings>(settings_path());
    m_app = make_window(kept);
    m_app->show();
    QPointer<SettingsDialog> dialog = qobject_cast<SettingsDialog *>(open_dialog(*m_app, u"Settings"_s));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Taken once the dialog is exposed, when its layout has settled, so a later difference can
    // only come from the station hint.
    const QSize opened = dialog->size();

    dialog->station_edit->setFocus();
    QTest::keyClicks(dialog->station_edit, typed);
    QTest::keyClick(dialog->station_edit, Qt::Key_Return);
    // Neither a refusal's reason nor its going moves the buttons.
    QCOMPARE(dialog->size(), opened);
    if (!accepted) {
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->station_hint_lbl->isVisible());
        QVERIFY(dialog->station_hint_lbl->text().startsWith(u"Not a station: "_s));
        // A refused text must not reach the settings: the station is still empty, as in a new
        // folder.
        QCOMPARE(kept->text_value(UserSetting::Station), QString());
        dialog->station_edit->setText(u"JO62"_s);
        // The corrected text goes through the Apply button this time. It must clear the reason and
        // store the station, just as Return does in the accepted row.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->click();
        QVERIFY(!dialog->station_hint_lbl->isVisible());
        QCOMPARE(kept->text_value(UserSetting::Station), u"JO62"_s);
        QCOMPARE(dialog->size(), opened);
        dialog->reject();
        return;
    }
    // Acceptance closes and deletes the dialog, but not before the event loop runs again, so its
    // size could still be read above.
    QTRY_VERIFY(!dialog);
    QCOMPARE(kept->text_value(UserSetting::Station), typed);
    // The next poll's radio line has the station's line.
    m_feed.set(200, two_sample_feed("1.2e-04"));
    // The stored station has to reach the monitor without a restart. For JO62 the label must gain
    // a line beginning "At JO62: ".
    QVERIFY(poll_now(*m_app));
    QVERIFY2(label(m_app, "radio_label")->text().contains(u"\nAt "_s + typed + u": "_s),
             qPrintable(label(m_app, "radio_label")->text()));
}

void TestFlareAppDesktop::ctrl_q_quits_from_any_window_data()
{
    QTest::addColumn<QString>("window");
    // The names double as lookup keys, so their case matters: the capitalised ones go to
    // open_dialog, the lower-case ones to secondary_window or the alert branch.
    for (const char *window : {"monitor", "graph", "history", "regions", "alert", "Settings", "About"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestFlareAppDesktop::ctrl_q_quits_from_any_window()
{
    QFETCH(QString, window);
    m_app = make_window();
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    QWidget *target = m_app.get();
    if (window == u"Settings"_s || window == u"About"_s) {
        target = open_dialog(*m_app, window);
    } else if (window == u"alert"_s) {
        x_alert_window()->show_alert(FlareClass::parse(u"X1.0"), 1e-04, std::nullopt, u"2026-08-12T08:55:00Z"_s);
        target = x_alert_window();
    } else if (QWidget *secondary = secondary_window(window)) {
        toggle_button(*m_app, window)->click();
        target = secondary;
    }
    // Guards the key press below: a window that never opened would otherwise make the quit check
    // meaningless.
    QVERIFY(target && target->isVisible());

    // Quitting does not destroy the FlareApp, which m_app still owns, so its timer and tray can be
    // inspected afterwards.
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    // The quit sequence ran: timer stopped, tray icon gone.
    QVERIFY(!poll_timer(m_app)->isActive());
    QVERIFY(!monitor_tray(m_app)->icon());
}

void TestFlareAppDesktop::escape_hides_the_secondary_windows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    // The expected text is the one offering to show the window again, which proves that Esc
    // updated the button as well as hiding the window. The ampersand marks the Alt mnemonic.
    QTest::newRow("graph") << u"graph"_s << u"Show Flux &Graph"_s;
    QTest::newRow("history") << u"history"_s << u"Show &History"_s;
    QTest::newRow("regions") << u"regions"_s << u"Show &Regions"_s;
}

void TestFlareAppDesktop::escape_hides_the_secondary_windows()
{
    QFETCH(QString, window);
    // This local hides the button() helper inside the function, so the button is reached through
    // toggle_button.
    QFETCH(QString, button);
    m_app = make_window();
    m_app->show();
    QWidget *secondary = secondary_window(window);
    toggle_button(*m_app, window)->click();
    secondary->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(secondary));

    QTest::keyClick(secondary, Qt::Key_Escape);
    QVERIFY(!secondary->isVisible());
    QCOMPARE(toggle_button(*m_app, window)->text(), button);
    // The monitor runs on.
    QVERIFY(poll_timer(m_app)->isActive());
}

void TestFlareAppDesktop::alt_mnemonics_press_the_monitors_buttons_data()
{
    // The key travels as a plain int and is turned back into a Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Alt+G") << int(Qt::Key_G) << u"graph"_s;
    QTest::newRow("Alt+H") << int(Qt::Key_H) << u"history"_s;
    QTest::newRow("Alt+R") << int(Qt::Key_R) << u"regions"_s;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << u"Settings"_s;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << u"About"_s;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << u"on top"_s;
}

void TestFlareAppDesktop::alt_mnemonics_press_the_monitors_buttons()
{
    QFETCH(int, key);
    QFETCH(QString, shown);
    m_app = make_window();
    m_app->show();
    m_app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_app.get()));

    // Sent to the window, not to the button, so Qt itself has to find the button by its mnemonic.
    // That works only in the active window, hence the wait above.
    QTest::keyClick(m_app.get(), Qt::Key(key), Qt::AltModifier);
    if (shown == u"Settings"_s) {
        QTRY_VERIFY(dialogs(m_app)->settings());
        dialogs(m_app)->settings()->reject();
    } else if (shown == u"About"_s) {
        QTRY_VERIFY(dialogs(m_app)->about());
        dialogs(m_app)->about()->reject();
    } else if (shown == u"on top"_s) {
        // A mnemonic clicks the way animateClick does: a moment later.
        QTRY_VERIFY(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());
    } else {
        QTRY_VERIFY(secondary_window(shown)->isVisible());
    }
}

void TestFlareAppDesktop::a_tray_click_shows_and_hides_the_monitor()
{
    m_app = make_window();
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    // Emitting the icon's signal stands in for a real click, so the test needs no system tray.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!m_app->isVisible());
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(m_app->isVisible());
    // A minimised window counts as out of sight: the click restores it.
    m_app->showMinimized();
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(m_app->isVisible() && !m_app->isMinimized());
    // The double-click some trays send after the first click leaves it shown.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::Trigger);
    // The Trigger just before has hidden the window, so the double-click has to show it again.
    // Ignoring the double-click would leave the monitor hidden.
    emit monitor_tray(m_app)->icon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(m_app->isVisible());
}

void TestFlareAppDesktop::tray_icon_carries_the_class_mark_data()
{
    QTest::addColumn<QByteArray>("flux");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("colour");
    // The rows sit close to the class limits: 9.9e-07 is just below C, 1e-06 is exactly C1.0, and
    // 1.2e-03 is twelve times the X limit of 1e-04, as X has no upper end.
    QTest::newRow("B9.9: none") << QByteArray("9.9e-07") << int(TrayMark::None) << QString();
    QTest::newRow("C1.0") << QByteArray("1e-06") << int(TrayMark::C) << u"#ffeb3b"_s;
    QTest::newRow("M5.2") << QByteArray("5.2e-05") << int(TrayMark::M) << u"#ff9800"_s;
    QTest::newRow("X12.0") << QByteArray("1.2e-03") << int(TrayMark::X) << u"#ff3131"_s;
}

void TestFlareAppDesktop::tray_icon_carries_the_class_mark()
{
    QFETCH(QByteArray, flux);
    QFETCH(int, mark);
    QFETCH(QString, colour);
    m_app = make_window();
    QCOMPARE(monitor_tray(m_app)->mark(), TrayMark::None); // no reading yet

    m_feed.set(200, two_sample_feed(flux.constData()));
    QVERIFY(poll_now(*m_app));
    QCOMPARE(int(monitor_tray(m_app)->mark()), mark);
    const QImage icon = monitor_tray(m_app)->icon()->icon().pixmap(TrayIcons::ICON_SIZE).toImage();
    const QColor at_mark = icon.pixelColor(TrayIcons::mark_centre().toPoint());
    // With a mark, the pixel at its centre must have the class colour. Without one, equal cache
    // keys show that the tray uses the window's own icon, which is stricter than sampling a pixel.
    if (!colour.isEmpty())
        QCOMPARE(at_mark.name(), colour);
    else
        QCOMPARE(monitor_tray(m_app)->icon()->icon().cacheKey(), m_app->windowIcon().cacheKey());

    // An outage keeps the mark of the last reading.
    m_feed.set(503, {});
    QVERIFY(poll_now(*m_app));
    QCOMPARE(int(monitor_tray(m_app)->mark()), mark);
}

void TestFlareAppDesktop::starts_from_the_kept_settings()
{
    {
        // The inner scope matters: QSettings writes its pending values when it is destroyed, so
        // the file is complete before UserSettings reads it.
        QSettings file(settings_path(), QSettings::IniFormat);
        file.setValue(u"monitor/poll_interval_sec"_s, u"30"_s);
        file.setValue(u"monitor/opacity"_s, u"0.60"_s);
        file.setValue(u"monitor/always_on_top"_s, u"true"_s);
        file.setValue(u"graph/scale"_s, u"log"_s);
        file.setValue(u"graph/span_hours"_s, u"24"_s);
        file.setValue(u"graph/short_channel"_s, u"true"_s);
        file.setValue(u"graph/swpc_flares"_s, u"false"_s);
        file.setValue(u"alerts/notify_from"_s, u"X"_s);
    }
    m_app = make_window(std::make_shared<UserSettings>(settings_path()));

    QCOMPARE(kept_choices(m_app)->update_interval_sec(), 30);
    // The setting is in seconds and the timer in milliseconds: 30 becomes 30000.
    QCOMPARE(poll_timer(m_app)->interval(), 30000);
    QCOMPARE(label(m_app, "autoupdate_label")->text(), u"auto updates every 30 seconds"_s);
    QCOMPARE(kept_choices(m_app)->opacity(), 0.6);
    // Window opacity can come back rounded; a step of 1/255 is about 0.004, within the 0.01
    // allowed. The alert window stays fully opaque whatever the setting.
    QVERIFY(qAbs(graph_window()->windowOpacity() - 0.6) < 0.01);
    QCOMPARE(x_alert_window()->windowOpacity(), 1.0);
    // The checkbox, the tray action and the window flag show the same choice, so a restored value
    // has to reach all three.
    QVERIFY(part<QCheckBox>(m_app, "always_on_top_cb")->isChecked());
    QVERIFY(monitor_tray(m_app)->always_on_top_action()->isChecked());
    QVERIFY(m_app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Restoring the flag does not show the window before its first poll.
    QVERIFY(!m_app->isVisible());
    QCOMPARE(graph_window()->scale(), GraphScale::Logarithmic);
    QCOMPARE(graph_window()->span_hours(), 24);
    QVERIFY(graph_window()->short_band_shown());
    QVERIFY(!graph_window()->show_flares());
    // Settings start from the kept values too.
    m_app->open_settings();
    QCOMPARE(dialogs(m_app)->settings()->notification_threshold(), NotifyFrom::x);
    QCOMPARE(dialogs(m_app)->settings()->interval_spin->value(), 30);
    // The slider counts in percent, so the kept 0.60 appears as 60.
    QCOMPARE(dialogs(m_app)->settings()->opacity_slider->value(), 60);
    dialogs(m_app)->settings()->reject();
}

void TestFlareAppDesktop::keeps_what_the_user_changes()
{
    const auto kept = std::make_shared<UserSettings>(settings_path());
    m_app = make_window(kept);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    m_app->resize(530, 310);
    // Opened so that the graph has a place to save. The regions window stays closed all through
    // this test, for the opposite check near the end.
    button(m_app, "toggle_graph_btn")->click();
    m_app->apply_settings(0.7, 45);
    part<QCheckBox>(m_app, "always_on_top_cb")->click();
    graph_window()->context_menu()->actions().constFirst()->trigger(); // logarithmic
    QTRY_COMPARE(kept->choice(UserSetting::GraphScale), u"log"_s);
    // Found by text, as the menu holds other actions too. Each trigger flips its setting: the
    // short channel from off to on, the SWPC flares from on to off.
    for (QAction *action : graph_window()->context_menu()->actions()) {
        if (action->text() == u"Show 0.05-0.4 nm"_s || action->text() == u"Show SWPC flares"_s)
            action->trigger();
    }
    QTRY_VERIFY(kept->flag(UserSetting::GraphShortChannel));
    QTRY_VERIFY(!kept->flag(UserSetting::GraphSwpcFlares));
    m_app->set_notification_threshold(NotifyFrom::c);
    // History's event filter, as the user chooses it.
    button(m_app, "toggle_history_btn")->click();
    history_events_combo(*history_window())->setFocus();
    // A key press counts as the user's choice. Setting the index in code would not emit the combo
    // box's activated signal.
    QTest::keyClick(history_events_combo(*history_window()), Qt::Key_Down);
    QCOMPARE(kept->choice(UserSetting::HistoryEvents), u"flare_events"_s);
    // A rise is tracked, and is not kept.
    m_feed.set(200, two_sample_feed("1.2e-04"));
    QVERIFY(poll_now(*m_app));
    // Measured just before quitting instead of assuming 530 by 310, since the layout may have
    // changed the size since the resize.
    const QSize monitor_size = m_app->size();
    m_app->quit_app();
    // The first run is over completely before the file is read, so anything saved on quitting or
    // on destruction is included.
    m_app.reset();

    // A separate object that loads from disk. Reading the shared one would only prove that the
    // values were still in memory.
    const UserSettings next(settings_path());
    QVERIFY(next.problems().isEmpty());
    QCOMPARE(next.whole(UserSetting::PollInterval), 45);
    QCOMPARE(next.decimal(UserSetting::Opacity), 0.7);
    QVERIFY(next.flag(UserSetting::AlwaysOnTop));
    QCOMPARE(next.choice(UserSetting::GraphScale), u"log"_s);
    QVERIFY(next.flag(UserSetting::GraphShortChannel));
    QVERIFY(!next.flag(UserSetting::GraphSwpcFlares));
    QCOMPARE(next.choice(UserSetting::NotifyFromClass), u"C"_s);
    QVERIFY(!next.geometry(UserSetting::MonitorGeometry).isEmpty());
    QVERIFY(!next.geometry(UserSetting::GraphGeometry).isEmpty());
    // Never shown in this run: no place of the user's to keep.
    QVERIFY(next.geometry(UserSetting::RegionsGeometry).isEmpty());

    // Only the table's keys: no class, phase or peak of the run.
    QSettings file(settings_path(), QSettings::IniFormat);
    QStringList table;
    for (const UserSettingSpec &spec : USER_SETTINGS)
        table << QLatin1StringView(spec.key);
    // Checks one direction only: a key in the file must be in the table, but a table key may be
    // absent, like the place of a window that was never shown.
    for (const QString &key : file.allKeys())
        QVERIFY2(table.contains(key), qPrintable(key));

    // The next run opens its window where this one was, and starts quiet.
    m_feed.set(503, {});
    m_app = make_window(std::make_shared<UserSettings>(settings_path()));
    QCOMPARE(m_app->size(), monitor_size);
    QCOMPARE(history_window()->events_filter(), HistoryEvents::FlareEvents);
    // No class of the last run: its outage shows no mark.
    QCOMPARE(monitor_tray(m_app)->mark(), TrayMark::None);
    // No phase of the last run: a flat M5 flux is quiet, not the end of a rise.
    m_feed.set(200, two_sample_feed("5e-05"));
    // 5e-05 is five times the M limit of 1e-05, so this is an M5.0 reading, high enough to look
    // like a decay if the earlier X-class reading were remembered.
    QVERIFY(poll_now(*m_app));
    QCOMPARE(label(m_app, "phase_label")->text(), u"Phase: QUIET"_s);
}

// Creates the QApplication the widgets need before the tests run. The moc include after it is
// required because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFlareAppDesktop)
#include "tst_flareappdesktop.moc"
