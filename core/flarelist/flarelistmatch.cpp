#include "core/flarelist/flarelistmatch.h"

#include "core/tuning.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr int C_RANK = 2;
constexpr std::size_t NONE = std::size_t(-1);

// Whether `candidate` outranks the current summary: peak rows first, then
// the higher flux (the class where a flux does not read), the earlier row on a tie.
bool outranks(const LoggedEvent &candidate, const LoggedEvent *current)
{
    if (!current)
        return true;
    if (candidate.is_peak() != current->is_peak())
        return candidate.is_peak();
    if (candidate.flux && current->flux && *candidate.flux != *current->flux)
        return *candidate.flux > *current->flux;
    return candidate.rank > current->rank;
}

// Whether the flux does not fall from `earlier` to `later`; an unknown flux never rises.
bool does_not_fall(const LoggedEvent &earlier, const LoggedEvent &later)
{
    return earlier.flux && later.flux && *later.flux >= *earlier.flux;
}

// The rows, in time order, grouped into the flares the monitor logged by the
// rule match_flare_list states.
class LoggedFlares final
{
public:
    explicit LoggedFlares(std::span<const LoggedEvent *const> sorted)
        : m_sorted(sorted)
        , m_flare_of(sorted.size(), NONE)
    {
        for (std::size_t i = 0; i < sorted.size(); ++i)
            take(i);
    }

    std::size_t count() const { return m_peak_of.size(); }
    // The logged flare of the row at `position` in time order; NONE outside every one.
    std::size_t flare_of(std::size_t position) const { return m_flare_of[position]; }

private:
    void take(std::size_t i)
    {
        const LoggedEvent &row = *m_sorted[i];
        if (row.rank < 0)
            return; // a row without a class says nothing of the flux
        const bool high = row.rank >= C_RANK;
        switch (row.note) {
        case LoggedNote::RiseOnset:
            m_open = NONE;
            m_climb = {i};
            if (high)
                open_flare();
            return;
        case LoggedNote::Decay:
            if (const std::size_t flare = m_open != NONE ? m_open : m_last; flare != NONE)
                m_flare_of[i] = flare;
            return;
        case LoggedNote::Peak:
            if (m_open == NONE)
                open_flare();
            else if (m_peak_of[m_open] != NONE)
                split_before(i);
            m_flare_of[i] = m_open;
            m_peak_of[m_open] = i;
            return;
        case LoggedNote::Other:
            break;
        }
        if (high) {
            if (m_open == NONE)
                open_flare();
            m_flare_of[i] = m_open;
        } else if (m_open != NONE) {
            m_open = NONE; // back below C: the quiet after the flare
        } else if (!m_climb.empty()) {
            if (does_not_fall(*m_sorted[m_climb.back()], row))
                m_climb.push_back(i);
            else
                m_climb.clear(); // the rise ended below C
        }
    }

    // Opens a flare with the climb that led to it.
    void open_flare()
    {
        m_open = m_last = count();
        m_peak_of.push_back(NONE);
        for (const std::size_t position : m_climb)
            m_flare_of[position] = m_open;
        m_climb.clear();
    }

    // A second peak row at `peak` in the open flare: a new flare takes the
    // rows just before it whose flux does not fall toward it.
    void split_before(std::size_t peak)
    {
        const std::size_t before = m_open;
        open_flare();
        const LoggedEvent *next = m_sorted[peak];
        for (std::size_t k = peak - 1; k > m_peak_of[before]; --k) {
            if (m_flare_of[k] != before)
                continue;
            const LoggedEvent &row = *m_sorted[k];
            if (row.note == LoggedNote::Decay || !does_not_fall(row, *next))
                break;
            m_flare_of[k] = m_open;
            next = &row;
        }
    }

    std::span<const LoggedEvent *const> m_sorted;
    std::vector<std::size_t> m_flare_of;
    std::vector<std::size_t> m_peak_of; // per flare: the position of its peak row, NONE without one
    std::size_t m_open = NONE;          // the flare rows of C and higher join
    std::size_t m_last = NONE;          // the latest flare opened
    std::vector<std::size_t> m_climb;   // a rise_onset and the rows after it, not yet at C
};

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

FlareSpan official_flare_span(const OfficialFlare &flare, UtcTime open_end)
{
    return {flare.begin, flare.end ? *flare.end : std::max(open_end, flare.begin)};
}

