/*
 * Checks the X-class alert window by itself: its settings and labels, its style sheet, its pulse,
 * how its text wraps and the ways to dismiss it. Each test builds its own window, drives it
 * through show_alert(), update_live() or follow(), and reads the result from its labels, palette
 * and timer. The pulse is stepped by hand, so no test waits for the timer.
 */
#include "ui/alert/xclassalertwindow.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using vantrel::FlareClass;
using vantrel::FlarePhase;
using vantrel::XClassAlertWindow;

// Lets an optional phase be a column of a data table.
Q_DECLARE_METATYPE(std::optional<FlarePhase>)

namespace {

// The colour the window's background is drawn in, as its style sheet sets it.
QColor background(QWidget &window)
{
    // A style sheet reaches the palette only when the widget is polished, which otherwise happens
    // at the first show. Without this a window that was never shown would report the default
    // colour.
    window.ensurePolished();
    return window.palette().color(window.backgroundRole());
}

// The backgrounds of the two pulse states, the same values that style_sheet_rules() looks for in
// the sheet.
const QColor STEADY{u"#1a0505"_s};
const QColor PULSED{u"#2a0808"_s};

// One tick of the pulse timer, without waiting for it.
void tick(XClassAlertWindow &window)
{
    // QTimer::timeout is a private signal that other code cannot emit, so it is invoked by name.
    // That works on a stopped timer too, which the hidden-window test relies on. A failed QVERIFY
    // leaves only this helper, but the test is still marked as failed.
    QVERIFY(QMetaObject::invokeMethod(window.pulse_timer(), "timeout"));
}

// A label's text with its non-breaking spaces read as spaces.
QString spaced(const QString &text)
{
    // Works on a copy, because replace() changes the string it is called on.
    return QString(text).replace(QChar(0x00a0), u' ');
}

// The lines a word-wrapped label breaks its text into at its present width.
QStringList laid_out_lines(const QLabel &label)
{
    // Takes the label's text with its non-breaking spaces still in place, since they decide where
    // a line may end; they become plain spaces only in the returned lines.
    QTextLayout layout(label.text(), label.font());
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no length until its width is set, so this must come before textLength(). The
        // width is the label's present one, so the layout has to be settled before this helper is
        // called.
        line.setLineWidth(label.contentsRect().width());
        lines << spaced(label.text().mid(line.textStart(), line.textLength())).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList label_texts(const XClassAlertWindow &window)
{
    // The order is class, flux, phase, time; the expected lists have to follow it.
    return {window.class_lbl->text(), window.flux_lbl->text(), window.phase_lbl->text(),
            window.time_lbl->text()};
}

} // namespace

class TestXClassAlertWindow final : public QObject
{
    Q_OBJECT

private slots:
    void window_settings();
    void initial_labels();
    void style_sheet_rules();
    void show_alert_sets_labels_and_shows();
    void missing_phase_is_dash_data();
    void missing_phase_is_dash();
    void update_live_leaves_hidden_window_alone();
    void update_live_below_x_hides();
    void pulse_alternates_while_visible();
    void pulse_keeps_last_colour_while_hidden();
    void pulse_runs_only_while_shown();
    void dismiss_and_close_only_hide();
    void the_radio_line_breaks_between_its_parts();
    void the_station_line_shows_under_the_radio_line();
    void keys_dismiss_as_the_button_does_data();
    void keys_dismiss_as_the_button_does();
};

void TestXClassAlertWindow::window_settings()
{
    XClassAlertWindow window;
    QCOMPARE(window.windowTitle(), u"\u26a0 X-CLASS FLARE ALERT"_s);
    // Qt itself adds the title and system menu hints to every window that
    // does not customise its hints; everything else is what the window asked for.
    const Qt::WindowFlags asked = window.windowFlags() & ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // Compared as a whole, so a flag too many, such as a minimise button, fails just as a missing
    // one does.
    QCOMPARE(asked, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    QCOMPARE(window.minimumSize(), QSize(380, 200));
    QCOMPARE(window.size(), QSize(420, 220));
    QCOMPARE(window.windowOpacity(), 1.0);
    QVERIFY(window.isHidden());
    // No parent, so nothing else owns the window or hides it along with itself.
    QVERIFY(!window.parent());
}

void TestXClassAlertWindow::initial_labels()
{
    XClassAlertWindow window;
    QCOMPARE(window.title->text(), u"\u26a0 X-CLASS SOLAR FLARE"_s);
    QCOMPARE(window.title->objectName(), u"title"_s);
    // The dashes stand until the first alert fills the labels in.
    QCOMPARE(label_texts(window), (QStringList{u"Class: -"_s, u"Flux: -"_s, u"Phase: -"_s, u"Time: -"_s}));
    for (QLabel *label : {window.class_lbl, window.flux_lbl, window.phase_lbl, window.time_lbl}) {
        QCOMPARE(label->objectName(), u"detail"_s);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }
    QCOMPARE(window.title->alignment(), Qt::AlignCenter);
    QCOMPARE(window.dismiss_btn->text(), u"Dismiss"_s);
    // Milliseconds between two colour changes, so a full pulse takes 1.2 seconds.
    QCOMPARE(window.pulse_timer()->interval(), 600);
    QVERIFY(!window.pulse());
}

void TestXClassAlertWindow::style_sheet_rules()
{
    XClassAlertWindow window;
    QCOMPARE(background(window), STEADY);
    const QString sheet = vantrel::x_alert_style_sheet(false);
    // Each rule is looked for as text, so the sheet may hold further rules, but a change in
    // spacing inside one of these fails.
    for (const QString &rule : {
             u"QWidget { background-color: #1a0505; color: #ffcccc; }"_s,
             u"QLabel#title { color: #ff3131; font-size: 22px; font-weight: bold; }"_s,
             u"QLabel#detail { color: #ffaaaa; font-size: 13px; }"_s,
             u"QPushButton { background: #5a1010; color: #fff; border: 1px solid #ff3131; padding: 8px 16px; font-weight: bold; }"_s,
             u"QPushButton:hover { background: #7a1818; }"_s})
        QVERIFY2(sheet.contains(rule), qPrintable(rule));
    // The pulse only changes the window background.
    QString pulsed = vantrel::x_alert_style_sheet(true);
    // Has to be checked before the next line, where replace() alters the pulsed sheet itself.
    QVERIFY(pulsed.contains(u"QWidget { background-color: #2a0808; color: #ffcccc; }"_s));
    // With its background put back to the steady colour, the pulsed sheet has to equal the steady
    // one character for character.
    QCOMPARE(pulsed.replace(u"#2a0808"_s, u"#1a0505"_s), sheet);
}

void TestXClassAlertWindow::show_alert_sets_labels_and_shows()
{
    XClassAlertWindow window;
    // Class and flux are handed over separately, so each call here gives a matching pair: 1e-04 is
    // X1.0 and 2e-03 is X20.0.
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::rising, u"2012-06-01T08:55:00Z"_s);
    QVERIFY(window.isVisible());
    QCOMPARE(label_texts(window), (QStringList{u"Class: X1.0"_s, u"Flux: 1.000e-04"_s, u"Phase: RISING"_s,
                                               u"Time: 2012-06-01 08:55:00 UTC"_s}));
    // Already up: the labels follow, the window stays.
    window.show_alert(FlareClass::parse(u"X1.1"), 1.1e-04, FlarePhase::peak, u"2012-06-01T08:56:00Z"_s);
    QVERIFY(window.isVisible());
    QCOMPARE(window.class_lbl->text(), u"Class: X1.1"_s);
    QCOMPARE(window.phase_lbl->text(), u"Phase: PEAK"_s);
    // The radio-blackout line sits under the class.
    QCOMPARE(spaced(window.radio_lbl->text()),
             u"Radio: R3 Strong \u00b7 HF up to 25 MHz absorbed on the sunlit side"_s);
    QCOMPARE(window.radio_lbl->objectName(), u"detail"_s);
    auto *column = qobject_cast<QBoxLayout *>(window.layout());
    // The cast gives null for any other kind of layout; stopping here keeps the next line from
    // using it.
    QVERIFY(column);
    QCOMPARE(column->indexOf(window.radio_lbl), column->indexOf(window.class_lbl) + 1);
    // X20.0 brings the longer R5 text, which the width check at the end needs.
    window.show_alert(FlareClass::parse(u"X20.0"), 2e-03, FlarePhase::peak, u"2012-06-01T08:57:00Z"_s);
    QCOMPARE(spaced(window.radio_lbl->text()),
             u"Radio: R5 Extreme \u00b7 HF up to 38 MHz absorbed on the sunlit side"_s);
    // The longest line fits the window's width: no part of it is cut off.
    QVERIFY(window.radio_lbl->minimumSizeHint().width() <= window.width());
}

void TestXClassAlertWindow::missing_phase_is_dash_data()
{
    QTest::addColumn<std::optional<FlarePhase>>("phase");
    // An empty optional, as when a poll has no phase to give.
    QTest::newRow("no value") << std::optional<FlarePhase>();
}

void TestXClassAlertWindow::missing_phase_is_dash()
{
    QFETCH(std::optional<FlarePhase>, phase);
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X2.0"), 2e-04, phase, u"2012-06-01T08:55:00Z"_s);
    QCOMPARE(window.phase_lbl->text(), u"Phase: -"_s);
}

void TestXClassAlertWindow::update_live_leaves_hidden_window_alone()
{
    XClassAlertWindow window;
    // Even an X class does not open the window this way, and the labels keep their dashes: a
    // hidden window is opened by show_alert(), not by update_live().
    window.update_live(FlareClass::parse(u"X3.0"), 3e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    QVERIFY(window.isHidden());
    QCOMPARE(label_texts(window), (QStringList{u"Class: -"_s, u"Flux: -"_s, u"Phase: -"_s, u"Time: -"_s}));
}

void TestXClassAlertWindow::update_live_below_x_hides()
{
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    // Still X, so the window stays and only its labels move on.
    window.update_live(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::decay, u"2012-06-01T08:56:00Z"_s);
    QVERIFY(window.isVisible());
    QCOMPARE(window.phase_lbl->text(), u"Phase: DECAY"_s);
    window.update_live(FlareClass::parse(u"M9.9"), 9.9e-05, FlarePhase::decay, u"2012-06-01T08:57:00Z"_s);
    QVERIFY(window.isHidden());
    // The poll that hides the window still writes its labels, so they show M9.9 and that poll's
    // time, not the last X values.
    QCOMPARE(window.class_lbl->text(), u"Class: M9.9"_s);
    QCOMPARE(window.time_lbl->text(), u"Time: 2012-06-01 08:57:00 UTC"_s);
}

void TestXClassAlertWindow::pulse_alternates_while_visible()
{
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    // The pulse starts out false, so the first tick brings the bright colour and the second takes
    // it back.
    tick(window);
    QVERIFY(window.pulse());
    QCOMPARE(background(window), PULSED);
    tick(window);
    QVERIFY(!window.pulse());
    QCOMPARE(background(window), STEADY);
}

void TestXClassAlertWindow::pulse_keeps_last_colour_while_hidden()
{
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    tick(window); // bright
    // Hiding stops the timer, so the next tick is one sent by hand; the tick's handler itself has
    // to leave the colour alone.
    window.hide();
    tick(window);
    QCOMPARE(background(window), PULSED); // the last visible tick's colour
}

void TestXClassAlertWindow::pulse_runs_only_while_shown()
{
    XClassAlertWindow window;
    // The timer is followed through three ways of hiding: a poll below X, the button and closing.
    // After each of the first two it has to start again with the next alert.
    const QTimer *timer = window.pulse_timer();
    QVERIFY(!timer->isActive()); // built hidden, as the monitor builds it

    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    QVERIFY(timer->isActive());
    window.update_live(FlareClass::parse(u"M9.9"), 9.9e-05, FlarePhase::decay, u"2012-06-01T08:57:00Z"_s);
    QVERIFY(window.isHidden());
    QVERIFY(!timer->isActive());

    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:58:00Z"_s);
    QVERIFY(timer->isActive());
    QTest::mouseClick(window.dismiss_btn, Qt::LeftButton);
    QVERIFY(!timer->isActive());

    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:59:00Z"_s);
    // close() returns true only when the window accepts being closed.
    QVERIFY(window.close());
    QVERIFY(!timer->isActive());
}

void TestXClassAlertWindow::dismiss_and_close_only_hide()
{
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    QTest::mouseClick(window.dismiss_btn, Qt::LeftButton);
    QVERIFY(window.isHidden());

    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    QVERIFY(window.isVisible());
    QVERIFY(window.close());
    QVERIFY(window.isHidden());
    // With this attribute set, closing would delete the window, which here lives on the stack and
    // elsewhere is shown again for the next alert.
    QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));
}

