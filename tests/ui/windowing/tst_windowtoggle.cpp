// A secondary window's toggle and the helpers that bring a window back: the
// button follows the window's real state, a minimised window comes back
// normal and in place, and a first place beside the monitor.

#include "ui/windowing/bringforward.h"
#include "ui/windowing/windowtoggle.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// QPushButton::text() returns the mnemonic's ampersand too, so the expected texts have to contain
// it.
const QString SHOW = u"Show Flux &Graph"_s;
const QString HIDE = u"Hide Flux &Graph"_s;

// A title-bar button's minimise and restore, as the window system reports them.
void minimise(QWidget &window)
{
    // Adding the flag to the present state keeps a maximised flag in place, which the maximised
    // test depends on. QWidget sends its state change event from within the call, so callers can
    // check the button's text on the next line.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
}

void restore(QWidget &window)
{
    // Clears the minimised flag alone, so a window that was also maximised stays so.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

QString text(const QRect &rect)
{
    // Used for failure messages: QRect(508, 100, 600, 400) becomes "508,100 600x400".
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestWindowToggle final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void a_click_shows_normal_and_raised_and_a_second_hides();
    void the_text_follows_the_title_bar_buttons();
    void a_click_on_a_minimised_window_restores_it();
    void a_window_that_hides_itself_offers_show();
    void before_show_runs_only_for_a_hidden_window();
    void a_double_click_on_the_button_is_one_click();
    void bring_forward_keeps_place_and_size();
    void bring_forward_keeps_a_maximised_window_maximised();
    void place_beside_data();
    void place_beside();
    void fit_beside_data();
    void fit_beside();
    void four_windows_take_free_places_data();
    void four_windows_take_free_places();
    void a_move_right_after_the_show_is_put_back();

private:
    // The tests hand raw pointers to a WindowToggle on their own stack, so the toggle is gone
    // before cleanup() destroys the button and the window.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QPushButton> m_button;
};

// Runs before every test function and every data row, so no window state carries over. The window
// starts hidden, which matches the button's initial SHOW text.
void TestWindowToggle::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 200);
    m_button = std::make_unique<QPushButton>(SHOW);
}

void TestWindowToggle::cleanup()
{
    m_button.reset();
    m_window.reset();
}

void TestWindowToggle::a_click_shows_normal_and_raised_and_a_second_hides()
{
    // The empty third setting sits where another test passes a callback to run before a show, so
    // toggling has to work without one. The toggles whose window is expected to become active get
    // true as the last setting.
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, {}, true});
    QCOMPARE(m_button->text(), SHOW);
    toggle.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!m_window->isMinimized());
    QCOMPARE(m_button->text(), HIDE);
    // Activation is granted by the window system some time later, so this polls, while the text
    // and visibility are checked at once.
    QTRY_VERIFY(m_window->isActiveWindow());
    toggle.toggle();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_button->text(), SHOW);
}

void TestWindowToggle::the_text_follows_the_title_bar_buttons()
{
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, {}, false});
    toggle.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    minimise(*m_window);
    QCOMPARE(m_button->text(), SHOW);
    // A minimised window still counts as visible to QWidget, yet here it must count as not shown,
    // so that the button offers to bring it back.
    QVERIFY(!toggle.window_shown());
    restore(*m_window);
    QCOMPARE(m_button->text(), HIDE);
    QVERIFY(toggle.window_shown());
    // Shown by someone else (the lead's tray, a jump from History).
    m_window->hide();
    // No toggle() call is involved here, so the text can only be right if the toggle watches the
    // window itself.
    QCOMPARE(m_button->text(), SHOW);
    m_window->show();
    QCOMPARE(m_button->text(), HIDE);
}

void TestWindowToggle::a_click_on_a_minimised_window_restores_it()
{
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, {}, true});
    toggle.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    minimise(*m_window);
    // Since isVisible() stays true while minimised, a toggle that looked at nothing else would
    // hide the window here instead of restoring it.
    toggle.toggle();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    QCOMPARE(m_button->text(), HIDE);
    QTRY_VERIFY(m_window->isActiveWindow());
}

void TestWindowToggle::a_window_that_hides_itself_offers_show()
{
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, {}, false});
    toggle.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Closing a QWidget without the delete-on-close attribute only hides it, so the same object
    // can be shown again below.
    m_window->close(); // Esc or the title bar's close
    QCOMPARE(m_button->text(), SHOW);
    toggle.toggle();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_button->text(), HIDE);
}

void TestWindowToggle::before_show_runs_only_for_a_hidden_window()
{
    int refreshed = 0;
    // The counter is captured by reference and declared before the toggle, so it outlives the
    // callback.
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, [&refreshed] { ++refreshed; }, true});
    toggle.toggle();
    QCOMPARE(refreshed, 1);
    minimise(*m_window);
    toggle.toggle();
    // Restoring from minimised is not a show from hidden, so the count stays at 1. The next toggle
    // hides the window and the one after shows it from hidden, which makes it 2.
    QCOMPARE(refreshed, 1);
    toggle.toggle();
    toggle.toggle();
    QCOMPARE(refreshed, 2);
}

