// The monitor window offscreen, polling a real HTTP server on 127.0.0.1:
// the outage display, the reading labels and class colour, the layout and the
// end of the run.

#include "app/flareapp.h"

#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Drives the whole monitor window against a local feed whose answer the test chooses, then reads
// the result off the widgets. The fixture's server starts once, while the data folder is new for
// every test. A test that depends on a certain answer sets it before make_window(), because the
// window polls while it is being built; later polls are run with poll_now(). The remaining tests
// look at the layout, the button widths, the accessible actions and the way closing ends the event
// loop.
QByteArray feed_body(const char *newest_flux)
{
    // Two decoys surround the reading under test: an older sample of the same band (2.1e-05) and a
    // sample of the other band at the newest minute (9e-09). With "2.3e-05" passed in, a display
    // of 2.300e-05 shows that both the newest time and the 0.1-0.8nm band were picked.
    return QByteArray(R"([{"time_tag": "2026-08-12T08:54:00Z", "satellite": 16, "flux": 2.1e-05, "energy": "0.1-0.8nm"},)"
                      R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 9e-09, "energy": "0.05-0.4nm"},)"
                      R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": )")
        + newest_flux + R"(, "energy": "0.1-0.8nm"}])";
}

// The outage line names the kind of fault.
QString outage_status(const QString &what)
{
    return u"Status: DATA OUTAGE - "_s + what + u" - auto-retrying\u2026"_s;
}
// Colour of the class label while the feed is out, whether or not a class was read before.
const QColor GRAY_CLASS(u"gray"_s);

} // namespace

class TestFlareApp final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void first_poll_outage();
    void good_poll();
    void outage_after_good_poll();
    void layout_and_texts();
    void no_button_clips_at_the_minimum_width_data();
    void no_button_clips_at_the_minimum_width();
    void toggles_work_through_their_accessible_actions_data();
    void toggles_work_through_their_accessible_actions();
    void close_ends_the_event_loop();

private:
    std::unique_ptr<FlareApp> make_window();
    qint64 flare_log_size() const;

    // Shared by all tests, so the server and its address stay the same while init() and cleanup()
    // change the data folder around each of them.
    MonitorFixture m_monitor;
};

void TestFlareApp::initTestCase()
{
    QVERIFY(m_monitor.start());
}

void TestFlareApp::init()
{
    QVERIFY(m_monitor.new_data_folder());
}

void TestFlareApp::cleanup()
{
    m_monitor.drop_data_folder();
}

std::unique_ptr<FlareApp> TestFlareApp::make_window()
{
    return m_monitor.make_window();
}

qint64 TestFlareApp::flare_log_size() const
{
    // QFileInfo::size() is 0 for a missing file as well as for an empty one, so 0 means "nothing
    // logged" in both cases.
    return QFileInfo(m_monitor.data_file(u"flares.csv"_s)).size();
}

void TestFlareApp::first_poll_outage()
{
    // The body is a good one on purpose: the status code alone has to make this an outage, and
    // none of its values may reach the labels.
    m_monitor.feed.set(503, feed_body("2.3e-05"));
    const auto window = make_window();

    // The first poll ran inside the constructor and failed.
    QCOMPARE(label(window, "sat_label")->text(), u"Satellite: \u2026"_s);
    QCOMPARE(label(window, "time_label")->text(), u"Time: \u2026"_s);
    QCOMPARE(label(window, "flux_label")->text(), u"Flux: \u2026"_s);
    QCOMPARE(label(window, "class_label")->text(), u"Class: \u2026"_s);
    QCOMPARE(label(window, "status_label")->text(), outage_status(u"the feed answered HTTP 503"_s));
    QCOMPARE(text_colour(label(window, "status_label")), QColor(u"red"_s));
    QCOMPARE(text_colour(label(window, "class_label")), GRAY_CLASS);
    QCOMPARE(label(window, "rise_label")->text(), u"Rise Rate: -"_s);
    QCOMPARE(text_colour(label(window, "rise_label")), QColor(u"gray"_s));
    QCOMPARE(label(window, "phase_label")->text(), u"Phase: QUIET"_s);
    QCOMPARE(flare_log_size(), 0);
    // The poll timer keeps running: the next tick retries.
    QVERIFY(poll_timer(window)->isActive());
}