void TestXClassAlertWindow::the_radio_line_breaks_between_its_parts()
{
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X20.0"), 2e-03, FlarePhase::peak, u"2012-06-01T08:57:00Z"_s);
    // The minimum width is 380, against the 420 the window opens with, at which the line may need
    // no break.
    window.resize(window.minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A resize can take effect only after the window system has answered, so the width is waited
    // for; measured too early, the label would wrap at its old width.
    QTRY_COMPARE(window.width(), window.minimumWidth());
    // Too long for the narrowest window: two lines, each part whole.
    QCOMPARE(laid_out_lines(*window.radio_lbl),
             (QStringList{u"Radio: R5 Extreme \u00b7"_s, u"HF up to 38 MHz absorbed on the sunlit side"_s}));
}

void TestXClassAlertWindow::the_station_line_shows_under_the_radio_line()
{
    XClassAlertWindow window;
    vantrel::XAlertRequest request{vantrel::XAlertCall::ShowAlert,
                                   FlareClass::parse(u"X1.0"),
                                   1e-04,
                                   FlarePhase::peak,
                                   u"2012-06-01T08:55:00Z"_s,
                                   u"At JO62: HF up to 22 MHz absorbed"_s};
    // Goes through follow() because the station line travels in the request; the show_alert()
    // calls in these tests have no place for it.
    window.follow(request);
    QVERIFY(window.isVisible());
    QCOMPARE(window.station_lbl->text(), u"At JO62: HF up to 22 MHz absorbed"_s);
    // A child counts as visible only while its window is, so this means something only after the
    // window check above.
    QVERIFY(window.station_lbl->isVisible());
    QCOMPARE(window.station_lbl->objectName(), u"detail"_s);
    auto *column = qobject_cast<QBoxLayout *>(window.layout());
    QCOMPARE(column->indexOf(window.station_lbl), column->indexOf(window.radio_lbl) + 1);
    // The station taken away in Settings: the line goes at the next poll.
    request.call = vantrel::XAlertCall::UpdateLive;
    // The class stays X1.0, so the window itself remains open and the label's disappearance is due
    // to its empty text.
    request.station_line.clear();
    window.follow(request);
    QVERIFY(!window.station_lbl->isVisible());
}

void TestXClassAlertWindow::keys_dismiss_as_the_button_does_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Esc") << Qt::Key_Escape;
    // Return and the keypad's Enter are different key codes in Qt, so each needs its own row.
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

void TestXClassAlertWindow::keys_dismiss_as_the_button_does()
{
    QFETCH(Qt::Key, key);
    XClassAlertWindow window;
    window.show_alert(FlareClass::parse(u"X1.0"), 1e-04, FlarePhase::peak, u"2012-06-01T08:55:00Z"_s);
    // Keyboard focus is given only in the active window, so the test waits for that before it
    // moves the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy dismissed(window.dismiss_btn, &QPushButton::clicked);
    // Also with the focus on a label, away from the button.
    window.time_lbl->setFocusPolicy(Qt::StrongFocus);
    window.time_lbl->setFocus();
    // The key is sent to the label, not the button, so the window has to catch it on the way up.
    QTest::keyClick(window.time_lbl, key);
    QVERIFY(window.isHidden());
    // Exactly one click: the key goes through the button instead of just hiding the window, and it
    // does not fire twice.
    QCOMPARE(dismissed.count(), 1);
}

// Widgets need a full QApplication, which this main sets up.
QTEST_MAIN(TestXClassAlertWindow)
#include "tst_xclassalertwindow.moc"