void TestWindowToggle::a_double_click_on_the_button_is_one_click()
{
    WindowToggle toggle(m_window.get(), m_button.get(), {SHOW, HIDE, {}, false});
    // Other tests call toggle() directly; here the button's clicked signal has to drive it, since
    // the double click is judged by the clicks the button lets through.
    QObject::connect(m_button.get(), &QPushButton::clicked, &toggle, &WindowToggle::toggle);
    // Without a parent the button is a top-level window, so once shown it has a QWindow of its own
    // to receive the events.
    m_button->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_button.get()));
    // Through the window system, as a mouse sends it: press, release, and a
    // second press and release within the double-click interval.
    QWindow *under = m_button->windowHandle();
    QTest::mouseDClick(under, Qt::LeftButton);
    // If both halves of the double click counted, the window would be shown and hidden again, and
    // this would fail.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_button->text(), HIDE);
    // Ignoring the second press must not leave the button looking pressed.
    QVERIFY(!m_button->isDown());
    // Two clicks further apart are two.
    QTest::mouseClick(under, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QTest::mouseClick(under, Qt::LeftButton);
    QVERIFY(m_window->isVisible());
    // The window is visible at this point, so one counted click hides it; two would leave it
    // visible.
    QTest::mouseDClick(under, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_button->text(), SHOW);
}

void TestWindowToggle::bring_forward_keeps_place_and_size()
{
    QWidget other;
    other.setGeometry(40, 40, 200, 100);
    m_window->setGeometry(320, 180, 310, 220);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    other.show();
    // Another window has to be active first, or the last check could pass without bring_forward()
    // activating anything.
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    // Read after the window is exposed, because the window system may have adjusted the geometry
    // asked for.
    const QRect before = m_window->geometry();
    minimise(*m_window);
    bring_forward(m_window.get());
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    QCOMPARE(m_window->geometry(), before);
    QTRY_VERIFY(m_window->isActiveWindow());
}

void TestWindowToggle::bring_forward_keeps_a_maximised_window_maximised()
{
    m_window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    minimise(*m_window);
    bring_forward(m_window.get());
    QVERIFY(!m_window->isMinimized());
    // Bringing it back with showNormal() would fail here, because that drops the maximised state
    // along with the minimised one.
    QVERIFY(m_window->isMaximized());
}

void TestWindowToggle::place_beside_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("place");

    const QSize graph(600, 400);
    // Places keep a gap of 8 px: the anchor ends at 100 + 400 = 500, so the window starts at 508,
    // level with the anchor's top.
    QTest::newRow("right of it") << QRect(100, 100, 400, 300) << graph << QRect(508, 100, 600, 400);
    // Level with the anchor it would end at 800 + 400 = 1200, so it moves up to 1000 - 400 = 600.
    QTest::newRow("right, pulled up onto the screen")
        << QRect(100, 800, 400, 150) << graph << QRect(508, 600, 600, 400);
    // Right of the anchor only 1600 - 1408 = 192 px remain, so the window goes left, to 1000 - 8 -
    // 600 = 392.
    QTest::newRow("left when the right is short")
        << QRect(1000, 100, 400, 300) << graph << QRect(392, 100, 600, 400);
    // The right leaves 392 px and the left 492, both short of 600; below, it starts at 50 + 300 +
    // 8 = 358.
    QTest::newRow("below when neither side fits")
        << QRect(500, 50, 700, 300) << graph << QRect(500, 358, 600, 400);
    // Below, it would start at 908 and run off the screen, so it goes above, at 600 - 8 - 400 =
    // 192.
    QTest::newRow("above when only that fits")
        << QRect(500, 600, 700, 300) << graph << QRect(500, 192, 600, 400);
    // All four sides have 192 px after the gap. The right wins the tie, and the window is pulled
    // back from 1408 to 1600 - 900 = 700, overlapping the anchor.
    QTest::newRow("too big for any side: most room, on the screen")
        << QRect(200, 200, 1200, 600) << QSize(900, 700) << QRect(700, 200, 900, 700);
}

void TestWindowToggle::place_beside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, place);

    const QRect screen(0, 0, 1600, 1000);
    // The qualifier is needed because the test slot of the same name hides the free function
    // inside this class.
    const QRect got = vantrel::place_beside(anchor, size, screen);
    QCOMPARE(got, place);
    QVERIFY(screen.contains(got));
    if (place != QRect(700, 200, 900, 700))
        QVERIFY(!got.intersects(anchor));
}

void TestWindowToggle::fit_beside_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("fitted");

    // A 500 px monitor in the middle of a 1600 x 1000 screen: 542 px of
    // room on its right, 350 below.
    const QRect centred(550, 320, 500, 330);
    QTest::newRow("fits on a side: kept") << centred << QSize(500, 400) << QSize(500, 400);
    QTest::newRow("too wide for a side: as wide as the right's room")
        << centred << QSize(760, 480) << QSize(542, 480);
    QTest::newRow("too tall as well: as tall as the screen") << centred << QSize(760, 1200) << QSize(542, 1000);
    // The sides have 192 px and the space above and below 92, all under the 480 x 300 minimum, so
    // shrinking would not help and the size is returned unchanged.
    QTest::newRow("under the minimum everywhere: left as it is")
        << QRect(200, 100, 1200, 800) << QSize(760, 480) << QSize(760, 480);
}

