#include "core/poll/graphseries.h"

#include <iterator>

namespace vantrel {

std::shared_ptr<const FluxSeries> GraphSeries::take(const std::shared_ptr<const FluxFetch> &fetch)
{
    const QString satellite = fetch->reading.sat.to_text();
    if (m_previous && m_previous->reading.sat.to_text() != satellite)
        keep_others(*m_previous, satellite);
    m_previous = fetch;
    const FluxSeries &own = fetch->series;
    // Older than the feed's own window: the graph does not reach it.
    if (own.empty())
        m_others.clear();
    else
        m_others.erase(m_others.begin(), m_others.lower_bound(own.front().time));
    // The satellite's own samples of a minute count before another's.
    for (auto it = m_others.begin(); it != m_others.end();)
        it = it->second.satellite.to_text() == satellite ? m_others.erase(it) : std::next(it);
    if (m_others.empty())
        return {fetch, &fetch->series};

    auto merged = std::make_shared<FluxSeries>();
    merged->reserve(own.size() + m_others.size());
    auto other = m_others.cbegin();
    for (const FluxSample &sample : own) {
        for (; other != m_others.cend() && other->first < sample.time; ++other)
            merged->push_back(other->second);
        if (other != m_others.cend() && other->first == sample.time && !is_usable_flux(sample.flux))
            merged->push_back(other->second);
        else
            merged->push_back(sample);
        if (other != m_others.cend() && other->first == sample.time)
            ++other;
    }
    // Another satellite's minutes past the newest own one are not drawn: the
    // graph ends at the reading.
    return merged;
}

void GraphSeries::keep_others(const FluxFetch &previous, const QString &satellite)
{
    for (const FluxSample &sample : previous.series) {
        if (is_usable_flux(sample.flux) && sample.satellite.to_text() != satellite)
            m_others.insert_or_assign(sample.time, sample);
    }
}

} // namespace vantrel
