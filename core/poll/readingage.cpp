/*
 * Remembers when the last counted reading arrived and derives a state, an age and display texts
 * from it. usable_reading() sets the tag, the steady instant and the UTC time together, so the
 * other methods test only the steady instant before they use either time. Age comes from the
 * steady clock; the UTC time is only printed.
 */
#include "core/poll/readingage.h"

#include "core/text/numbertext.h"
#include "core/text/timetag.h"
#include "core/tuning.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

ReadingAge::ReadingAge(std::chrono::seconds poll_interval, FeedClock clock)
    : m_interval(poll_interval)
    , m_clock(std::move(clock))
{
}

void ReadingAge::usable_reading(UtcTime time_tag)
{
    // Only equality is tested: a tag earlier than the last one also counts as new and restarts the
    // age.
    if (m_last_tag == time_tag)
        return;
    m_last_tag = time_tag;
    m_last_steady = m_clock.steady();
    m_last_utc = m_clock.utc();
}

std::optional<std::chrono::seconds> ReadingAge::age() const
{
    if (!m_last_steady)
        return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(m_clock.steady() - *m_last_steady);
}

ReadingAge::State ReadingAge::state() const
{
    if (!m_last_steady)
        return State::no_data_yet;
    // Computed on each call, so a changed poll interval applies at once, also to a reading that
    // has already arrived.
    const auto limit = STALE_POLL_INTERVALS * m_interval + std::chrono::seconds(STALE_GRACE_SEC);
    // Compared unrounded: exactly at the limit is not yet stale.
    return m_clock.steady() - *m_last_steady > limit ? State::stale : State::fresh;
}

QString ReadingAge::age_text() const
{
    if (!stale())
        return {};
    // stale() implies a recorded arrival, so age() has a value here.
    return u"("_s + age_duration_text(*age()) + u" old)"_s;
}

QString ReadingAge::status_text() const
{
    switch (state()) {
    case State::no_data_yet:
        return u"No data yet - waiting for the first reading"_s;
    case State::fresh:
        return {};
    case State::stale:
        break;
    }
    return u"No data since "_s + format_clock_minutes(*m_last_utc) + u" UTC ("_s + age_duration_text(*age()) +
           u") - retrying"_s;
}

QString ReadingAge::tray_tooltip() const
{
    const QString status = status_text();
    return status.isEmpty() ? QString() : u"Vantrel\n"_s + status;
}

QString age_duration_text(std::chrono::seconds age)
{
    using namespace std::chrono;
    const auto whole = [](auto value) { return fixed_text(double(value), 0); };
    const long total_minutes = long(floor<minutes>(age).count());
    if (total_minutes < 60)
        return whole(std::max(0L, total_minutes)) + u" min"_s;
    const long total_hours = total_minutes / 60;
    if (total_hours < 24)
        return whole(total_hours) + u" h "_s + whole(total_minutes % 60) + u" min"_s;
    // Minutes are dropped from a day on: 4565 min is 76 h, shown as "3 d 4 h".
    return whole(total_hours / 24) + u" d "_s + whole(total_hours % 24) + u" h"_s;
}

} // namespace vantrel
