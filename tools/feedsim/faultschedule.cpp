/*
 * Decides from the tick number alone which fault the simulated feed shows, so the same schedule
 * repeats exactly from run to run.
 */
#include "tools/feedsim/faultschedule.h"

#include <iterator>

namespace vantrel::feedsim {

namespace {

constexpr Fault BROKEN_BODIES[] = {Fault::half_body, Fault::error_object, Fault::html_page};

// With every = 5 the ticks 4, 9 and 14 fall due; zero turns the fault off and avoids a modulo by
// zero.
bool falls_due(std::int64_t tick, int every)
{
    return every > 0 && tick % every == every - 1;
}

} // namespace

FaultSchedule FaultSchedule::outage(std::int64_t first, std::int64_t last)
{
    FaultSchedule schedule;
    schedule.m_outage_first = first;
    schedule.m_outage_last = last;
    return schedule;
}

FaultSchedule FaultSchedule::sprinkled(int unavailable_every, int broken_every)
{
    FaultSchedule schedule;
    schedule.m_unavailable_every = unavailable_every;
    schedule.m_broken_every = broken_every;
    return schedule;
}

Fault FaultSchedule::at(std::int64_t tick) const
{
    if (tick >= m_outage_first && tick <= m_outage_last)
        return Fault::unavailable;
    if (falls_due(tick, m_unavailable_every))
        return Fault::unavailable;
    // With 5, ticks 4, 9 and 14 give indexes 0, 1 and 2, and 19 starts over.
    if (falls_due(tick, m_broken_every))
        return BROKEN_BODIES[(tick / m_broken_every) % std::size(BROKEN_BODIES)];
    return Fault::none;
}

} // namespace vantrel::feedsim
