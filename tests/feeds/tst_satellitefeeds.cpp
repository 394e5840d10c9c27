// Both satellites' feeds as the poll fetches them, against the feed
// simulation on 127.0.0.1 serving the recorded day as the primary and as a
// secondary: the secondary is asked for only when the primary cannot be
// read, and then both with conditional requests.

#include "feeds/satellitefeeds.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/faultschedule.h"
#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/recording.h"
#include "tools/feedsim/satellitepair.h"

#include <QtTest/QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace vantrel::feedsim;
using namespace std::chrono_literals;

namespace {

// 2012-06-01T00:00Z in minutes since the epoch, and the minutes the tests play.
constexpr std::int64_t JUNE_1 = 22'308'480;
constexpr std::int64_t FIRST = JUNE_1 + 5 * 60;
constexpr std::int64_t ECLIPSE_FIRST = JUNE_1 + 5 * 60 + 10;
constexpr std::int64_t ECLIPSE_LAST = JUNE_1 + 5 * 60 + 20;

Recording recording_of(const QByteArray &json)
{
    QString error;
    const auto recording = Recording::from_json(json, error);
    if (!recording)
        qFatal("recording does not load: %s", qPrintable(error));
    return *recording;
}

// The recorded day on the air, its primary optionally eclipsed and its
// secondary optionally served, both on the minute the test sets.
class Sky final
{
public:
    struct Options
    {
        bool eclipse = false;
        bool secondary = true;
        FaultSchedule faults;
    };

    explicit Sky(Options options)
        : m_recorded(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s)))
        , m_primary(recording_of(options.eclipse ? eclipsed_recording(m_recorded, ECLIPSE_FIRST, ECLIPSE_LAST)
                                                 : m_recorded))
        , m_secondary(recording_of(secondary_recording(m_recorded)))
        , m_server([this](std::int64_t at) { return m_primary.body_at(at); }, [this] { return m_minute.load(); },
                   {FeedServer::Validators::minute_tag, 6})
    {
        m_server.set_faults([faults = options.faults](std::int64_t at) { return faults.at(at); });
        if (options.secondary)
            m_server.serve_secondary([this](std::int64_t at) { return m_secondary.body_at(at); });
        if (!m_server.start())
            qFatal("the feed simulation does not start");
        m_feeds = std::make_unique<SatelliteFeeds>(
            FluxFeedUrls{m_server.host_url() + QLatin1StringView(FLUX_FEED_PATH)},
            FluxFeedUrls{m_server.host_url() + QLatin1StringView(SECONDARY_FLUX_FEED_PATH)});
    }

    // Two polls a minute from `from` to `to`, 30 s apart on the monotonic clock.
    std::vector<SatelliteChoice> poll(std::int64_t from, std::int64_t to)
    {
        std::vector<SatelliteChoice> choices;
        for (m_minute = from; m_minute <= to; ++m_minute) {
            for (int i = 0; i < 2; ++i, m_now += 30s) {
                const SatelliteFetches fetches = m_feeds->fetch(m_failover, m_now);
                choices.push_back(m_failover.choose(fetches.primary, fetches.secondary, m_now));
            }
        }
        return choices;
    }

    const FeedServer &server() const { return m_server; }

private:
    QByteArray m_recorded;
    Recording m_primary;
    Recording m_secondary;
    std::atomic<std::int64_t> m_minute = FIRST;
    FeedServer m_server;
    std::unique_ptr<SatelliteFeeds> m_feeds;
    SatelliteFailover m_failover;
    SatelliteFailover::Instant m_now{};
};

} // namespace

class TestSatelliteFeeds final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_healthy_primary_never_asks_for_the_secondary_data();
    void a_healthy_primary_never_asks_for_the_secondary();
    void the_primary_failing_with_http_errors_reads_the_secondary();
    void an_eclipse_polls_both_with_conditional_requests();
    void a_missing_secondary_in_eclipse_is_an_outage();
};

void TestSatelliteFeeds::a_healthy_primary_never_asks_for_the_secondary_data()
{
    QTest::addColumn<bool>("secondary_served");
    QTest::newRow("secondary served") << true;
    QTest::newRow("secondary missing (404)") << false;
}

