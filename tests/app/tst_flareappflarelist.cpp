// The monitor window fetches SWPC's flare list for History and the graph
// from a real HTTP server on 127.0.0.1: nothing while both are closed,
// nothing for the default six-hour linear graph, once when History opens,
// and the list reaches both windows. A list that answers 404 is said so in
// the History tab, in the outage colour, and shown once the retry answers.

#include "app/flareapp.h"
#include "feeds/flarelistfeed.h"
#include "feeds/fluxfeed.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/history/flarelistpanel.h"
#include "ui/graph/fluxgraphwindow.h"

#include "core/display/monitortext.h"
#include "tests/support/handclock.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Long enough for a fetch that was (wrongly) started to reach the server.
constexpr int SETTLE_MS = 400;

} // namespace

class TestFlareAppFlareList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void list_only_for_the_windows_that_show_it();
    void failed_list_is_said_then_retried_without_a_click();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_data;
    LoopbackServer m_server;
    std::atomic<int> m_list_requests{0};
    std::atomic<int> m_list_status{200};
};

void TestFlareAppFlareList::initTestCase()
{
    QVERIFY(m_home.isValid() && m_data.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    QApplication::setQuitOnLastWindowClosed(false);
    m_server.http().Get(FLUX_FEED_PATH,
                        [](const httplib::Request &, httplib::Response &res) { res.status = 503; });
    const QByteArray list = read_fixture(source_file(u"tests/data/xray-flares-7-day.json"_s));
    m_server.http().Get(FLARE_LIST_PATH, [this, list](const httplib::Request &, httplib::Response &res) {
        ++m_list_requests;
        res.status = m_list_status;
        res.set_content(list.toStdString(), "application/json");
    });
    QVERIFY(m_server.start());
}

void TestFlareAppFlareList::init()
{
    m_list_requests = 0;
    m_list_status = 200;
}

void TestFlareAppFlareList::list_only_for_the_windows_that_show_it()
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server.base_url());
    FlareApp app(AppContext{DataPaths::in_folder(m_data.path()), settings});
    QVERIFY(wait_for_poll(app));
    QTest::qWait(SETTLE_MS);
    QCOMPARE(m_list_requests.load(), 0);

    // The graph's default view has no flare marks.
    button(app, "toggle_graph_btn")->click();
    QTest::qWait(SETTLE_MS);
    QCOMPARE(m_list_requests.load(), 0);

    button(app, "toggle_history_btn")->click();
    QTRY_COMPARE(history_window()->flare_list_panel()->table()->rowCount(), 9);
    QCOMPARE(m_list_requests.load(), 1);
    // The graph has it too, for when it turns to a view with marks.
    graph_window()->set_scale(GraphScale::Logarithmic);
    QVERIFY(graph_window()->shows_flare_marks());
    QTest::qWait(SETTLE_MS);
    QCOMPARE(m_list_requests.load(), 1);

    app.quit_app();
}

void TestFlareAppFlareList::failed_list_is_said_then_retried_without_a_click()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    Settings settings;
    settings.set_host(Host::SwpcData, m_server.base_url());
    HandClock clock(twelve_oh_three());
    FlareApp app(AppContext{.paths = DataPaths::in_folder(data.path()), .settings = settings, .feed_clock = clock.feed_clock()});
    QVERIFY(wait_for_poll(app));
    m_list_status = 404;
    button(app, "toggle_history_btn")->click();
    const FlareListPanel *panel = history_window()->flare_list_panel();
    QTRY_COMPARE(panel->header()->text(),
                 u"SWPC flare list: server answered 404 at 12:03 UTC, retrying at 12:04"_s);
    // The monitor's outage colour, until the list comes.
    QCOMPARE(text_colour(panel->header()), QColor(Qt::red));
    QCOMPARE(panel->table()->rowCount(), 0);

    // A minute on, the retry falls due and SWPC answers.
    m_list_status = 200;
    clock.advance(std::chrono::minutes(1));
    QVERIFY(part<FlareListSource>(app)->fetch_timer()->isActive());
    QVERIFY(fire(part<FlareListSource>(app)->fetch_timer()));
    QTRY_COMPARE(panel->table()->rowCount(), 9);
    QVERIFY2(
        panel->header()->text().startsWith(u"SWPC flare list (7 days) - 9 flares, fetched 06-26 12:04 UTC"_s),
        qPrintable(panel->header()->text()));
    QVERIFY(text_colour(panel->header()) != QColor(Qt::red));
    QCOMPARE(m_list_requests.load(), 2);

    app.quit_app();
}

QTEST_MAIN(TestFlareAppFlareList)
#include "tst_flareappflarelist.moc"
