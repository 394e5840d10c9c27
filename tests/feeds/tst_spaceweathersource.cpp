// The space-weather files fetched off the GUI thread from a real HTTP server
// on 127.0.0.1: every feed at start, a 304 that changes nothing, a failure
// told with its retry and the feed coming back by itself, and each feed's
// own pace.

#include "core/tuning.h"
#include "feeds/spaceweatherfeed.h"
#include "feeds/spaceweathersource.h"

#include "tests/support/handclock.h"
#include "tests/support/loopbackserver.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;
using Feed = SpaceWeatherSource::Feed;

// Runs a SpaceWeatherSource against a loopback HTTP server and checks what it signals, holds and
// schedules. init() fills a table of fixture bodies and registers a handler per path; the handlers
// answer from that table and count requests in it, while the tests read the counts and change the
// status. A mutex guards the table, as the handlers do not run on the test's thread. Fetches end
// asynchronously, so the tests wait with QTRY_ macros, and they fire the fetch timers by hand
// instead of waiting out the intervals.
class TestSpaceWeatherSource final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void start_fetches_every_feed();
    void not_modified_changes_nothing();
    void failure_is_told_and_retried_until_it_answers();
    void each_feed_keeps_its_own_pace_data();
    void each_feed_keeps_its_own_pace();
    void stop_fetches_no_more();

private:
    struct Served
    {
        QByteArray body;
        int status = 200;
        int requests = 0;
    };
    SpaceWeatherSource::Urls urls() const;
    void serve(const char *path, const char *fixture);
    int requests(const char *path);
    void set_status(const char *path, int status);

    std::unique_ptr<LoopbackServer> m_server;
    std::mutex m_mutex;
    std::map<std::string, Served> m_served;
};

void TestSpaceWeatherSource::init()
{
    // One test object serves all the tests, so counts and statuses must not carry over: a test
    // that expects a path's count to be 2 would otherwise count an earlier test's fetches too.
    m_served.clear();
    m_server = std::make_unique<LoopbackServer>();
    // Both proton paths get the same body, so the request counts alone tell which one was asked.
    serve(PROTONS_PRIMARY_PATH, "integral-protons-1-day.json");
    serve(PROTONS_SECONDARY_PATH, "integral-protons-1-day.json");
    serve(KP_PATH, "noaa-planetary-k-index.json");
    serve(KP_MINUTE_PATH, "planetary_k_index_1m.json");
    serve(SCALES_PATH, "noaa-scales.json");
    serve(ALERTS_PATH, "alerts.json");
    QVERIFY(m_server->start());
}

void TestSpaceWeatherSource::cleanup()
{
    // The handlers reach m_mutex and m_served through the captured object, and both would be
    // destroyed before m_server, which is declared first. The server therefore has to go here.
    m_server.reset();
}

void TestSpaceWeatherSource::serve(const char *path, const char *fixture)
{
    m_served[path].body =
        read_fixture(source_file(u"tests/data/spaceweather/"_s + QLatin1StringView(fixture)));
    m_server->http().Get(
        path, [this, key = std::string(path)](const httplib::Request &req, httplib::Response &res) {
            const std::lock_guard lock(m_mutex);
            Served &served = m_served[key];
            ++served.requests;
            // One tag stands for every body, as no body changes during a test. This check comes
            // before the status, so a client that kept the tag of a 503 would get a 304 here and
            // not the second 503 that the failure test waits for.
            if (req.get_header_value("If-None-Match") == "\"same\"") {
                res.status = 304;
                return;
            }
            res.status = served.status;
            res.set_header("ETag", "\"same\"");
            res.set_content(served.body.toStdString(), "application/json");
        });
}

int TestSpaceWeatherSource::requests(const char *path)
{
    const std::lock_guard lock(m_mutex);
    return m_served[path].requests;
}

void TestSpaceWeatherSource::set_status(const char *path, int status)
{
    const std::lock_guard lock(m_mutex);
    m_served[path].status = status;
}

SpaceWeatherSource::Urls TestSpaceWeatherSource::urls() const
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server->base_url());
    return SpaceWeatherSource::Urls::from(settings);
}

void TestSpaceWeatherSource::start_fetches_every_feed()
{
    SpaceWeatherSource source(urls());
    QSignalSpy changed(&source, &SpaceWeatherSource::changed);
    source.start();
    QTRY_COMPARE(changed.count(), SpaceWeatherSource::FEED_COUNT);
    QCOMPARE(source.protons()->latest()->pfu, 0.27567);
    QCOMPARE(source.kp()->samples.back().kp, 6.67);
    QCOMPARE(source.kp_minute()->samples.back().kp, 0.67);
    QCOMPARE(source.scales()->outlook[1]->g, std::optional<int>(1));
    QCOMPARE(source.alerts()->alerts.front().message_code, u"WATA20"_s);
    // The secondary is not asked while the primary answers.
    QCOMPARE(requests(PROTONS_SECONDARY_PATH), 0);
}

void TestSpaceWeatherSource::not_modified_changes_nothing()
{
    SpaceWeatherSource source(urls());
    QSignalSpy changed(&source, &SpaceWeatherSource::changed);
    source.start();
    QTRY_COMPARE(changed.count(), SpaceWeatherSource::FEED_COUNT);
    const auto scales = source.scales();
    // The signal count does not say that the request is over, so the end of the fetch is awaited
    // before the timer is fired.
    QTRY_VERIFY(!source.is_fetching(Feed::Scales));
    QVERIFY(fire(source.fetch_timer(Feed::Scales)));
    // The count rises when the request arrives, before the client has read the 304. The two waits
    // below let the reply be handled, so that the unchanged signal count after them means
    // something.
    QTRY_COMPARE(requests(SCALES_PATH), 2);
    QTRY_VERIFY(!source.is_fetching(Feed::Scales));
    QTRY_VERIFY(source.fetch_timer(Feed::Scales)->isActive());
    QCOMPARE(changed.count(), SpaceWeatherSource::FEED_COUNT);
    QCOMPARE(source.scales(), scales);
}