void TestFlareApp::good_poll()
{
    // M class starts at 1e-05, so 2.3e-05 reads as 2.3 times that: M2.3, shown in orange.
    m_monitor.feed.set(200, feed_body("2.3e-05"));
    const auto window = make_window();

    QCOMPARE(label(window, "sat_label")->text(), u"Satellite: GOES-16"_s);
    QCOMPARE(label(window, "time_label")->text(), u"Time: 2026-08-12 08:55:00 UTC"_s);
    QCOMPARE(label(window, "flux_label")->text(), u"Flux: 2.300e-05"_s);
    QCOMPARE(label(window, "class_label")->text(), u"Class: M2.3"_s);
    QCOMPARE(text_colour(label(window, "class_label")), QColor(u"orange"_s));
    QVERIFY(!label(window, "status_label")->text().contains(u"OUTAGE"_s));
}

void TestFlareApp::outage_after_good_poll()
{
    m_monitor.feed.set(200, feed_body("2.3e-05"));
    const auto window = make_window();
    // Taken after the first good poll, so that whatever that poll logged is not counted against
    // the outage below.
    const qint64 log_size = flare_log_size();

    m_monitor.feed.set(404, {});
    QVERIFY(poll_now(*window));
    // The last good readings stay on screen; only the outage display changes.
    QCOMPARE(label(window, "sat_label")->text(), u"Satellite: GOES-16"_s);
    QCOMPARE(label(window, "time_label")->text(), u"Time: 2026-08-12 08:55:00 UTC"_s);
    QCOMPARE(label(window, "flux_label")->text(), u"Flux: 2.300e-05"_s);
    QCOMPARE(label(window, "class_label")->text(), u"Class: M2.3"_s);
    // The class text stays but loses its orange, which marks the reading as no longer current.
    QCOMPARE(text_colour(label(window, "class_label")), GRAY_CLASS);
    QCOMPARE(label(window, "status_label")->text(), outage_status(u"the feed answered HTTP 404"_s));
    QCOMPARE(label(window, "rise_label")->text(), u"Rise Rate: -"_s);
    QCOMPARE(flare_log_size(), log_size); // no row for an outage

    // The next good poll restores the class colour.
    m_monitor.feed.set(200, feed_body("0.0012"));
    // X class starts at 1e-04, so 0.0012 gives X12.0. A class other than the earlier M2.3 proves
    // that the label was filled from this poll and not just coloured again.
    QVERIFY(poll_now(*window));
    QCOMPARE(label(window, "class_label")->text(), u"Class: X12.0"_s);
    QCOMPARE(text_colour(label(window, "class_label")), QColor(u"#66FF33"_s));
    QVERIFY(!label(window, "status_label")->text().contains(u"OUTAGE"_s));
}

void TestFlareApp::layout_and_texts()
{
    const auto window = make_window();
    QCOMPARE(window->windowTitle(), u"GOES X-ray Flux - LIVE Vantrel"_s);
    QVERIFY(!window->parentWidget());
    QCOMPARE(kept_choices(window)->opacity(), 0.88);
    QCOMPARE(kept_choices(window)->update_interval_sec(), 10);
    // The timer counts in milliseconds: 10 seconds are 10000.
    QCOMPARE(poll_timer(window)->interval(), 10000);
    QVERIFY(poll_timer(window)->isActive());
    QCOMPARE(label(window, "autoupdate_label")->text(), u"auto updates every 10 seconds"_s);
    QVERIFY(!part<QCheckBox>(window, "always_on_top_cb")->isChecked());

    // One vertical box: the ten labels (the radio-blackout line under the
    // class, the scales under it), then two rows.
    auto *column = qobject_cast<QVBoxLayout *>(window->layout());
    // The cast gives null for any other kind of layout; stop here, as the checks below go through
    // this pointer.
    QVERIFY(column);
    const QList<QLabel *> labels = {
        label(window, "sat_label"),   label(window, "time_label"),   label(window, "flux_label"),
        label(window, "class_label"), label(window, "radio_label"),  label(window, "scales_label"),
        label(window, "rise_label"),
        label(window, "phase_label"), label(window, "status_label"), label(window, "autoupdate_label")};
    // Ten labels and two rows make at least 12 items. More may follow them, but the positions
    // checked below, 0 to 11, are fixed.
    QVERIFY(column->count() >= labels.size() + 2);
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(column->itemAt(i)->widget(), labels[i]);
        // The line about automatic updates is the one label not held to left alignment.
        if (labels[i] != label(window, "autoupdate_label"))
            QVERIFY(labels[i]->alignment() & Qt::AlignLeft);
    }

    // Labels take the positions 0 to 9, so this row is item 10 and the bottom row item 11.
    auto *buttons = qobject_cast<QHBoxLayout *>(column->itemAt(int(labels.size()))->layout());
    QVERIFY(buttons);
    // The words of the layout, each with its Alt mnemonic.
    const QStringList button_texts = {u"&Open Flare Log"_s, u"Show Flux &Graph"_s, u"Show &Regions"_s,
                                      u"Show &History"_s};
    QCOMPARE(buttons->count(), button_texts.size());
    for (int i = 0; i < button_texts.size(); ++i) {
        auto *button = qobject_cast<QPushButton *>(buttons->itemAt(i)->widget());
        QVERIFY(button);
        QCOMPARE(button->text(), button_texts[i]);
    }

    auto *bottom = qobject_cast<QHBoxLayout *>(column->itemAt(int(labels.size()) + 1)->layout());
    QVERIFY(bottom);
    QCOMPARE(bottom->count(), 6);
    QCOMPARE(bottom->itemAt(0)->widget(), part<QCheckBox>(window, "always_on_top_cb"));
    QCOMPARE(part<QCheckBox>(window, "always_on_top_cb")->text(), u"Always on &Top"_s);
    // The spacer between the check box and the buttons is an item of its own, so it counts among
    // the six and moves the buttons to positions 2 to 5.
    QVERIFY(bottom->itemAt(1)->spacerItem());
    QCOMPARE(bottom->itemAt(2)->widget(), button(window, "radio_map_btn"));
    QCOMPARE(button(window, "radio_map_btn")->text(), u"Show Radio &Map"_s);
    QCOMPARE(bottom->itemAt(3)->widget(), button(window, "space_weather_btn"));
    QCOMPARE(button(window, "space_weather_btn")->text(), u"Show Space &Weather"_s);
    QCOMPARE(bottom->itemAt(4)->widget(), button(window, "settings_btn"));
    QCOMPARE(button(window, "settings_btn")->text(), u"&Settings"_s);
    QCOMPARE(bottom->itemAt(5)->widget(), button(window, "about_btn"));
    QCOMPARE(button(window, "about_btn")->text(), u"&About"_s);
}

