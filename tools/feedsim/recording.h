#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A recording of the X-ray feed (a body in the feed's own layout) and what the
// feed would have answered at each of its minutes. The objects keep their text
// as recorded, so bodies look and weigh what the live feed's do.

namespace vantrel::feedsim {

inline constexpr std::int64_t MINUTES_PER_DAY = 24 * 60;
// The feed always holds the last three days; its short file the last six hours.
inline constexpr std::int64_t FEED_SPAN_MINUTES = 3 * MINUTES_PER_DAY;
inline constexpr std::int64_t RECENT_SPAN_MINUTES = 6 * 60;

class Recording final
{
public:
    struct Object
    {
        std::int64_t minute; // minutes since the epoch, UTC
        QByteArray text;     // as recorded
        qsizetype date_at;   // where the time tag's "YYYY-MM-DD" starts in `text`
    };

    // Reads a recording; empty with `error` set when it does not read as the feed.
    static std::optional<Recording> load(const QString &path, QString &error);
    static std::optional<Recording> from_json(const QByteArray &json, QString &error);

    std::int64_t first_minute() const { return m_objects.front().minute; }
    std::int64_t last_minute() const { return m_objects.back().minute; }
    // In time order, in the recording's order within a minute.
    const std::vector<Object> &objects() const { return m_objects; }

    // The feed at `minute`: every object up to it, at most the last three
    // days (or `span_minutes`: RECENT_SPAN_MINUTES for the six-hour file).
    QByteArray body_at(std::int64_t minute, std::int64_t span_minutes = FEED_SPAN_MINUTES) const;

private:
    std::vector<Object> m_objects;
};

// Days since the epoch of a minute since the epoch, rounded down.
std::int64_t day_of(std::int64_t minute);

} // namespace vantrel::feedsim