void TestSpaceWeatherSource::failure_is_told_and_retried_until_it_answers()
{
    HandClock clock(twelve_oh_three());
    set_status(KP_MINUTE_PATH, 503);
    SpaceWeatherSource source(urls(), nullptr, clock.feed_clock());
    QSignalSpy failed(&source, &SpaceWeatherSource::fetch_failed);
    QSignalSpy recovered(&source, &SpaceWeatherSource::recovered);
    QSignalSpy changed(&source, &SpaceWeatherSource::changed);
    source.start();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<Feed>(), Feed::KpMinute);
    QCOMPARE(failed.at(0).at(1).toString(),
             u"SWPC Kp estimate: server answered 503 at 12:03 UTC, retrying at 12:04"_s);
    QTRY_VERIFY(source.fetch_timer(Feed::KpMinute)->isActive());
    QCOMPARE(source.fetch_timer(Feed::KpMinute)->interval(),
             int(std::chrono::milliseconds(FEED_RETRY_FIRST).count()));

    // The clock moves before the timer is fired, so that the failure is stamped 12:04. The second
    // retry waits twice as long as the first: 12:04 to 12:06, against 12:03 to 12:04.
    clock.advance(1min);
    QVERIFY(fire(source.fetch_timer(Feed::KpMinute)));
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(1).toString(),
             u"SWPC Kp estimate: server answered 503 at 12:04 UTC, retrying at 12:06"_s);
    QCOMPARE(source.failures(Feed::KpMinute), 2);

    // Back without a click: the next retry reads it.
    set_status(KP_MINUTE_PATH, 200);
    clock.advance(2min);
    QVERIFY(fire(source.fetch_timer(Feed::KpMinute)));
    QTRY_COMPARE(recovered.count(), 1);
    QCOMPARE(recovered.at(0).at(0).value<Feed>(), Feed::KpMinute);
    QVERIFY(source.kp_minute());
    QCOMPARE(source.failures(Feed::KpMinute), 0);
    QTRY_VERIFY(source.fetch_timer(Feed::KpMinute)->isActive());
    // The interval is the feed's normal one again, not a further step of the retry delay.
    QCOMPARE(source.fetch_timer(Feed::KpMinute)->interval(),
             int(std::chrono::milliseconds(KP_MINUTE_REFRESH).count()));
    QCOMPARE(failed.count(), 2);
}

void TestSpaceWeatherSource::each_feed_keeps_its_own_pace_data()
{
    QTest::addColumn<Feed>("feed");
    QTest::addColumn<double>("data_speed");
    QTest::addColumn<int>("refresh_ms");
    QTest::newRow("protons") << Feed::Protons << 1.0 << 300000;
    QTest::newRow("Kp estimate") << Feed::KpMinute << 1.0 << 60000;
    QTest::newRow("3-hour Kp") << Feed::Kp << 1.0 << 600000;
    QTest::newRow("scales") << Feed::Scales << 1.0 << 600000;
    QTest::newRow("alerts") << Feed::Alerts << 1.0 << 600000;
    // A drill's seven data minutes a minute.
    QTest::newRow("protons, replayed") << Feed::Protons << 7.0 << 42857;
    // At speed 7 the refresh is divided by 7 and given in whole milliseconds: 600000 / 7 =
    // 85714.28 gives 85714, as 300000 / 7 = 42857.14 gives 42857 for the protons.
    QTest::newRow("scales, replayed") << Feed::Scales << 7.0 << 85714;
    QTest::newRow("alerts, replayed") << Feed::Alerts << 7.0 << 85714;
}

void TestSpaceWeatherSource::each_feed_keeps_its_own_pace()
{
    QFETCH(Feed, feed);
    QFETCH(double, data_speed);
    QFETCH(int, refresh_ms);
    SpaceWeatherSource source(urls(), nullptr, FeedClock::system(), SpaceWeatherPace::at_speed(data_speed));
    QSignalSpy changed(&source, &SpaceWeatherSource::changed);
    source.start();
    QTRY_COMPARE(changed.count(), SpaceWeatherSource::FEED_COUNT);
    QTRY_VERIFY(source.fetch_timer(feed)->isActive());
    QCOMPARE(source.fetch_timer(feed)->interval(), refresh_ms);
}

void TestSpaceWeatherSource::stop_fetches_no_more()
{
    SpaceWeatherSource source(urls());
    source.start();
    // No event loop runs between start() and stop(), and the checks below do not wait: stop() has
    // to end the timers and the fetches before it returns.
    source.stop();
    // The cast relies on the Feed values running from 0 to FEED_COUNT - 1.
    for (int feed = 0; feed < SpaceWeatherSource::FEED_COUNT; ++feed) {
        QVERIFY(!source.fetch_timer(Feed(feed))->isActive());
        QVERIFY(!source.is_fetching(Feed(feed)));
    }
}

QTEST_GUILESS_MAIN(TestSpaceWeatherSource)
#include "tst_spaceweathersource.moc"