void TestFlareApp::no_button_clips_at_the_minimum_width_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("point_size"); // 0: the default font
    QTest::newRow("en") << u"en_US"_s << 0;
    QTest::newRow("de_DE") << u"de_DE"_s << 0;
    QTest::newRow("de_DE, 15 pt") << u"de_DE"_s << 15;
}

// At its minimum width, in either state of the toggles, every button and the
// check box get at least the width their text needs.
void TestFlareApp::no_button_clips_at_the_minimum_width()
{
    QFETCH(QString, locale);
    QFETCH(int, point_size);
    // A default-constructed QLocale is the current default locale, so this keeps the one to go
    // back to.
    const QLocale before;
    const QFont font_before = QApplication::font();
    // Locale and font belong to the whole process. The guard restores them even when a failed
    // check returns early; otherwise the tests after this one would run with them.
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(before);
        QApplication::setFont(font_before);
    });
    QLocale::setDefault(QLocale(locale));
    // The font, like the locale, is set before the window is made, so that the window is built
    // with both. 0 leaves the font alone.
    if (point_size > 0) {
        QFont font = font_before;
        font.setPointSize(point_size);
        QApplication::setFont(font);
    }

    const auto window = make_window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto check = [&](const char *state) {
        window->resize(window->minimumWidth(), window->height());
        // Applies the layout at once; without it the widths read below could still be those from
        // before the resize.
        window->layout()->activate();
        // QAbstractButton is the common base of push buttons and check boxes, so one search finds
        // both.
        for (QAbstractButton *control : window->findChildren<QAbstractButton *>()) {
            // A hidden control is left out by the layout, and its width says nothing about
            // clipping.
            if (!control->isVisible())
                continue;
            QVERIFY2(control->width() >= control->sizeHint().width(),
                     qPrintable(u"%1: \"%2\" is %3 px, needs %4 px"_s.arg(QLatin1StringView(state), control->text())
                                    .arg(control->width())
                                    .arg(control->sizeHint().width())));
        }
    };
    check("all hidden");
    // Each click opens a window and changes the caption of its button, and with it the width the
    // button needs, so the measuring has to be repeated.
    for (const char *name : {"toggle_graph_btn", "toggle_regions_btn", "toggle_history_btn", "radio_map_btn"})
        button(window.get(), name)->click();
    // Makes sure the captions did change; otherwise the second check would only measure the first
    // state again.
    QCOMPARE(button(window.get(), "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);
    check("all shown");
}

void TestFlareApp::toggles_work_through_their_accessible_actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("shown_name"); // what a screen reader reads while it shows
    QTest::newRow("graph") << u"toggle_graph_btn"_s << u"graph_window"_s << u"Hide Flux Graph"_s;
    QTest::newRow("regions") << u"toggle_regions_btn"_s << u"regions_window"_s << u"Hide Regions"_s;
    QTest::newRow("history") << u"toggle_history_btn"_s << u"history_window"_s << u"Hide History"_s;
    QTest::newRow("radio map") << u"radio_map_btn"_s << u"radio_map_window"_s << u"Hide Radio Map"_s;
    QTest::newRow("space weather") << u"space_weather_btn"_s << u"space_weather_window"_s
                                   << u"Hide Space Weather"_s;
}

