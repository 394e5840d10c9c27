// When a side feed fetches again after failing: one, two, four, eight, then
// ten minutes while its window shows, its normal refresh again after a good
// answer or while hidden; and the line its window shows meanwhile.

#include "core/poll/feedfailure.h"
#include "core/poll/feedretry.h"
#include "core/flarelist/flarelistschedule.h"
#include "core/tuning.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds REFRESH = 5min;

UtcTime utc(int hour, int minute, int second)
{
    return std::chrono::sys_days(std::chrono::year(2026) / 6 / 26) + std::chrono::hours(hour) +
           std::chrono::minutes(minute) + std::chrono::seconds(second);
}

} // namespace

class TestFeedRetry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wait_after_answers_data();
    void wait_after_answers();
    void flare_list_retries_by_the_clock();
    void failure_text_data();
    void failure_text();
};

void TestFeedRetry::wait_after_answers_data()
{
    // The answers in order, oldest first: '+' a good one, '-' a failure.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("minutes");

    QTest::newRow("none yet") << u""_s << true << 5;
    QTest::newRow("good") << u"+"_s << true << 5;
    QTest::newRow("1 failure") << u"-"_s << true << 1;
    QTest::newRow("2 failures") << u"--"_s << true << 2;
    QTest::newRow("3 failures") << u"---"_s << true << 4;
    QTest::newRow("4 failures") << u"----"_s << true << 8;
    QTest::newRow("5 failures: capped") << u"-----"_s << true << 10;
    QTest::newRow("6 failures: capped") << u"------"_s << true << 10;
    QTest::newRow("a day of failures") << QString(288, u'-') << true << 10;
    QTest::newRow("good after failures: reset") << u"----+"_s << true << 5;
    QTest::newRow("failure after the reset starts over") << u"----+-"_s << true << 1;
    QTest::newRow("hidden: the normal pace") << u"---"_s << false << 5;
}

void TestFeedRetry::wait_after_answers()
{
    QFETCH(QString, answers);
    QFETCH(bool, shown);
    QFETCH(int, minutes);

    FeedRetry retry(REFRESH);
    for (const QChar answer : answers)
        retry.answered(answer == u'+');
    QCOMPARE(retry.wait(shown), std::chrono::milliseconds(std::chrono::minutes(minutes)));
}

void TestFeedRetry::flare_list_retries_by_the_clock()
{
    // A fake monotonic clock: the schedule reads only the instants it is given.
    FlareListSchedule schedule;
    auto now = FlareListSchedule::Clock::time_point() + 1000h;
    const auto due_in = [&] { return schedule.next_fetch_in(true, now); };

    QCOMPARE(due_in(), std::optional(0ms));
    // Each attempt answers 5 s after it starts, and fails; the next one is
    // due the backoff's wait after that answer.
    for (const auto wait : {1min, 2min, 4min, 8min, 10min, 10min}) {
        schedule.fetch_started(now);
        now += 5s;
        schedule.fetch_failed(now);
        QCOMPARE(due_in(), std::optional<std::chrono::milliseconds>(wait));
        now += wait - 1s;
        QCOMPARE(due_in(), std::optional<std::chrono::milliseconds>(1s));
        now += 1s;
        QCOMPARE(due_in(), std::optional(0ms));
    }
    // A good answer: back to the normal refresh, counted from the attempt.
    schedule.fetch_started(now);
    now += 5s;
    schedule.fetch_answered();
    QCOMPARE(schedule.failures(), 0);
    QCOMPARE(due_in(), std::optional<std::chrono::milliseconds>(FLARE_LIST_REFRESH - 5s));
    // And nothing at all while no window wants the list, failing or not.
    schedule.fetch_started(now + FLARE_LIST_REFRESH);
    schedule.fetch_failed(now + FLARE_LIST_REFRESH);
    QCOMPARE(schedule.next_fetch_in(false, now + FLARE_LIST_REFRESH + 2min), std::nullopt);
}

void TestFeedRetry::failure_text_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    QTest::newRow("404") << int(FeedFailure::Kind::status) << 404
                         << u"SWPC flare list: server answered 404 at 12:03 UTC, retrying at 12:05"_s;
    QTest::newRow("no answer") << int(FeedFailure::Kind::no_answer) << 0
                               << u"SWPC flare list: no answer at 12:03 UTC, retrying at 12:05"_s;
    QTest::newRow("broken body") << int(FeedFailure::Kind::broken_body) << 200
                                 << u"SWPC flare list: a broken body at 12:03 UTC, retrying at 12:05"_s;
    QTest::newRow("too large") << int(FeedFailure::Kind::oversized) << 200
                               << u"SWPC flare list: an answer too large at 12:03 UTC, retrying at 12:05"_s;
}

void TestFeedRetry::failure_text()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, expected);

    const FeedFailure failure{FeedFailure::Kind(kind), status};
    QCOMPARE(feed_retry_text(u"SWPC flare list", failure, utc(12, 3, 41), utc(12, 5, 41)), expected);
}

QTEST_GUILESS_MAIN(TestFeedRetry)
#include "tst_feedretry.moc"
