// The region tracker window against a loopback feed: construction, refresh,
// failures and their retries, show/hide/close behaviour and opening the region card.

#include "ui/regions/regiontrackerwindow.h"

#include "core/display/monitortext.h"
#include "core/display/palette.h"
#include "feeds/regionfeed.h"
#include "tests/support/handclock.h"
#include "tests/support/regionfeedserver.h"
#include "ui/regions/regiondetaildialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The header for the recorded feed's newest day, which several tests wait for as the sign that a
// good answer has been shown.
const QString FIXTURE_HEADER =
    u"Active regions - 2026-06-26 UTC  \u00b7  9 region(s)  (sorted by flare risk)  \u00b7  "
    u"double-click for detail"_s;

// While armed, closes every modal dialog that opens, after letting the test
// look at it.
class ModalWatcher final
{
public:
    // The callback is optional. It runs while the card is still open, so it can click the card's
    // buttons; the pointer it gets should not be kept, as the card is closed right after.
    explicit ModalWatcher(std::function<void(RegionDetailDialog *)> look = {})
        : m_look(std::move(look))
    {
        // Polling needs a running event loop. Nothing is noticed between two plain statements of a
        // test, so the tests wait with QTRY macros or qWait after opening a card.
        m_timer.setInterval(5);
        // The timer is also the context object, so the connection ends with it. The lambda holds
        // the address of this watcher, which must therefore stay where it was created.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Null both when no modal widget is open and when the open one is something other than
            // a region card, which is left alone.
            auto *dialog = qobject_cast<RegionDetailDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Noted before the callback and before closing, so a test sees the card as it was
            // opened.
            titles << dialog->windowTitle();
            opacities << dialog->windowOpacity();
            if (m_look)
                m_look(dialog);
            // Closing takes the card out of the modal widgets, so the next tick passes it over and
            // one card adds one title.
            dialog->reject();
        });
        m_timer.start();
    }

    QStringList titles;
    QList<double> opacities;

private:
    QTimer m_timer;
    std::function<void(RegionDetailDialog *)> m_look;
};

// The window's parts, by the object names it gives them.
QLabel *header_label(const QWidget &window)
{
    // Like the two lookups below, this gives null when the name does not exist. The tests use the
    // results unchecked, so the names here must match those the window sets.
    return window.findChild<QLabel *>(u"hdr"_s);
}

QTableWidget *region_table(const QWidget &window)
{
    return window.findChild<QTableWidget *>(u"table"_s);
}

QPushButton *button_named(const QWidget &window, const QString &name)
{
    return window.findChild<QPushButton *>(name);
}

} // namespace

// One feed server serves all tests. Those that count requests therefore note the number first and
// compare the difference, as earlier tests have already added theirs.
class TestRegionTrackerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void starts_empty_and_waits_for_its_first_show();
    void refresh_shows_the_newest_day_in_risk_order();
    void start_size_fits_a_busy_day();
    void failed_refresh_after_a_good_one_empties_the_table();
    void failure_says_what_and_when_and_retries_sooner();
    void every_show_fetches_and_hiding_keeps_the_timer();
    void a_refresh_keeps_what_was_shown_until_it_answers();
    void closing_during_a_refresh_is_safe();
    void close_hides_and_notifies();
    void failing_notification_is_ignored();
    void double_click_opens_the_card_of_that_row();
    void enter_opens_the_card_modal_to_this_window_only();
    void detail_button_opens_the_selected_row_with_its_links();

private:
    // Tests change its answer, or hold it back, at will. The answer is put back by init; a test
    // that holds must release by itself.
    RegionFeedServer m_server;
    Settings m_settings;
    QByteArray m_fixture;
};

// The server has to run before its address goes into the settings. The fixture is read once, as
// the tests do not change it.
void TestRegionTrackerWindow::initTestCase()
{
    QVERIFY(m_server.start());
    // Only the data host is redirected. The viewer hosts keep their defaults, which is why the
    // links checked further down carry the public addresses.
    m_settings.set_host(Host::SwpcData, m_server.base_url());
    m_fixture = read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s));
}

// Runs before each test and undoes the 503, 404 or empty answers the one before may have left.
void TestRegionTrackerWindow::init()
{
    m_server.answer(200, m_fixture);
}