// A screen reader sees each toggle as a push button and each action it
// offers opens the window, and closes it again.
void TestFlareApp::toggles_work_through_their_accessible_actions()
{
    // `window` holds the object name of the window a toggle opens; the monitor window itself is
    // `monitor` here.
    QFETCH(QString, name);
    QFETCH(QString, window);
    QFETCH(QString, shown_name);
    const auto monitor = make_window();
    monitor->show();
    QVERIFY(QTest::qWaitForWindowExposed(monitor.get()));
    QPushButton *toggle = button(monitor.get(), name.toLatin1().constData());
    QWidget *shown = nullptr;
    // topLevelWidgets() lists hidden windows too, so the toggle's window is found before it is
    // first opened. It must already exist once the monitor is built.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == window)
            shown = top;
    QVERIFY(shown);
    // Qt owns this interface and keeps it in its cache, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible && accessible->actionInterface());
    QCOMPARE(accessible->role(), QAccessible::Button);
    QVERIFY(!accessible->state().checkable);
    // Read while the window is hidden, this is also the name that has to return after closing.
    // Accessible names carry no `&`, unlike the button texts.
    const QString hidden_name = accessible->text(QAccessible::Name);
    QVERIFY2(hidden_name.startsWith(u"Show "_s), qPrintable(hidden_name));
    const QStringList actions = accessible->actionInterface()->actionNames();
    // Without this check the loop below could find nothing to try and still pass.
    QVERIFY(actions.contains(QAccessibleActionInterface::pressAction()));
    for (const QString &action : actions) {
        // Other actions a button may offer, such as setting the focus, are not meant to open
        // anything.
        if (action != QAccessibleActionInterface::pressAction() && action != QAccessibleActionInterface::toggleAction())
            continue;
        // The same action runs twice, to open and then to close, so each round starts with the
        // window hidden. The waiting checks keep the event loop running, as an action may take
        // effect only after doAction() has returned.
        accessible->actionInterface()->doAction(action);
        QTRY_VERIFY2(shown->isVisible(), qPrintable(action));
        QCOMPARE(accessible->text(QAccessible::Name), shown_name);
        accessible->actionInterface()->doAction(action);
        QTRY_VERIFY2(!shown->isVisible(), qPrintable(action));
        QCOMPARE(accessible->text(QAccessible::Name), hidden_name);
    }
}

void TestFlareApp::close_ends_the_event_loop()
{
    // An X-class reading pops up the alert window.
    m_monitor.feed.set(200, feed_body("1.2e-04"));
    // 1.2e-04 lies above the X threshold of 1e-04, so the poll during construction already brings
    // up the alert, which is the fourth window in the list below.
    const auto window = make_window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    button(window, "toggle_graph_btn")->click();
    button(window, "toggle_regions_btn")->click();
    button(window, "toggle_history_btn")->click();
    const QList<QWidget *> secondary = {graph_window(), regions_window(), history_window(), x_alert_window()};
    // The pointer is tested first, so a window that was never made fails with a message instead of
    // a crash.
    for (QWidget *shown : secondary)
        QVERIFY2(shown && shown->isVisible(), shown ? shown->metaObject()->className() : "missing window");

    // The zero timer fires only once exec() is running. A close before that would come too early,
    // as there would be no loop yet to end.
    QTimer::singleShot(0, window.get(), [&window] { window->close(); });
    // A guard, should the close not end the loop.
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 2 tells this way out from a normal quit, which returns 0, so the result check
    // below fails if the guard had to step in after 20 seconds.
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(2); });
    guard.start(20000);
    const int result = QApplication::exec();
    guard.stop();

    QCOMPARE(result, 0);
    // Closing must also stop the polling, since the window object lives on until the end of this
    // test.
    QVERIFY(!poll_timer(window)->isActive());
    QVERIFY(!window->isVisible());
    // Covers every top-level widget, not just the four opened above. They may still exist, but
    // none may be visible.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
}

QTEST_MAIN(TestFlareApp)
#include "tst_flareapp.moc"
