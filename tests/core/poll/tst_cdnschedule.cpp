// When a poll asks the CDN again: with the answer's max-age and Age, not
// before the copy expires and once just after it (margin and jitter later);
// without them, or after a failure, every poll asks.

#include "core/poll/cdnschedule.h"
#include "core/tuning.h"

#include <QtTest/QTest>

using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// Must not exceed CDN_REQUEST_JITTER, or the schedule would cut it and the expected times below
// would no longer match.
constexpr auto JITTER = 120ms;
const CdnSchedule::Instant ANSWERED = CdnSchedule::Instant(1000s);

// The jitter source is passed in, so a fixed one makes each planned request time exact.
CdnSchedule scripted()
{
    return CdnSchedule([] { return JITTER; });
}

} // namespace

// Lets QTest carry both optional types as data columns. The macro belongs at global scope, hence
// the fully qualified name.
Q_DECLARE_METATYPE(std::optional<vantrel::CacheLifetime>)
Q_DECLARE_METATYPE(std::optional<std::chrono::milliseconds>)

class TestCdnSchedule final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void one_request_just_after_the_copy_expires_data();
    void one_request_just_after_the_copy_expires();
    void a_failure_asks_at_the_next_poll();
    void the_jitter_stays_within_its_bound();
};

void TestCdnSchedule::one_request_just_after_the_copy_expires_data()
{
    QTest::addColumn<std::optional<CacheLifetime>>("lifetime");
    QTest::addColumn<std::optional<std::chrono::milliseconds>>("request_after"); // none: every poll asks
    // The expected delay is max-age less Age plus this amount: 60 s with an Age of 45 s leaves 15
    // s, then margin and jitter.
    const std::chrono::milliseconds after_expiry = CDN_REQUEST_MARGIN + JITTER;
    QTest::newRow("a fresh copy") << std::optional(CacheLifetime{60s, 0s})
                                  << std::optional<std::chrono::milliseconds>(60s + after_expiry);
    QTest::newRow("a copy the CDN has held 45 s") << std::optional(CacheLifetime{60s, 45s})
                                                  << std::optional<std::chrono::milliseconds>(15s + after_expiry);
    // Nothing is left of the lifetime (60 - 60 = 0), so no request is planned, just as when Age
    // exceeds max-age.
    QTest::newRow("a copy expiring as it comes") << std::optional(CacheLifetime{60s, 60s})
                                                 << std::optional<std::chrono::milliseconds>();
    QTest::newRow("a copy older than its max-age") << std::optional(CacheLifetime{60s, 90s})
                                                   << std::optional<std::chrono::milliseconds>();
    // One second over the longest accepted lifetime drops the plan altogether; it is not shortened
    // to the limit.
    QTest::newRow("a lifetime past any plan") << std::optional(CacheLifetime{CDN_LONGEST_LIFETIME + 1s, 0s})
                                              << std::optional<std::chrono::milliseconds>();
    QTest::newRow("no headers") << std::optional<CacheLifetime>() << std::optional<std::chrono::milliseconds>();
}

void TestCdnSchedule::one_request_just_after_the_copy_expires()
{
    QFETCH(std::optional<CacheLifetime>, lifetime);
    QFETCH(std::optional<std::chrono::milliseconds>, request_after);
    CdnSchedule schedule = scripted();

    schedule.answered(ANSWERED, lifetime);

    // Without a plan the copy is not current even at the instant of the answer. The return keeps
    // the empty optional from being dereferenced below.
    if (!request_after) {
        QVERIFY(!schedule.next_request());
        QVERIFY(!schedule.kept_copy_current(ANSWERED));
        QVERIFY(!schedule.kept_copy_current(ANSWERED + 1s));
        return;
    }
    QCOMPARE(schedule.next_request(), std::optional(ANSWERED + *request_after));
    // Every poll before it is answered from the kept copy; from it on, one asks.
    for (auto poll = ANSWERED; poll < ANSWERED + *request_after; poll += 10s)
        QVERIFY(schedule.kept_copy_current(poll));
    // The loop's 10 s steps can miss the edge, so it is tested to the millisecond: current 1 ms
    // before the planned time, no longer current at it.
    QVERIFY(schedule.kept_copy_current(ANSWERED + *request_after - 1ms));
    QVERIFY(!schedule.kept_copy_current(ANSWERED + *request_after));
}

void TestCdnSchedule::a_failure_asks_at_the_next_poll()
{
    CdnSchedule schedule = scripted();
    schedule.answered(ANSWERED, CacheLifetime{60s, 0s});
    QVERIFY(schedule.kept_copy_current(ANSWERED + 10s));

    // The same instant, 10 s after the answer, was served from the kept copy just before; a
    // failure drops the plan although the lifetime has 50 s left.
    schedule.failed();

    QVERIFY(!schedule.kept_copy_current(ANSWERED + 10s));
    QVERIFY(!schedule.next_request());
    // An answer without headers after one with them: back to every poll.
    schedule.answered(ANSWERED, CacheLifetime{60s, 0s});
    schedule.answered(ANSWERED + 20s, std::nullopt);
    // 30 s still lies within the 60 s of the earlier answer, so this holds only if the answer
    // without headers replaced that plan.
    QVERIFY(!schedule.kept_copy_current(ANSWERED + 30s));
}

void TestCdnSchedule::the_jitter_stays_within_its_bound()
{
    // The source returns far more than the bound, and the expected time contains only
    // CDN_REQUEST_JITTER: the schedule itself limits what it is given.
    CdnSchedule schedule([] { return 10s; });
    schedule.answered(ANSWERED, CacheLifetime{60s, 0s});
    QCOMPARE(schedule.next_request(), std::optional(ANSWERED + 60s + CDN_REQUEST_MARGIN + CDN_REQUEST_JITTER));
}

QTEST_GUILESS_MAIN(TestCdnSchedule)

#include "tst_cdnschedule.moc"
