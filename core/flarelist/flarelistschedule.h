#pragma once

#include "core/poll/feedretry.h"
#include "core/tuning.h"

#include <chrono>
#include <optional>

// When SWPC's flare list is fetched: at once when a window that shows it
// opens and the last fetch is FLARE_LIST_REFRESH old or more, then every
// FLARE_LIST_REFRESH while one stays open; never while none is. After a
// failed fetch the next comes sooner, as FeedRetry says.

namespace vantrel {

class FlareListSchedule final
{
public:
    using Clock = std::chrono::steady_clock;

    // How long until the next fetch is due: zero when it is due now, none
    // while no window wants the list.
    std::optional<std::chrono::milliseconds> next_fetch_in(bool wanted, Clock::time_point now) const;
    // A fetch started at `now`.
    void fetch_started(Clock::time_point now) { m_last = now; }
    // A fetch given up before it answered (its windows closed): it does not
    // count, so the next opening fetches at once.
    void fetch_abandoned() { m_last = m_before_last; }
    // Records a good answer: the attempt before it is forgotten.
    void fetch_answered()
    {
        m_before_last = m_last;
        m_retry.answered(true);
    }
    // Records a failed answer at `now`: the retry counts from it.
    void fetch_failed(Clock::time_point now)
    {
        m_last = m_before_last = now;
        m_retry.answered(false);
    }
    // Failed answers since the last good one.
    int failures() const { return m_retry.failures(); }

private:
    FeedRetry m_retry{FLARE_LIST_REFRESH};
    std::optional<Clock::time_point> m_last;
    std::optional<Clock::time_point> m_before_last;
};

} // namespace vantrel
