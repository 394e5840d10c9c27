#pragma once

#include "tools/feedsim/recording.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The first day of a recording played over and over, its dates moving on, so
// that every minute from the third day on has a feed of three whole days: the
// size of the live feed from the first poll, for as long as a run needs.

namespace vantrel::feedsim {

class RepeatedDay final
{
public:
    // The objects of the recording's first UTC day; later days are left out.
    explicit RepeatedDay(const Recording &recording);

    // The first minute whose feed holds three whole days.
    std::int64_t first_full_minute() const { return m_first_day * MINUTES_PER_DAY + FEED_SPAN_MINUTES - 1; }
    // The feed at `minute`: the day's objects on each date of the three days
    // up to it (or of `span_minutes`: RECENT_SPAN_MINUTES for the six-hour file).
    QByteArray body_at(std::int64_t minute, std::int64_t span_minutes = FEED_SPAN_MINUTES) const;

private:
    struct Object
    {
        std::int64_t minute_of_day;
        QByteArray text;
        qsizetype date_at;
    };

    std::int64_t m_first_day = 0;  // days since the epoch
    std::vector<Object> m_objects; // in time order
    qsizetype m_day_bytes = 0;
};

} // namespace vantrel::feedsim
