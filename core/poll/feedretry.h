#pragma once

#include "core/text/timetag.h"

#include <chrono>
#include <functional>

// When a side feed (SWPC's flare list, the active regions) fetches again
// after an answer, and the clocks it reads to decide and to say so.

namespace vantrel {

// The wait before a side feed's next fetch: its normal refresh after a good
// answer; after failures in a row, while its window shows, FEED_RETRY_FIRST
// for the first and twice the wait before for each next one, at most
// FEED_RETRY_MAX. A feed whose window is hidden keeps its normal pace:
// nobody is waiting for it.
class FeedRetry final
{
public:
    explicit FeedRetry(std::chrono::milliseconds refresh)
        : m_refresh(refresh)
    {
    }

    // One more answer: a good one ends a run of failures, a failure adds to it.
    void answered(bool ok) { m_failures = ok ? 0 : m_failures + 1; }
    // From the last answer to the next fetch.
    std::chrono::milliseconds wait(bool shown) const;
    // Failures since the last good answer.
    int failures() const { return m_failures; }

private:
    std::chrono::milliseconds m_refresh;
    int m_failures = 0;
};

// The clocks a side feed reads: the monotonic one times its fetches, the UTC
// one stamps what its window says. Tests pass clocks they move by hand.
struct FeedClock
{
    std::function<std::chrono::steady_clock::time_point()> steady;
    std::function<UtcTime()> utc;

    static FeedClock system();
};

} // namespace vantrel
