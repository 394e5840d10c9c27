#pragma once

#include "core/poll/feedretry.h"

#include <QString>

#include <chrono>
#include <optional>

// How old the monitor's reading is, judged by when the last usable reading
// arrived on the monotonic clock: the feed's own time tags play no part, so
// the replay of an old day is never stale. An outage, a frozen feed and two
// blind satellites all count as polls without a usable reading.

namespace vantrel {

class ReadingAge final
{
public:
    enum class State { no_data_yet, fresh, stale };

    // `clock` defaults to the system clocks; tests move their own.
    explicit ReadingAge(std::chrono::seconds poll_interval, FeedClock clock = FeedClock::system());

    // The poll interval the threshold is measured in (the Settings choice).
    void set_poll_interval(std::chrono::seconds interval) { m_interval = interval; }
    // A poll brought a usable reading whose newest sample has `time_tag`:
    // fresh again from now, unless the tag is the one already counted (a
    // frozen feed repeats its newest sample, which is no new reading).
    void usable_reading(UtcTime time_tag);

    // Stale once the last usable reading lies more than two poll intervals
    // and a minute back; no_data_yet until the first one.
    State state() const;
    bool stale() const { return state() == State::stale; }
    // Time since the last usable reading arrived; none before the first.
    std::optional<std::chrono::seconds> age() const;

    // "(7 min old)" for the time line while stale; empty otherwise.
    QString age_text() const;
    // "No data since 12:03 UTC (7 min) - retrying" while stale, "No data yet -
    // waiting for the first reading" before the first one; empty while fresh.
    QString status_text() const;
    // The tray tooltip while stale or before the first reading: "Vantrel\n"
    // and status_text(); empty while fresh (the reading's own tooltip stands).
    QString tray_tooltip() const;

private:
    std::chrono::seconds m_interval;
    FeedClock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_last_steady;
    std::optional<UtcTime> m_last_utc;
    std::optional<UtcTime> m_last_tag;
};

// "7 min", "2 h 5 min", "3 d 4 h": a whole-minute duration, rounded down.
QString age_duration_text(std::chrono::seconds age);

} // namespace vantrel
