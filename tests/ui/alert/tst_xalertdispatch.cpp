/*
 * Plays polls through the alert decision and a real alert window together, to check when the
 * window pops up, stays hidden or goes away. Each poll turns a flux into a class, lets
 * decide_x_alert() choose the call from that class and the remembered one, and passes the call to
 * the window. The remembered class is the only thing the decision keeps between polls, so it has
 * to be stored after each one.
 */
#include "core/poll/pollcycle.h"
#include "ui/alert/xclassalertwindow.h"

#include "core/flare/flareclass.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The alert window and the poll cycle's memory of it, polled as the poll cycle does.
struct AlertStage
{
    vantrel::XClassAlertWindow window;
    // The class the alert was last shown for, such as "X1.0"; empty once a poll falls below X.
    std::optional<QString> shown_for;
    int pop_ups = 0;

    void poll(double flux, std::optional<vantrel::FlarePhase> phase = vantrel::FlarePhase::peak)
    {
        // Read before follow() changes it, so only a step from hidden to visible counts as a
        // pop-up.
        const bool was_visible = window.isVisible();
        const auto flare_class = vantrel::FlareClass::from_flux(flux);
        const vantrel::XAlertDecision decision = vantrel::decide_x_alert(flare_class, shown_for);
        window.follow({decision.call, flare_class, flux, phase, u"2012-06-01T08:55:00Z"_s, {}});
        shown_for = decision.shown_for;
        if (!was_visible && window.isVisible())
            ++pop_ups;
    }
};

} // namespace

class TestXAlertDispatch final : public QObject
{
    Q_OBJECT

private slots:
    void first_x_poll_pops_up();
    void dismissed_stays_hidden_for_same_class();
    void new_x_class_pops_up_again();
    void falling_below_x_hides_in_that_poll();
    void every_return_to_x_pops_up();
    void visible_window_follows_the_phase();
};

void TestXAlertDispatch::first_x_poll_pops_up()
{
    AlertStage stage;
    stage.poll(1e-04, vantrel::FlarePhase::rising);
    QVERIFY(stage.window.isVisible());
    QCOMPARE(stage.window.class_lbl->text(), u"Class: X1.0"_s);
    QCOMPARE(stage.window.flux_lbl->text(), u"Flux: 1.000e-04"_s);
    QCOMPARE(stage.window.phase_lbl->text(), u"Phase: RISING"_s);
    QCOMPARE(stage.window.time_lbl->text(), u"Time: 2012-06-01 08:55:00 UTC"_s);
    QCOMPARE(stage.shown_for, std::optional<QString>(u"X1.0"_s));
}

void TestXAlertDispatch::dismissed_stays_hidden_for_same_class()
{
    AlertStage stage;
    stage.poll(1e-04);
    // Dismissing hides the window but leaves shown_for at X1.0, which is what keeps the next polls
    // quiet.
    QTest::mouseClick(stage.window.dismiss_btn, Qt::LeftButton);
    for (int i = 0; i < 4; ++i) {
        stage.poll(1e-04);
        QVERIFY(stage.window.isHidden());
    }
    QCOMPARE(stage.pop_ups, 1);
}

void TestXAlertDispatch::new_x_class_pops_up_again()
{
    AlertStage stage;
    stage.poll(1e-04);
    QTest::mouseClick(stage.window.dismiss_btn, Qt::LeftButton);
    // 1.1e-04 is X1.1, which differs from the remembered X1.0.
    stage.poll(1.1e-04);
    QVERIFY(stage.window.isVisible());
    QCOMPARE(stage.window.class_lbl->text(), u"Class: X1.1"_s);
    QCOMPARE(stage.pop_ups, 2);
}

void TestXAlertDispatch::falling_below_x_hides_in_that_poll()
{
    AlertStage stage;
    stage.poll(1e-04);
    // Just under the 1e-04 where X begins. The labels still take this poll's values although it
    // hides the window.
    stage.poll(9.9e-05, vantrel::FlarePhase::decay);
    QVERIFY(stage.window.isHidden());
    QCOMPARE(stage.window.class_lbl->text(), u"Class: M9.9"_s);
    QCOMPARE(stage.window.phase_lbl->text(), u"Phase: DECAY"_s);
    QVERIFY(!stage.shown_for);
}

void TestXAlertDispatch::every_return_to_x_pops_up()
{
    AlertStage stage;
    std::vector<bool> visible;
    for (const double flux : {9.9e-05, 1e-04, 9.9e-05, 1e-04}) {
        stage.poll(flux);
        visible.push_back(stage.window.isVisible());
    }
    // Each fall below X clears the remembered class, so the same X1.0 counts as new the second
    // time.
    QCOMPARE(visible, (std::vector<bool>{false, true, false, true}));
    QCOMPARE(stage.pop_ups, 2);
}

void TestXAlertDispatch::visible_window_follows_the_phase()
{
    AlertStage stage;
    stage.poll(1e-04, vantrel::FlarePhase::rising);
    stage.poll(1e-04, std::nullopt);
    QVERIFY(stage.window.isVisible());
    QCOMPARE(stage.window.phase_lbl->text(), u"Phase: -"_s);
    // The class did not change, so the phase was updated in place.
    QCOMPARE(stage.pop_ups, 1);
}

QTEST_MAIN(TestXAlertDispatch)
#include "tst_xalertdispatch.moc"
