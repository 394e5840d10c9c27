#pragma once

#include "core/flarelist/officialflare.h"
#include "core/text/timetag.h"

#include <QtGlobal>

#include <chrono>
#include <optional>
#include <span>
#include <vector>

// Which rows of the flare log belong to which flare of SWPC's list, on plain
// values: the log's reader turns its rows into LoggedEvents.

namespace vantrel {

// What a row's note says, as far as the matching cares: the phase machine's
// rows, and everything else (class_change) as Other.
enum class LoggedNote { Other, RiseOnset, Peak, Decay };

// One row of the flare log as the matching sees it.
struct LoggedEvent
{
    UtcTime time;               // the row's event time (UTC)
    qsizetype row = -1;         // where the row is in the log
    int rank = -1;              // FlareClass::rank of its class: A 0 ... X 4
    std::optional<double> flux; // its flux, when it reads as a number
    LoggedNote note = LoggedNote::Other;

    bool is_peak() const { return note == LoggedNote::Peak; }
};

// What the log holds for one official flare.
struct FlareLogMatch
{
    qsizetype rows = 0;         // log rows of the flare: its hours, and the climb and tail around them
    qsizetype summary_row = -1; // the highest peak row, or else the highest row; -1 without rows
    bool summary_is_peak = false;

    friend bool operator==(const FlareLogMatch &, const FlareLogMatch &) = default;
};

struct FlareListMatch
{
    std::vector<FlareLogMatch> flares; // one per official flare, in the list's order
    // Rows of the logged flares SWPC did not list, in the list's stretch, ascending.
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

// An official flare's hours: its begin to its end, both included.
struct FlareSpan
{
    UtcTime begin;
    UtcTime end;
};
// A flare in progress reaches to `open_end` (never before its begin): the
// newest point on the graph, UtcTime::max() for the matching.
FlareSpan official_flare_span(const OfficialFlare &flare, UtcTime open_end);

// Which official flare a time belongs to, the rule the graph and the matching
// share: the flare whose span holds it; where spans overlap (back to back, or
// one inside another) the one that began last, the later in the list among
// equal begins.
class OfficialFlareSpans final
{
public:
    OfficialFlareSpans(std::span<const OfficialFlare> flares, UtcTime open_end);

    // The list index of the flare whose span, widened by `margin` on each
    // side, holds `time`; none outside every one.
    std::optional<std::size_t> owner_at(UtcTime time, std::chrono::microseconds margin = {}) const;

    // owner_at for times in ascending order, each looked up from where the
    // one before was found instead of searched for.
    class Sweep final
    {
    public:
        explicit Sweep(const OfficialFlareSpans &spans)
            : m_spans(spans)
        {
        }
        std::optional<std::size_t> owner_at(UtcTime time);

    private:
        const OfficialFlareSpans &m_spans;
        std::size_t m_begun = 0; // spans that begin at or before the last time
    };

private:
    // The owner among the first `begun` spans by begin, the last to begin first.
    std::optional<std::size_t> owner_among(std::size_t begun, UtcTime time,
                                           std::chrono::microseconds margin) const;

    struct Entry
    {
        FlareSpan span;
        std::size_t index = 0;
    };
    std::vector<Entry> m_by_begin;     // list order among equal begins
    std::vector<UtcTime> m_latest_end; // the latest end of m_by_begin[0..i]
};

// Matches log rows to official flares, rows in any order.
//
// A row inside a flare's span belongs to it (OfficialFlareSpans decides
// between overlapping ones). The rows are also grouped into the flares the
// monitor logged, in time order: a logged flare opens at a rise_onset row,
// whose climb takes in the rows after it while the flux does not fall, or at
// the first row of class C or higher after rows below C; it holds the rows of
// C and higher that follow, through its peak and decay, and ends before the
// next row below C or the next rise_onset. A second peak row opens a new
// flare: the rows just before it whose flux does not fall toward it are its
// climb, the rest stays with the flare before as its tail. A decay row goes
// with the flare before it; a row without a class with none. A logged flare
// stands at its peak row, or at its highest row without one: when that time
// lies in an official span widened by FLARE_LIST_PEAK_MARGIN, the flare's
// rows outside every span (its climb and tail) belong to that official
// flare; otherwise, when it lies in `coverage`, they are unlisted. Rows in no
// logged flare are never unlisted. Rows already in time order are not sorted.
FlareListMatch match_flare_list(std::span<const OfficialFlare> flares, std::span<const LoggedEvent> events,
                                ListCoverage coverage);

} // namespace vantrel
