/*
 * Works out how long a side feed waits before its next fetch, and supplies the real clocks.
 */
#include "core/poll/feedretry.h"

#include "core/tuning.h"

#include <algorithm>

namespace vantrel {

std::chrono::milliseconds FeedRetry::wait(bool shown) const
{
    if (!shown || m_failures == 0)
        return m_refresh;
    std::chrono::milliseconds wait = FEED_RETRY_FIRST;
    // The third failure doubles the first wait twice. Stopping at the maximum also keeps a long
    // run of failures from overflowing the wait.
    for (int failure = 1; failure < m_failures && wait < FEED_RETRY_MAX; ++failure)
        wait *= 2;
    return std::min<std::chrono::milliseconds>(wait, FEED_RETRY_MAX);
}

FeedClock FeedClock::system()
{
    return {[] { return std::chrono::steady_clock::now(); },
            [] {
                return std::chrono::time_point_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now());
            }};
}

} // namespace vantrel
