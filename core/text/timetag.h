#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>
#include <string_view>

// The feed's ISO-8601 time tags and their display form.

namespace vantrel {

// An instant in UTC, to the microsecond.
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

// Reads "YYYY-MM-DD[T| ]HH:MM[:SS[.ffffff]]" with an optional "Z" or numeric
// offset (converted to UTC); a tag without a zone is UTC. A date alone is
// midnight. Anything else, empty included, gives no time point.
std::optional<UtcTime> parse_time_tag(std::string_view tag);
std::optional<UtcTime> parse_time_tag(QStringView tag);

// "2026-08-12 08:55:00 UTC"; "-" when absent.
QString format_time_display(std::optional<UtcTime> time);
// A text is parsed as a time tag first; one that cannot be read comes back unchanged.
QString format_time_display(const QString &text);
// The zero-padded pieces of an instant, UTC, for the texts that show one.
// "12:03": the hour and minute.
QString format_clock_minutes(UtcTime time);
// "12:03:07": the hour, minute and second.
QString format_clock_seconds(UtcTime time);
// "08-12": the month and day.
QString format_month_day(UtcTime time);
// "2026-08-12T12:03:07Z": the feed's own form, to the second.
QString format_time_tag(UtcTime time);
// "2026-08-12-1203": the date and the hour and minute, for file names.
QString format_file_stamp(UtcTime time);

// Seconds between two instants, with fractions (later minus earlier).
inline double seconds_between(UtcTime earlier, UtcTime later)
{
    return std::chrono::duration<double>(later - earlier).count();
}

} // namespace vantrel
