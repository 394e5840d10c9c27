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
// "12:03": the hour and minute of an instant, UTC.
QString format_clock_minutes(UtcTime time);

// Seconds between two instants, with fractions (later minus earlier).
inline double seconds_between(UtcTime earlier, UtcTime later)
{
    return std::chrono::duration<double>(later - earlier).count();
}

} // namespace vantrel
