/*
 * Turns log table rows into typed events, reading fields as views into the table's own bytes; only
 * the event time can drop a row, whatever its class, flux or note holds.
 */
#include "log/flarelogevents.h"

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"

#include <algorithm>
#include <string_view>

namespace vantrel {

namespace {

std::string_view view_of(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

LoggedNote note_of(QByteArrayView note)
{
    // Case-sensitive; field() has already trimmed blanks before the prefix.
    if (note.startsWith("peak:"))
        return LoggedNote::Peak;
    if (note.startsWith("decay:"))
        return LoggedNote::Decay;
    if (note.startsWith("rise_onset:"))
        return LoggedNote::RiseOnset;
    return LoggedNote::Other;
}

} // namespace

std::vector<LoggedEvent> logged_events(const FlareLogTable &rows, std::optional<UtcTime> since,
                                       qsizetype from)
{
    std::vector<LoggedEvent> events;
    // The clamp keeps a `from` past the end from becoming a huge unsigned count.
    if (!since)
        events.reserve(std::size_t(std::max<qsizetype>(rows.size() - from, 0)));
    for (qsizetype row = from; row < rows.size(); ++row) {
        const auto time = parse_time_tag(view_of(rows.field(row, FlareLogField::EventTime)));
        if (!time || (since && *time < *since))
            continue;
        const QByteArrayView flare_class = rows.field(row, FlareLogField::FlareClass);
        LoggedEvent event;
        event.time = *time;
        // The table's index; skipped rows make it differ from the event's position.
        event.row = row;
        // Only the first byte counts, so M2.5 and M9 rank alike; uchar keeps bytes above 0x7F from
        // sign-extending.
        const QChar letter = flare_class.isEmpty() ? QChar() : QChar(char16_t(uchar(flare_class.front())));
        event.rank = FlareClass::parse(QStringView(&letter, 1)).rank();
        event.flux = parse_number(view_of(rows.field(row, FlareLogField::Flux)));
        event.note = note_of(rows.field(row, FlareLogField::Note));
        events.push_back(event);
    }
    return events;
}

} // namespace vantrel
