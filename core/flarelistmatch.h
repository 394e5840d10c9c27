#pragma once

#include "core/officialflare.h"
#include "core/timetag.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// Which rows of the flare log belong to which flare of SWPC's list, on plain
// values: the log's reader turns its rows into LoggedEvents.

namespace vantrel {

// One row of the flare log as the matching sees it.
struct LoggedEvent
{
    UtcTime time;               // the row's event time (UTC)
    qsizetype row = -1;         // where the row is in the log
    int rank = -1;              // class_rank of its class: A 0 ... X 4
    std::optional<double> flux; // its flux, when it reads as a number
    bool is_peak = false;       // a "peak:" row of the phase machine
};

// What the log holds for one official flare.
struct FlareLogMatch
{
    qsizetype rows = 0;         // log rows in the flare's hours
    qsizetype summary_row = -1; // the highest peak row, or else the highest row; -1 without rows
    bool summary_is_peak = false;

    friend bool operator==(const FlareLogMatch &, const FlareLogMatch &) = default;
};

struct FlareListMatch
{
    std::vector<FlareLogMatch> flares; // one per official flare, in the list's order
    // Rows of C class or higher in the list's stretch that no flare covers, ascending.
    std::vector<qsizetype> unlisted_rows;
};

// The stretch of time a list speaks for: from FLARE_LIST_SPAN before its
// fetch to the fetch.
struct ListCoverage
{
    UtcTime from;
    UtcTime to;
};
ListCoverage flare_list_coverage(const FlareList &list);
// The earliest time a log row can matter to the list: the start of its
// coverage or its first begin, whichever is earlier.
UtcTime flare_list_earliest(const FlareList &list);

// Matches log rows to official flares. A flare covers its begin to its end,
// both included; one in progress covers everything from its begin on. A row
// that two flares cover (back to back, or overlapping) belongs to the one
// that began last, so no row counts twice. Rows outside `coverage` are never
// unlisted: the list says nothing about them. Rows in any order.
FlareListMatch match_flare_list(std::span<const OfficialFlare> flares, std::span<const LoggedEvent> events,
                                ListCoverage coverage);

} // namespace vantrel
