/*
 * Adds the retry policy's wait to the last recorded attempt to tell a caller how long to wait.
 */
#include "core/flarelist/flarelistschedule.h"

#include "core/tuning.h"

#include <algorithm>

namespace vantrel {

std::optional<std::chrono::milliseconds> FlareListSchedule::next_fetch_in(bool wanted,
                                                                          Clock::time_point now) const
{
    if (!wanted)
        return std::nullopt;
    if (!m_last)
        return std::chrono::milliseconds(0);
    const auto due = *m_last + m_retry.wait(true);
    // An overdue fetch gives zero; rounding up keeps a wait from ending before the due time.
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - now));
}

} // namespace vantrel
