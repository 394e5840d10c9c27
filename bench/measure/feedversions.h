#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The three-day X-ray feed as it stood at each minute of a replayed day: a
// recorded day repeated on four dates, and at each minute the objects of the
// three days up to it, laid out as the live feed sends them.

namespace vantrel::measure {

inline constexpr std::int64_t MINUTES_PER_DAY = 24 * 60;
inline constexpr std::int64_t FEED_SPAN_MINUTES = 3 * MINUTES_PER_DAY;

class FeedVersions final
{
public:
    // Reads a one-day recording in the feed's own layout; empty with `error` set.
    static std::optional<FeedVersions> from_day_file(const QString &path, QString &error);

    // The first minute whose feed holds three whole days; a day of minutes follows it.
    std::int64_t first_full_minute() const { return m_first_minute + FEED_SPAN_MINUTES - 1; }
    // The feed body at `minute` (minutes since the epoch, UTC).
    QByteArray body_at(std::int64_t minute) const;

private:
    struct Object
    {
        std::int64_t minute;
        QByteArray text;
    };
    std::vector<Object> m_objects; // in time order
    std::int64_t m_first_minute = 0;
};

// A gzip member of `data`, as a static file server stores or sends it.
QByteArray gzip(const QByteArray &data, int level = 6);

} // namespace vantrel::measure
