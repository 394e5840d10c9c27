// When SWPC's flare list is fetched: at once for a window that opens, then
// every ten minutes while one is open, never while none is.

#include "core/flarelist/flarelistschedule.h"
#include "core/tuning.h"

#include <QtTest/QTest>

using namespace vantrel;
using namespace std::chrono_literals;

class TestFlareListSchedule final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothing_while_no_window_wants_it();
    void first_opening_fetches_at_once();
    void next_fetch_ten_minutes_after_the_last();
    void abandoned_fetch_does_not_count();
};

void TestFlareListSchedule::nothing_while_no_window_wants_it()
{
    FlareListSchedule schedule;
    const auto now = FlareListSchedule::Clock::now();
    QCOMPARE(schedule.next_fetch_in(false, now), std::nullopt);
    schedule.fetch_started(now);
    schedule.fetch_answered();
    QCOMPARE(schedule.next_fetch_in(false, now + 1h), std::nullopt);
}

void TestFlareListSchedule::first_opening_fetches_at_once()
{
    FlareListSchedule schedule;
    QCOMPARE(schedule.next_fetch_in(true, FlareListSchedule::Clock::now()), std::optional(0ms));
}

void TestFlareListSchedule::next_fetch_ten_minutes_after_the_last()
{
    FlareListSchedule schedule;
    const auto start = FlareListSchedule::Clock::now();
    schedule.fetch_started(start);
    schedule.fetch_answered();
    QCOMPARE(schedule.next_fetch_in(true, start),
             std::optional<std::chrono::milliseconds>(FLARE_LIST_REFRESH));
    // Closed and opened again four minutes on: six minutes still to wait.
    QCOMPARE(schedule.next_fetch_in(true, start + 4min), std::optional<std::chrono::milliseconds>(6min));
    QCOMPARE(schedule.next_fetch_in(true, start + 10min), std::optional(0ms));
    QCOMPARE(schedule.next_fetch_in(true, start + 3h), std::optional(0ms));
}

void TestFlareListSchedule::abandoned_fetch_does_not_count()
{
    FlareListSchedule schedule;
    const auto start = FlareListSchedule::Clock::now();
    schedule.fetch_started(start);
    schedule.fetch_answered();
    schedule.fetch_started(start + 10min);
    schedule.fetch_abandoned();
    // The last answered fetch is what counts: due again at once.
    QCOMPARE(schedule.next_fetch_in(true, start + 11min), std::optional(0ms));
}

QTEST_GUILESS_MAIN(TestFlareListSchedule)
#include "tst_flarelistschedule.moc"
