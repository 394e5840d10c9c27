// The monitor window's flux graph and X-class alert window, driven by polls
// of a real HTTP server on 127.0.0.1: the alert dispatch, the graph feed, the
// graph's toggle button and both windows in the quit sequence.

#include "app/flareapp.h"
#include "ui/graph/fluxgraphwindow.h"
#include "ui/alert/xclassalertwindow.h"

#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Checks what the alert and the graph show after a poll, an outage or a click, by reading the
// windows' own labels and state. A reading wanted from the start is put in the feed before
// make_window(), because the constructor polls at once; a later one takes effect through
// poll_now(). The server lasts for the whole run, while init() and cleanup() give each test a
// fresh data folder. The windows are looked up by graph_window() and x_alert_window(), which find
// nothing once the windows are deleted.
class TestFlareAppGraphAlert final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void x_reading_pops_up_the_alert();
    void outage_leaves_the_alert_up();
    void falling_below_x_hides_the_alert();
    void graph_fed_while_hidden();
    void toggle_button_follows_the_graph();
    void alert_stays_opaque();
    void quit_closes_both_windows();

private:
    std::unique_ptr<FlareApp> make_window();

    MonitorFixture m_monitor;
};

void TestFlareAppGraphAlert::initTestCase()
{
    QVERIFY(m_monitor.start());
}

void TestFlareAppGraphAlert::init()
{
    QVERIFY(m_monitor.new_data_folder());
}

void TestFlareAppGraphAlert::cleanup()
{
    // The test's window is a local of the test function, so it is already destroyed here, also
    // after a failed check, and the folder goes last.
    m_monitor.drop_data_folder();
}

std::unique_ptr<FlareApp> TestFlareAppGraphAlert::make_window()
{
    return m_monitor.make_window();
}

void TestFlareAppGraphAlert::x_reading_pops_up_the_alert()
{
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    const auto app = make_window(); // the constructor's own poll
    app->show();
    XClassAlertWindow *alert = x_alert_window();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QVERIFY(alert->isWindow());
    QVERIFY(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(alert->class_lbl->text(), u"Class: X1.0"_s);
    QCOMPARE(alert->flux_lbl->text(), u"Flux: 1.000e-04"_s);
    // The first step of the phase machine, from quiet: the rise over the
    // 60 s window is (1e-04 - 5e-05) W/m² / 60 s = 8.3e-07 W/m² per s, at
    // least the 5e-08 of a strong rise, so quiet turns rising.
    QCOMPARE(alert->phase_lbl->text(), u"Phase: RISING"_s);
    QCOMPARE(alert->time_lbl->text(), u"Time: 2026-08-12 08:55:00 UTC"_s);

    // Closed by the user, it stays closed while the class stays X1.0.
    alert->close();
    QVERIFY(poll_now(*app));
    QVERIFY(alert->isHidden());
}

void TestFlareAppGraphAlert::outage_leaves_the_alert_up()
{
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    const auto app = make_window();
    XClassAlertWindow *alert = x_alert_window();
    const QString phase = alert->phase_lbl->text();

    m_monitor.feed.set(503, {});
    QVERIFY(poll_now(*app));
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->class_lbl->text(), u"Class: X1.0"_s);
    QCOMPARE(alert->phase_lbl->text(), phase);
    QVERIFY(alert->pulse_timer()->isActive());

    // It still counts as shown for X1.0: back with that class, closed, it stays closed.
    alert->close();
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    QVERIFY(poll_now(*app));
    QVERIFY(alert->isHidden());
}

void TestFlareAppGraphAlert::falling_below_x_hides_the_alert()
{
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    const auto app = make_window();
    m_monitor.feed.set(200, two_sample_feed("9.9e-05"));
    QVERIFY(poll_now(*app));
    QVERIFY(x_alert_window()->isHidden());
    QCOMPARE(x_alert_window()->class_lbl->text(), u"Class: M9.9"_s);

    // Forgotten below X: X1.0 again pops it up again.
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    QVERIFY(poll_now(*app));
    QVERIFY(x_alert_window()->isVisible());
}