// Building the window must not touch the network: it shows the loading text and an empty table,
// its timer runs, and the first fetch waits for the first show.
void TestRegionTrackerWindow::starts_empty_and_waits_for_its_first_show()
{
    const int before = m_server.requests();
    RegionTrackerWindow window(m_settings);

    QCOMPARE(window.windowTitle(), u"Solar Active Regions"_s);
    QCOMPARE(window.minimumSize(), QSize(560, 280));
    // At least the documented start size; larger where a busy day needs it
    // (start_size_fits_a_busy_day).
    QVERIFY2(window.width() >= 640 && window.height() >= 320, qPrintable(u"%1x%2"_s.arg(window.width()).arg(window.height())));
    QCOMPARE(header_label(window)->objectName(), u"hdr"_s);
    QCOMPARE(header_label(window)->text(), u"Active regions - loading\u2026"_s);
    QCOMPARE(region_table(window)->rowCount(), 0);
    QCOMPARE(region_table(window)->columnCount(), 10);
    QStringList titles;
    for (int column = 0; column < region_table(window)->columnCount(); ++column) {
        titles << region_table(window)->horizontalHeaderItem(column)->text();
        // Stretch shares the width among the columns, so the table follows the window without a
        // horizontal scroll bar.
        QCOMPARE(region_table(window)->horizontalHeader()->sectionResizeMode(column), QHeaderView::Stretch);
    }
    QCOMPARE(titles, QStringList({u"AR"_s, u"Loc"_s, u"Mag"_s, u"Spot"_s, u"Area"_s, u"Spots"_s, u"C%"_s,
                                  u"M%"_s, u"X%"_s, u"Status"_s}));
    QVERIFY(!region_table(window)->verticalHeader()->isVisible());
    QCOMPARE(region_table(window)->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(region_table(window)->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(button_named(window, u"detail_btn"_s)->text(), u"Region Detail\u2026"_s);
    QCOMPARE(button_named(window, u"detail_btn"_s)->toolTip(),
             u"Open detail card + SolarMonitor / SDO links for the selected region"_s);
    QCOMPARE(button_named(window, u"refresh_btn"_s)->text(), u"Refresh Regions"_s);
    QVERIFY(window.refresh_timer()->isActive());
    // In milliseconds: five minutes. The timer repeats, so the pace goes on without being started
    // again after an answer.
    QCOMPARE(window.refresh_timer()->interval(), 300000);
    QVERIFY(!window.refresh_timer()->isSingleShot());
    QVERIFY(window.regions().empty());
    QCOMPARE(window.date_str(), std::nullopt);
    QCOMPARE(m_server.requests(), before);

    // Nothing to show a card for yet.
    ModalWatcher watcher;
    // Asked for directly and through the button. With no rows there is no record to show, so both
    // must do nothing.
    window._open_detail();
    button_named(window, u"detail_btn"_s)->click();
    QVERIFY(!window.detail_dialog());
    QTest::qWait(50); // room for a card the watcher would see
    QVERIFY(watcher.titles.isEmpty());
}

void TestRegionTrackerWindow::refresh_shows_the_newest_day_in_risk_order()
{
    RegionTrackerWindow window(m_settings);
    window.refresh();
    // refresh returns before the answer is there. The macro runs the event loop until the request
    // has ended, and table and header are read only after that.
    QTRY_VERIFY(!window.refresh_in_flight());

    QCOMPARE(header_label(window)->text(), FIXTURE_HEADER);
    QCOMPARE(window.date_str(), std::optional<QString>(u"2026-06-26"_s));
    QCOMPARE(region_table(window)->rowCount(), 9);
    QStringList numbers;
    for (int row = 0; row < 9; ++row)
        numbers << region_table(window)->item(row, 0)->text();
    // Sorted by risk and not by number: 4478 with its X 5 comes first, ahead of the lower numbers.
    QCOMPARE(numbers, QStringList({u"4478"_s, u"4475"_s, u"4479"_s, u"4476"_s, u"4477"_s, u"4471"_s,
                                   u"4470"_s, u"4472"_s, u"4473"_s}));
    // Row i is record i.
    for (int row = 0; row < 9; ++row)
        QCOMPARE(window.regions()[std::size_t(row)].text("region"_L1), numbers[row]);

    // X5 region: the whole row red, centred.
    for (int column = 0; column < 10; ++column) {
        const QTableWidgetItem *item = region_table(window)->item(0, column);
        // The foreground is set on all ten cells, not just on the probability that caused it.
        QCOMPARE(item->foreground().color(), QColor(u"#ff3131"_s));
        QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(region_table(window)->item(0, 2)->text(), u"BGD"_s);
    // X1/M1/C15: only the probability cells cyan.
    QCOMPARE(region_table(window)->item(2, 6)->foreground().color(), QColor(u"#00e5ff"_s));
    QCOMPARE(region_table(window)->item(2, 8)->foreground().color(), QColor(u"#00e5ff"_s));
    // NoBrush means that no colour was set on the item, so it follows the table's own style.
    QCOMPARE(region_table(window)->item(2, 0)->foreground().style(), Qt::NoBrush);
    // All-zero region with no area: "0" is never cyan, absent area shows "-".
    QCOMPARE(region_table(window)->item(5, 6)->text(), u"0"_s);
    QCOMPARE(region_table(window)->item(5, 6)->foreground().style(), Qt::NoBrush);
    QCOMPARE(region_table(window)->item(5, 4)->text(), u"-"_s);
    // AR 4471 has turned past the west limb: SWPC's "N17W0*" and "d" in words, the codes in the tips.
    QCOMPARE(region_table(window)->item(5, 1)->text(), u"N17W100"_s);
    // Just the end is compared; the degrees in front of it are covered by the tests of the table
    // texts.
    QVERIFY(region_table(window)->item(5, 1)->toolTip().endsWith(u"behind the west limb"_s));
    QCOMPARE(region_table(window)->item(5, 9)->text(), u"Off disk"_s);
    QVERIFY(region_table(window)->item(5, 9)->toolTip().startsWith(u"SWPC status \u201cd\u201d"_s));
    QCOMPARE(region_table(window)->item(0, 4)->text(), u"920 MSH"_s);
}

// Measures the shown window and not its numbers, so the start size has to follow the font and
// style in use: fifteen rows and the whole header must fit without the user resizing.
void TestRegionTrackerWindow::start_size_fits_a_busy_day()
{
    // The recorded month's days hold 6 to 18 regions; 2026-06-01 has 15.
    QJsonArray busy_day;
    // The recording spans many days while the window shows the newest one. Sending a single day's
    // records makes that day the newest.
    for (const QJsonValue &region : QJsonDocument::fromJson(m_fixture).array()) {
        if (region[u"observed_date"_s].toString() == u"2026-06-01"_s)
            busy_day.append(region);
    }
    // Guards the fixture: with fewer regions the checks below would pass without proving anything.
    QCOMPARE(busy_day.size(), 15);
    m_server.answer(200, QJsonDocument(busy_day).toJson(QJsonDocument::Compact));

    RegionTrackerWindow window(m_settings);
    window.show(); // which refreshes
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(region_table(window)->rowCount(), 15);
    // Gives the layout a chance to settle after the rows arrived, before anything is measured.
    QCoreApplication::processEvents();

    // The header on one line, every row without scrolling.
    const QFontMetrics metrics(header_label(window)->font());
    // Width of the text in pixels against the room inside the label. On failure both numbers are
    // printed, as they depend on the machine's fonts.
    QVERIFY2(
        metrics.horizontalAdvance(header_label(window)->text()) <=
            header_label(window)->contentsRect().width(),
        qPrintable(u"%1 px of text in %2 px"_s.arg(metrics.horizontalAdvance(header_label(window)->text()))
                       .arg(header_label(window)->contentsRect().width())));
    // A second line would need at least twice the line spacing, so a smaller height shows that the
    // text did not wrap.
    QVERIFY(header_label(window)->height() < 2 * metrics.lineSpacing());
    QVERIFY(!region_table(window)->verticalScrollBar()->isVisible());
    const QAbstractItemView *view = region_table(window);
    // Index 14 is the fifteenth and last row. visualRect is in viewport coordinates, so its bottom
    // can be compared with the viewport's height directly.
    QVERIFY(view->visualRect(region_table(window)->model()->index(14, 0)).bottom() <=
            region_table(window)->viewport()->height());
}

// Old regions must not stay on display as if they were current: after a failure the table, the
// records and the day are all empty.
void TestRegionTrackerWindow::failed_refresh_after_a_good_one_empties_the_table()
{
    RegionTrackerWindow window(m_settings);
    button_named(window, u"refresh_btn"_s)->click(); // hidden buttons still click programmatically
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(region_table(window)->rowCount(), 9);

    // The body is still the good one, so the status code alone must make this a failure.
    m_server.answer(503, m_fixture);
    window.refresh();
    QTRY_VERIFY(!window.refresh_in_flight());
    // This window runs on the real clock, so the time that follows is not compared.
    QVERIFY2(header_label(window)->text().startsWith(u"Active regions: server answered 503 at "_s),
             qPrintable(header_label(window)->text()));
    QCOMPARE(region_table(window)->rowCount(), 0);
    QVERIFY(window.regions().empty());
    QCOMPARE(window.date_str(), std::nullopt);

    // An answer of 200 with no regions is a different case from a refused one: the header names an
    // outage and no server error.
    m_server.answer(200, "[]");
    window.refresh();
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(header_label(window)->text(), u"Active regions - no data / outage"_s);
}

// Takes the window through two failures, a hide, a recovery and an empty answer. The clock is set
// by hand, so the times in the header can be compared exactly.
void TestRegionTrackerWindow::failure_says_what_and_when_and_retries_sooner()
{
    HandClock clock(twelve_oh_three());
    // The empty second argument is the notification on closing and the third opens addresses;
    // neither matters here, but both come before the clock.
    RegionTrackerWindow window(
        m_settings, {}, [](const QUrl &) {}, clock.feed_clock());
    // The style sheet reaches the palette when the widget is polished. Without forcing that, the
    // colour read could be the one from before the last change.
    const auto header_colour = [&window] {
        header_label(window)->ensurePolished();
        return header_label(window)->palette().color(header_label(window)->foregroundRole());
    };
    m_server.answer(503, {});
    window.show();
    QTRY_COMPARE(header_label(window)->text(),
                 u"Active regions: server answered 503 at 12:03 UTC, retrying at 12:04"_s);
    // The monitor's outage colour, not the heading's green.
    QCOMPARE(header_colour(), QColor(Qt::red));
    // One minute after the first failure, which is the step from 12:03 to the 12:04 in the header.
    QCOMPARE(window.refresh_timer()->interval(), 60000);

    // The retry falls due and fails again: twice the wait.
    clock.advance(std::chrono::minutes(1));
    // The clock is moved first, so that the failure is stamped 12:04. Firing the timer saves
    // waiting out a real minute. Two minutes of wait then give 12:06.
    QVERIFY(fire(window.refresh_timer()));
    QTRY_COMPARE(header_label(window)->text(),
                 u"Active regions: server answered 503 at 12:04 UTC, retrying at 12:06"_s);
    QCOMPARE(window.refresh_timer()->interval(), 120000);

    // Nobody looks at a hidden window: the normal pace.
    window.hide();
    // The delay falls back from two minutes to the usual five, without waiting for an answer.
    QCOMPARE(window.refresh_timer()->interval(), 300000);

    // A good answer: the table, the heading's colour, the normal pace.
    m_server.answer(200, m_fixture);
    // Showing the window fetches at once, so recovery does not depend on the timer.
    window.show();
    QTRY_COMPARE(header_label(window)->text(), FIXTURE_HEADER);
    QCOMPARE(region_table(window)->rowCount(), 9);
    QCOMPARE(header_colour(), QColor::fromString(QLatin1StringView(palette::ACCENT)));
    QCOMPARE(window.refresh_timer()->interval(), 300000);

    // A feed that answers but leaves the table empty is no success either.
    m_server.answer(200, "[]");
    window.refresh();
    QTRY_COMPARE(header_label(window)->text(), u"Active regions - no data / outage"_s);
    QCOMPARE(header_colour(), QColor(Qt::red));
}

// Each show costs exactly one request, and hiding neither stops the timer nor starts a request of
// its own.
void TestRegionTrackerWindow::every_show_fetches_and_hiding_keeps_the_timer()
{
    RegionTrackerWindow window(m_settings);
    const int before = m_server.requests();
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(m_server.requests(), before + 1);
    QCOMPARE(header_label(window)->text(), FIXTURE_HEADER);

    window.hide();
    QVERIFY(window.refresh_timer()->isActive());
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(m_server.requests(), before + 2);

    // The timer drives the same refresh while hidden.
    window.hide();
    m_server.answer(404, {});
    // Emits timeout by name instead of waiting five minutes. The accessor returns a const pointer,
    // hence the cast. The direct connection runs the window's slot before the call returns, so the
    // wait below already finds the refresh in flight.
    QVERIFY(QMetaObject::invokeMethod(const_cast<QTimer *>(window.refresh_timer()), "timeout",
                                      Qt::DirectConnection));
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(m_server.requests(), before + 3);
    // The table is emptied although nobody sees it, so the next show does not open with old
    // regions.
    QCOMPARE(region_table(window)->rowCount(), 0);
}

void TestRegionTrackerWindow::a_refresh_keeps_what_was_shown_until_it_answers()
{
    RegionTrackerWindow window(m_settings);
    window.refresh();
    QTRY_VERIFY(!window.refresh_in_flight());
    QCOMPARE(region_table(window)->rowCount(), 9);

    // Held before the refresh starts, so the request stays open until release. The new answer is a
    // failure, which makes it visible in the header when it finally arrives.
    m_server.hold();
    m_server.answer(503, {});
    window.refresh();
    // Time for the window to clear itself too early, if it did so on sending and not on the
    // answer.
    QTest::qWait(200);
    QVERIFY(window.refresh_in_flight());
    QCOMPARE(header_label(window)->text(), FIXTURE_HEADER);
    QCOMPARE(region_table(window)->rowCount(), 9);
    m_server.release();
    QTRY_VERIFY(!window.refresh_in_flight());
    QVERIFY2(header_label(window)->text().startsWith(u"Active regions: server answered 503 at "_s),
             qPrintable(header_label(window)->text()));
}

// Deleting the window with an open request must neither crash nor wait for the answer.
void TestRegionTrackerWindow::closing_during_a_refresh_is_safe()
{
    auto *window = new RegionTrackerWindow(m_settings);
    const int before = m_server.requests();
    m_server.hold();
    window->show(); // starts a refresh that does not answer
    // Waits until the request has reached the server; otherwise the window could be deleted before
    // there was anything to abandon.
    QTRY_COMPARE(m_server.requests(), before + 1);
    window->close();
    QElapsedTimer clock;
    // Started just before the delete, so the time covers the destructor alone. The server is still
    // holding its answer, and a destructor waiting for it would run past the limit.
    clock.start();
    delete window; // abandons the refresh
    const qint64 took = clock.elapsed();
    // Released before the check: a failing QVERIFY2 returns at once and would leave the server
    // holding for the tests that follow.
    m_server.release();
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
}

void TestRegionTrackerWindow::close_hides_and_notifies()
{
    int notified = 0;
    // The pointer turns null by itself if the window is destroyed, which is how the test can tell
    // hiding from deleting.
    QPointer<RegionTrackerWindow> window = new RegionTrackerWindow(m_settings, [&notified] { ++notified; });
    window->show();
    QTRY_VERIFY(!window->refresh_in_flight());
    QVERIFY(window->close() == false); // the close is refused: the window lives on
    QVERIFY(!window->isVisible());
    QCOMPARE(notified, 1);
    // Closing is like hiding: the regions go on being refreshed in the background.
    QVERIFY(window->refresh_timer()->isActive());
    QCoreApplication::processEvents();
    QVERIFY(!window.isNull());
    // The window has no parent and refuses to close, so the test has to delete it.
    delete window.data();
}

// The notification runs inside the handling of the close event, where Qt does not support
// exceptions passing through. The window has to catch it and still hide.
void TestRegionTrackerWindow::failing_notification_is_ignored()
{
    int notified = 0;
    RegionTrackerWindow window(m_settings, [&notified] {
        ++notified;
        throw std::runtime_error("notification failed");
    });
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(notified, 1);

    // Every close notifies once, the failure of the last one notwithstanding.
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(notified, 2);
}

void TestRegionTrackerWindow::double_click_opens_the_card_of_that_row()
{
    RegionTrackerWindow window(m_settings);
    // An opacity other than the default of 1, so that the card shows whether it takes over its
    // window's.
    window.setWindowOpacity(0.6);
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    // The clicks below go to screen positions, which need the window laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(region_table(window)->rowCount(), 9);

    ModalWatcher watcher;
    // Row 3 is AR 4476. The cell is in the Spots column, as a double-click anywhere in the row
    // should open its card.
    const QRect cell = region_table(window)->visualItemRect(region_table(window)->item(3, 5));
    // A real double-click: the first click, then the second press that the
    // system reports as a double-click.
    QTest::mouseClick(region_table(window)->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(region_table(window)->viewport(), Qt::LeftButton, {}, cell.center());
    // The card opens without a loop of its own: the watcher sees it later.
    QTRY_COMPARE(watcher.titles, QStringList({u"Active Region 4476"_s}));
    // Compared with a margin, as a window system may store opacity in coarser steps than a double.
    QVERIFY(qAbs(watcher.opacities.value(0) - 0.6) < 0.01);
    // The card is gone; table, records and timer are untouched.
    QTRY_VERIFY(window.findChildren<RegionDetailDialog *>().isEmpty());
    QCOMPARE(region_table(window)->rowCount(), 9);
    QVERIFY(window.refresh_timer()->isActive());
}

void TestRegionTrackerWindow::detail_button_opens_the_selected_row_with_its_links()
{
    QList<QUrl> opened;
    RegionTrackerWindow window(m_settings, {}, [&opened](const QUrl &url) { opened << url; });
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    // The button works on the selection, so a row has to be selected first.
    region_table(window)->selectRow(0);

    QStringList buttons;
    // The viewer buttons are clicked from inside the watcher, in the short time the card is open.
    ModalWatcher watcher([&buttons](RegionDetailDialog *dialog) {
        for (QPushButton *button : dialog->findChildren<QPushButton *>(u"viewer_btn"_s)) {
            buttons << button->text();
            button->click();
        }
    });
    button_named(window, u"detail_btn"_s)->click();

    // The title is noted before the buttons are clicked, but all of that happens in one timer
    // call. Once this wait sees the title, the clicks are done too and the lists below are
    // complete.
    QTRY_COMPARE(watcher.titles, QStringList({u"Active Region 4478"_s}));
    QCOMPARE(buttons.value(0), u"SolarMonitor - AR 4478"_s);
    QCOMPARE(opened.size(), 5);
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded),
             u"https://www.solarmonitor.org/index.php?date=20260626&region=4478"_s);
    QCOMPARE(opened[1].toString(), u"https://sdo.gsfc.nasa.gov/data/"_s);
    QCOMPARE(opened[4].toString(), u"https://www.swpc.noaa.gov/products/solar-synoptic-map"_s);
}

// Follows one card through its life: opened by key, modal to its window, minimised with it, hidden
// and asked for again, and finally rejected.
void TestRegionTrackerWindow::enter_opens_the_card_modal_to_this_window_only()
{
    RegionTrackerWindow window(m_settings);
    window.show();
    QTRY_VERIFY(!window.refresh_in_flight());
    window.activateWindow();
    // Keys go to the focus widget of the active window, so activation has to be complete before
    // Return is sent.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    region_table(window)->setFocus();
    region_table(window)->selectRow(2);

    QTest::keyClick(region_table(window), Qt::Key_Return);
    // Read right after the key: opening does not run an event loop of its own, so control comes
    // back with the card still open.
    QPointer<RegionDetailDialog> card = window.detail_dialog();
    QVERIFY(card);
    QCOMPARE(card->windowTitle(), u"Active Region "_s + region_table(window)->item(2, 0)->text());
    QVERIFY(card->isVisible());
    // WindowModal blocks the card's parent window and that one's ancestors, not the whole program.
    // It depends on the parent being set, which the next line checks.
    QCOMPARE(card->windowModality(), Qt::WindowModal);
    QCOMPARE(card->parentWidget(), &window);

    // Another window takes its clicks and keys while the card is open (a
    // card modal to the whole program would block its shortcut).
    QPushButton other(u"other"_s);
    // A shortcut works by default while its window is active, so the other window has to become
    // active before F5 is sent.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F5), &other);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QSignalSpy clicked(&other, &QPushButton::clicked);
    QSignalSpy pressed(key, &QShortcut::activated);
    QTest::mouseClick(&other, Qt::LeftButton);
    QTest::keyClick(&other, Qt::Key_F5);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(pressed.count(), 1);

    // Minimised, the card takes its window along; the window restored
    // brings it back.
    card->showMinimized();
    // The window system reports state changes later, so these are waited for and not read at once.
    QTRY_VERIFY(window.isMinimized());
    window.showNormal();
    QTRY_VERIFY(!card->isMinimized());
    QVERIFY(card->isVisible());

    // Asking again brings back the card out of sight, not a second one.
    card->hide();
    // The hidden card still exists, so it is shown again. The count of children below proves that
    // no second one was made behind it.
    window._open_detail();
    QCOMPARE(window.detail_dialog(), card.data());
    QVERIFY(card->isVisible());
    QCOMPARE(window.findChildren<RegionDetailDialog *>().size(), 1);
    card->reject();
    // The window forgets the card at once, while the object itself goes a little later in the
    // event loop. So the first check is immediate and the next one waits.
    QVERIFY(!window.detail_dialog());
    QTRY_VERIFY(!card);
}

// Real windows, focus and modality are under test, which needs a QApplication and a platform that
// can activate windows.
QTEST_MAIN(TestRegionTrackerWindow)
#include "tst_regiontrackerwindow.moc"