void TestSatelliteFeeds::a_healthy_primary_never_asks_for_the_secondary()
{
    QFETCH(bool, secondary_served);
    Sky sky({false, secondary_served, {}});
    for (const SatelliteChoice &choice : sky.poll(FIRST, FIRST + 6)) {
        QCOMPARE(choice.role, FeedRole::primary);
        QCOMPARE(choice.cause, FailoverCause::none);
        QVERIFY(choice.fetch);
    }
    QCOMPARE(sky.server().requests(), 14);
    QCOMPARE(sky.server().secondary_requests(), 0);
}

void TestSatelliteFeeds::the_primary_failing_with_http_errors_reads_the_secondary()
{
    // 503 for ten minutes: each poll asks the secondary and reads it.
    Sky sky({false, true, FaultSchedule::outage(ECLIPSE_FIRST, ECLIPSE_LAST)});
    const std::vector<SatelliteChoice> choices = sky.poll(FIRST, ECLIPSE_LAST + 6);
    const auto at = [&choices](std::int64_t minute) { return choices[std::size_t(2 * (minute - FIRST))]; };
    QCOMPARE(at(ECLIPSE_FIRST - 1).role, FeedRole::primary);
    QCOMPARE(at(ECLIPSE_FIRST).role, FeedRole::secondary);
    QCOMPARE(at(ECLIPSE_FIRST).cause, FailoverCause::primary_failed);
    QCOMPARE(at(ECLIPSE_FIRST).fetch->reading.sat.to_text(), u"14"_s);
    QCOMPARE(at(ECLIPSE_LAST).role, FeedRole::secondary);
    // The primary answers again with its whole, good, history, but a series
    // that was complete all along proves nothing: it is read again once it
    // has delivered five new minutes since it failed.
    QCOMPARE(at(ECLIPSE_LAST + 1).role, FeedRole::secondary);
    QCOMPARE(at(ECLIPSE_LAST + 4).role, FeedRole::secondary);
    QCOMPARE(at(ECLIPSE_LAST + 4).cause, FailoverCause::primary_settling);
    QCOMPARE(at(ECLIPSE_LAST + 5).role, FeedRole::primary);
    // Asked on every poll until then, and once more by the poll that returns.
    QCOMPARE(sky.server().secondary_requests(), 2 * int(ECLIPSE_LAST + 4 - ECLIPSE_FIRST + 1) + 1);
}

void TestSatelliteFeeds::an_eclipse_polls_both_with_conditional_requests()
{
    Sky sky({true, true, {}});
    const std::vector<SatelliteChoice> choices = sky.poll(FIRST, ECLIPSE_LAST + 6);
    const auto at = [&choices](std::int64_t minute, int poll = 0) {
        return choices[std::size_t(2 * (minute - FIRST) + poll)];
    };
    QCOMPARE(at(ECLIPSE_FIRST).role, FeedRole::secondary);
    QCOMPARE(at(ECLIPSE_FIRST).cause, FailoverCause::primary_blind);
    QCOMPARE(at(ECLIPSE_LAST + 4).role, FeedRole::secondary);
    QCOMPARE(at(ECLIPSE_LAST + 5).role, FeedRole::primary);
    // During the fail-over the second poll of each minute costs both feeds a
    // 304; the poll that returns asks the secondary once more.
    const int failover_minutes = int(ECLIPSE_LAST + 4 - ECLIPSE_FIRST + 1);
    QCOMPARE(sky.server().secondary_requests(), 2 * failover_minutes + 1);
    QCOMPARE(sky.server().secondary_not_modified(), failover_minutes);
    QVERIFY(sky.server().not_modified() >= failover_minutes);
}

void TestSatelliteFeeds::a_missing_secondary_in_eclipse_is_an_outage()
{
    Sky sky({true, false, {}});
    const std::vector<SatelliteChoice> choices = sky.poll(ECLIPSE_FIRST, ECLIPSE_FIRST + 2);
    for (const SatelliteChoice &choice : choices) {
        QVERIFY(!choice.fetch);
        QCOMPARE(choice.cause, FailoverCause::primary_blind);
    }
}

QTEST_GUILESS_MAIN(TestSatelliteFeeds)
#include "tst_satellitefeeds.moc"
