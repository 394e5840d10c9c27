#include "core/flarelistmatch.h"

#include "core/tuning.h"

#include <algorithm>
#include <numeric>

namespace vantrel {

namespace {

constexpr int C_RANK = 2;

UtcTime end_of(const OfficialFlare &flare)
{
    return flare.end ? *flare.end : UtcTime::max();
}

// Whether `candidate` outranks the current summary: peak rows first, then
// the higher flux (the class where a flux does not read), the earlier row on a tie.
bool outranks(const LoggedEvent &candidate, const LoggedEvent *current)
{
    if (!current)
        return true;
    if (candidate.is_peak != current->is_peak)
        return candidate.is_peak;
    if (candidate.flux && current->flux && *candidate.flux != *current->flux)
        return *candidate.flux > *current->flux;
    return candidate.rank > current->rank;
}

} // namespace

ListCoverage flare_list_coverage(const FlareList &list)
{
    return {list.fetched_at - std::chrono::duration_cast<std::chrono::microseconds>(FLARE_LIST_SPAN),
            list.fetched_at};
}

UtcTime flare_list_earliest(const FlareList &list)
{
    UtcTime earliest = flare_list_coverage(list).from;
    for (const OfficialFlare &flare : list.flares)
        earliest = std::min(earliest, flare.begin);
    return earliest;
}

FlareListMatch match_flare_list(std::span<const OfficialFlare> flares, std::span<const LoggedEvent> events,
                                ListCoverage coverage)
{
    // Events by time (log order among equals), flares by begin (list order among equals).
    std::vector<std::size_t> by_time(events.size());
    std::iota(by_time.begin(), by_time.end(), std::size_t(0));
    std::stable_sort(by_time.begin(), by_time.end(),
                     [&](std::size_t a, std::size_t b) { return events[a].time < events[b].time; });
    std::vector<std::size_t> by_begin(flares.size());
    std::iota(by_begin.begin(), by_begin.end(), std::size_t(0));
    std::stable_sort(by_begin.begin(), by_begin.end(),
                     [&](std::size_t a, std::size_t b) { return flares[a].begin < flares[b].begin; });

    // Each flare claims the events in its hours; a later-beginning one takes
    // over what an earlier one claimed. Only the rows inside flares are visited.
    constexpr std::size_t NONE = std::size_t(-1);
    std::vector<std::size_t> owner(events.size(), NONE);
    for (const std::size_t f : by_begin) {
        const OfficialFlare &flare = flares[f];
        const auto first = std::partition_point(by_time.begin(), by_time.end(),
                                                [&](std::size_t e) { return events[e].time < flare.begin; });
        const UtcTime end = end_of(flare);
        for (auto it = first; it != by_time.end() && events[*it].time <= end; ++it)
            owner[std::size_t(it - by_time.begin())] = f;
    }

    FlareListMatch match;
    match.flares.resize(flares.size());
    std::vector<const LoggedEvent *> summary(flares.size(), nullptr);
    for (std::size_t sorted = 0; sorted < by_time.size(); ++sorted) {
        const LoggedEvent &event = events[by_time[sorted]];
        const std::size_t f = owner[sorted];
        if (f == NONE) {
            if (event.rank >= C_RANK && event.time >= coverage.from && event.time <= coverage.to)
                match.unlisted_rows.push_back(event.row);
            continue;
        }
        ++match.flares[f].rows;
        if (outranks(event, summary[f]))
            summary[f] = &event;
    }
    for (std::size_t f = 0; f < flares.size(); ++f) {
        if (summary[f]) {
            match.flares[f].summary_row = summary[f]->row;
            match.flares[f].summary_is_peak = summary[f]->is_peak;
        }
    }
    std::sort(match.unlisted_rows.begin(), match.unlisted_rows.end());
    return match;
}

} // namespace vantrel