void TestWindowToggle::fit_beside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QSize, fitted);

    const QRect screen(0, 0, 1600, 1000);
    const QSize got = vantrel::fit_beside(anchor, size, QSize(480, 300), screen);
    QCOMPARE(got, fitted);
    // A reduced size must really stand clear of the anchor. An unchanged one may mean that no side
    // had room for the minimum, so it is not checked.
    if (got != size)
        QVERIFY(!vantrel::place_beside(anchor, got, screen).intersects(anchor));
}

void TestWindowToggle::four_windows_take_free_places_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<bool>("room"); // the screen holds all of them apart

    // The available areas below a 24 px panel; the monitor's frame at each side.
    const QRect qhd(0, 24, 2560, 1416);
    QTest::newRow("monitor at the left") << qhd << QRect(0, 24, 480, 360) << true;
    QTest::newRow("monitor at the right") << qhd << QRect(2080, 24, 480, 360) << true;
    QTest::newRow("monitor at the top, centred") << qhd << QRect(1040, 24, 480, 360) << true;
    QTest::newRow("monitor at the bottom") << qhd << QRect(1040, 1080, 480, 360) << true;
    QTest::newRow("monitor moved down the middle") << qhd << QRect(1040, 700, 480, 360) << true;
    const QRect full_hd(0, 24, 1920, 1056);
    // History needs 1102 x 545, but the monitor leaves at most 728 px beside it and 355 above or
    // below, so the windows cannot all stand clear.
    QTest::newRow("full HD, monitor moved down") << full_hd << QRect(728, 379, 480, 360) << false;
    QTest::newRow("small screen") << QRect(0, 0, 1024, 768) << QRect(0, 0, 480, 360) << false;
    QTest::newRow("screen smaller than a window") << QRect(0, 0, 800, 480) << QRect(300, 100, 480, 360) << false;
}

void TestWindowToggle::four_windows_take_free_places()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, monitor);
    QFETCH(bool, room);

    // Graph, Regions, History and Radio Map as they first open, framed,
    // opened one after the other.
    const QList<QSize> sizes{{482, 265}, {722, 425}, {1102, 545}, {762, 445}};
    std::vector<QRect> taken;
    for (const QSize size : sizes) {
        const QRect place = vantrel::place_beside(monitor, size, screen, taken);
        const QString where = text(place);
        QVERIFY2(screen.contains(place), qPrintable(where));
        // A window larger than the screen is cut down to it: on the 800 x 480 screen, 1102 x 545
        // becomes 800 x 480.
        QCOMPARE(place.size(), size.boundedTo(screen.size()));
        if (room) {
            QVERIFY2(!place.intersects(monitor), qPrintable(where));
            for (const QRect &other : taken)
                QVERIFY2(!place.intersects(other), qPrintable(where + u" over "_s + text(other)));
        }
        // Each place joins the list only after its own checks, so the next window avoids those
        // opened before it and is never compared with itself.
        taken.push_back(place);
    }
    // Where there is no room for all, still none over the monitor while a side has room.
    if (!room && screen.width() - monitor.right() > sizes[0].width())
        QVERIFY(!taken[0].intersects(monitor));
}

// A window manager may place a window it maps again anew a moment after the
// show: that move is undone, but one that insists wins, and later moves (the
// user's) stay.
void TestWindowToggle::a_move_right_after_the_show_is_put_back()
{
    QWidget window;
    window.setGeometry(300, 200, 320, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect place = window.geometry();

    vantrel::hold_place(&window, place);
    window.move(10, 10);
    // The correction may come after the move has been processed, so the geometry is polled rather
    // than read once.
    QTRY_COMPARE(window.geometry(), place);
    window.move(20, 20);
    QTRY_COMPARE(window.geometry(), place);
    window.move(30, 30); // a third time: the window manager has its way
    // Gives a third correction time to happen, so the check below would notice it.
    QTest::qWait(100);
    QCOMPARE(window.pos(), QPoint(30, 30));

    // The returned object's destruction marks the end of the hold, which makes the end something
    // to wait for. The call also moves the window back from 30,30, as the next check shows.
    QSignalSpy hold_ended(vantrel::hold_place(&window, place, std::chrono::milliseconds(100)),
                          &QObject::destroyed);
    QCOMPARE(window.geometry(), place);
    QVERIFY(hold_ended.wait());
    window.move(40, 40); // after the hold: the user's move stays
    QTest::qWait(100);
    QCOMPARE(window.pos(), QPoint(40, 40));
}

QTEST_MAIN(TestWindowToggle)
#include "tst_windowtoggle.moc"