OfficialFlareSpans::OfficialFlareSpans(std::span<const OfficialFlare> flares, UtcTime open_end)
{
    m_by_begin.reserve(flares.size());
    for (std::size_t i = 0; i < flares.size(); ++i)
        m_by_begin.push_back({official_flare_span(flares[i], open_end), i});
    std::stable_sort(m_by_begin.begin(), m_by_begin.end(),
                     [](const Entry &a, const Entry &b) { return a.span.begin < b.span.begin; });
    m_latest_end.reserve(m_by_begin.size());
    for (const Entry &entry : m_by_begin)
        m_latest_end.push_back(m_latest_end.empty() ? entry.span.end
                                                    : std::max(m_latest_end.back(), entry.span.end));
}

std::optional<std::size_t> OfficialFlareSpans::owner_at(UtcTime time, std::chrono::microseconds margin) const
{
    const UtcTime latest_begin = time + margin;
    const auto begun = std::partition_point(m_by_begin.begin(), m_by_begin.end(), [&](const Entry &entry) {
        return entry.span.begin <= latest_begin;
    });
    return owner_among(std::size_t(begun - m_by_begin.begin()), time, margin);
}

std::optional<std::size_t> OfficialFlareSpans::owner_among(std::size_t begun, UtcTime time,
                                                           std::chrono::microseconds margin) const
{
    // The last to begin first: going back from the latest begin that can
    // hold the time, until no earlier span reaches it.
    const UtcTime earliest_end = time - margin;
    for (std::size_t i = begun; i-- > 0;) {
        if (m_latest_end[i] < earliest_end)
            break;
        if (m_by_begin[i].span.end >= earliest_end)
            return m_by_begin[i].index;
    }
    return std::nullopt;
}

std::optional<std::size_t> OfficialFlareSpans::Sweep::owner_at(UtcTime time)
{
    const std::vector<Entry> &spans = m_spans.m_by_begin;
    while (m_begun < spans.size() && spans[m_begun].span.begin <= time)
        ++m_begun;
    return m_spans.owner_among(m_begun, time, {});
}

FlareListMatch match_flare_list(std::span<const OfficialFlare> flares, std::span<const LoggedEvent> events,
                                ListCoverage coverage)
{
    // Events by time, log order among equals.
    std::vector<const LoggedEvent *> sorted;
    sorted.reserve(events.size());
    for (const LoggedEvent &event : events)
        sorted.push_back(&event);
    const auto earlier = [](const LoggedEvent *a, const LoggedEvent *b) { return a->time < b->time; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), earlier)) // the History tab keeps them in order
        std::stable_sort(sorted.begin(), sorted.end(), earlier);

    // The official flare whose hours hold each row.
    const OfficialFlareSpans spans(flares, UtcTime::max());
    OfficialFlareSpans::Sweep sweep(spans);
    std::vector<std::size_t> owner(sorted.size(), NONE);
    for (std::size_t i = 0; i < sorted.size(); ++i)
        owner[i] = sweep.owner_at(sorted[i]->time).value_or(NONE);

    // Each logged flare stands at its peak row, or its highest row; that
    // row's time says whose its rows outside every span are.
    const LoggedFlares logged(sorted);
    std::vector<std::size_t> stands(logged.count(), NONE);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::size_t f = logged.flare_of(i);
        if (f != NONE && outranks(*sorted[i], stands[f] == NONE ? nullptr : sorted[stands[f]]))
            stands[f] = i;
    }
    constexpr std::size_t UNLISTED = NONE - 1;
    std::vector<std::size_t> claimed_by(logged.count(), NONE);
    for (std::size_t f = 0; f < logged.count(); ++f) {
        const UtcTime time = sorted[stands[f]]->time;
        std::optional<std::size_t> official;
        if (owner[stands[f]] != NONE)
            official = owner[stands[f]];
        else
            official = spans.owner_at(time, FLARE_LIST_PEAK_MARGIN);
        if (official)
            claimed_by[f] = *official;
        else if (time >= coverage.from && time <= coverage.to)
            claimed_by[f] = UNLISTED;
    }

    FlareListMatch match;
    match.flares.resize(flares.size());
    std::vector<const LoggedEvent *> summary(flares.size(), nullptr);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const LoggedEvent &event = *sorted[i];
        std::size_t f = owner[i];
        if (f == NONE && logged.flare_of(i) != NONE)
            f = claimed_by[logged.flare_of(i)];
        if (f == UNLISTED)
            match.unlisted_rows.push_back(event.row);
        if (f == NONE || f == UNLISTED)
            continue;
        ++match.flares[f].rows;
        if (outranks(event, summary[f]))
            summary[f] = &event;
    }
    for (std::size_t f = 0; f < flares.size(); ++f) {
        if (summary[f]) {
            match.flares[f].summary_row = summary[f]->row;
            match.flares[f].summary_is_peak = summary[f]->is_peak();
        }
    }
    std::sort(match.unlisted_rows.begin(), match.unlisted_rows.end());
    return match;
}

} // namespace vantrel
