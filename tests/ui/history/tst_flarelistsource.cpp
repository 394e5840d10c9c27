// SWPC's flare list is fetched for the windows that show it, off the GUI
// thread, against a real HTTP server on 127.0.0.1: nothing while they are
// closed, once when one opens, not again on reopening within ten minutes;
// after a failure sooner, one minute, then two, and back to ten after a good answer.

#include "feeds/flarelistfeed.h"
#include "ui/history/flarelistsource.h"

#include "tests/support/handclock.h"
#include "tests/support/loopbackserver.h"

#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Runs what a show or hide asked the source to look at: a zero timer posted
// after it runs after it. A fetch it started is running by then, or has
// reached the server.
void run_posted(QObject *context)
{
    bool ran = false;
    QTimer::singleShot(0, context, [&ran] { ran = true; });
    QTRY_VERIFY(ran);
}

} // namespace

class TestFlareListSource final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void nothing_while_every_window_is_closed();
    void opening_a_window_fetches_once();
    void window_that_does_not_want_it_fetches_nothing();
    void failed_fetch_keeps_the_list_on_show();
    void failure_retries_sooner_until_a_good_answer();

private:
    QString url() const { return m_server->base_url() + QLatin1StringView(FLARE_LIST_PATH); }

    std::unique_ptr<LoopbackServer> m_server;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_status{200};
};

void TestFlareListSource::init()
{
    m_requests = 0;
    m_status = 200;
    m_server = std::make_unique<LoopbackServer>();
    const QByteArray body = read_fixture(source_file(u"tests/data/xray-flares-7-day.json"_s));
    m_server->http().Get(FLARE_LIST_PATH, [this, body](const httplib::Request &, httplib::Response &res) {
        ++m_requests;
        res.status = m_status;
        res.set_content(body.toStdString(), "application/json");
    });
    QVERIFY(m_server->start());
}

void TestFlareListSource::cleanup()
{
    m_server.reset();
}

void TestFlareListSource::nothing_while_every_window_is_closed()
{
    QWidget history;
    QWidget graph;
    FlareListSource source(url());
    source.watch(&history);
    source.watch(&graph);
    history.show();
    history.hide();
    run_posted(&source);
    QCOMPARE(m_requests.load(), 0);
    QVERIFY(!source.is_fetching());
}

void TestFlareListSource::opening_a_window_fetches_once()
{
    QWidget history;
    FlareListSource source(url());
    QSignalSpy changed(&source, &FlareListSource::list_changed);
    source.watch(&history);
    history.show();
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(m_requests.load(), 1);
    QCOMPARE(source.list()->flares.size(), std::size_t(9));

    // Closed and opened again well within ten minutes: the list in hand serves.
    history.hide();
    run_posted(&source);
    history.show();
    run_posted(&source);
    QVERIFY(!source.is_fetching());
    QCOMPARE(m_requests.load(), 1);
}

void TestFlareListSource::window_that_does_not_want_it_fetches_nothing()
{
    QWidget graph;
    bool marks = false;
    FlareListSource source(url());
    QSignalSpy changed(&source, &FlareListSource::list_changed);
    source.watch(&graph, [&marks] { return marks; });
    graph.show();
    run_posted(&source);
    QVERIFY(!source.is_fetching());
    QCOMPARE(m_requests.load(), 0);
    // The graph switches to a view with the flare marks.
    marks = true;
    source.reconsider();
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(m_requests.load(), 1);
}

void TestFlareListSource::failed_fetch_keeps_the_list_on_show()
{
    QWidget history;
    FlareListSource source(url());
    QSignalSpy changed(&source, &FlareListSource::list_changed);
    m_status = 503;
    source.watch(&history);
    history.show();
    QTRY_COMPARE(m_requests.load(), 1);
    QTRY_VERIFY(!source.is_fetching());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(source.list(), nullptr);
}

void TestFlareListSource::failure_retries_sooner_until_a_good_answer()
{
    using namespace std::chrono_literals;
    HandClock clock(twelve_oh_three());
    QWidget history;
    FlareListSource source(url(), nullptr, clock.feed_clock());
    QSignalSpy changed(&source, &FlareListSource::list_changed);
    QSignalSpy failed(&source, &FlareListSource::fetch_failed);
    // The timer is armed for the wait: the hand clock stands still meanwhile.
    const auto armed_for = [&source](std::chrono::milliseconds wait) {
        return source.fetch_timer()->isActive() && source.fetch_timer()->interval() == wait.count();
    };
    m_status = 404;
    source.watch(&history);
    history.show();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             u"SWPC flare list: server answered 404 at 12:03 UTC, retrying at 12:04"_s);
    QVERIFY(armed_for(1min));

    clock.advance(1min);
    QVERIFY(fire(source.fetch_timer()));
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(),
             u"SWPC flare list: server answered 404 at 12:04 UTC, retrying at 12:06"_s);
    QVERIFY(armed_for(2min));
    QCOMPARE(m_requests.load(), 2);

    m_status = 200;
    clock.advance(2min);
    QVERIFY(fire(source.fetch_timer()));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(source.list()->flares.size(), std::size_t(9));
    QVERIFY(armed_for(FLARE_LIST_REFRESH));
    QCOMPARE(failed.count(), 2);
}

QTEST_MAIN(TestFlareListSource)
#include "tst_flarelistsource.moc"