void TestFlareAppGraphAlert::graph_fed_while_hidden()
{
    m_monitor.feed.set(200, two_sample_feed("8e-05"));
    const auto app = make_window();
    FluxGraphWindow *graph = graph_window();
    QVERIFY(graph);
    QVERIFY(graph->isHidden());
    QCOMPARE(graph->points().size(), std::size_t(2));
    // The newest sample is last; the one before it holds the 5e-05 that the rate below starts
    // from.
    QCOMPARE(graph->points().back().flux, 8e-05);
    QCOMPARE(graph->flare_class(), u"M8.0"_s);
    // The rate of this poll: (8e-05 - 5e-05) / 60 s.
    QVERIFY(graph->rise_rate());
    // 1e-15 is 2e-9 of the expected rate: room for rounding in the subtraction and the division.
    QVERIFY(qAbs(*graph->rise_rate() - 5e-07) < 1e-15);

    // An outage keeps the last good poll's data.
    m_monitor.feed.set(503, {});
    QVERIFY(poll_now(*app));
    QCOMPARE(graph->points().size(), std::size_t(2));
    QCOMPARE(graph->flare_class(), u"M8.0"_s);
}

void TestFlareAppGraphAlert::toggle_button_follows_the_graph()
{
    m_monitor.feed.set(200, two_sample_feed("2e-06"));
    const auto app = make_window();
    FluxGraphWindow *graph = graph_window();
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Show Flux &Graph"_s);

    QTest::mouseClick(button(app, "toggle_graph_btn"), Qt::LeftButton);
    QVERIFY(graph->isVisible());
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);
    QTest::mouseClick(button(app, "toggle_graph_btn"), Qt::LeftButton);
    QVERIFY(graph->isHidden());
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Show Flux &Graph"_s);

    // Closed by its title bar: only hidden, and the button says so.
    QTest::mouseClick(button(app, "toggle_graph_btn"), Qt::LeftButton);
    // close() returns false when the window refuses the close event, which is how hiding instead
    // of closing shows here.
    QVERIFY(!graph->close());
    QVERIFY(graph->isHidden());
    QCOMPARE(graph_window(), graph);
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Show Flux &Graph"_s);

    // This poll comes while the graph is closed; its C3.0 must be there when the graph opens
    // again.
    m_monitor.feed.set(200, two_sample_feed("3e-06"));
    QVERIFY(poll_now(*app));
    QTest::mouseClick(button(app, "toggle_graph_btn"), Qt::LeftButton);
    QVERIFY(graph->isVisible());
    QCOMPARE(graph->flare_class(), u"C3.0"_s);
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);
}

void TestFlareAppGraphAlert::alert_stays_opaque()
{
    const auto app = make_window();
    app->apply_opacity(0.5);
    // Stored in steps of 1/255, as the monitor window's own.
    QCOMPARE(graph_window()->windowOpacity(), app->windowOpacity());
    // 0.5 * 255 = 127.5 falls between two steps; 127/255 = 0.498 and 128/255 = 0.502 both pass.
    QVERIFY(qAbs(graph_window()->windowOpacity() - 0.5) < 0.01);
    QCOMPARE(x_alert_window()->windowOpacity(), 1.0);
}

void TestFlareAppGraphAlert::quit_closes_both_windows()
{
    m_monitor.feed.set(200, two_sample_feed("1e-04"));
    const auto app = make_window();
    button(app, "toggle_graph_btn")->click();
    QVERIFY(graph_window()->isVisible());
    QVERIFY(x_alert_window()->isVisible());

    app->quit_app();
    QVERIFY(graph_window()->isHidden());
    QVERIFY(x_alert_window()->isHidden());
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Show Flux &Graph"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!graph_window());
    QVERIFY(!x_alert_window());
}

QTEST_MAIN(TestFlareAppGraphAlert)
#include "tst_flareappgraphalert.moc"
