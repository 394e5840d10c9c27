/*
 * Keeps the fields in a vector in feed order and finds keys by linear search, set() holding each
 * key unique.
 */
#include "feeds/regionrecord.h"

#include <algorithm>

namespace vantrel {

const FeedValue &RegionRecord::value(QLatin1StringView key) const
{
    // Static, so the reference returned for a missing key outlives the call.
    static const FeedValue absent;
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [key](const Field &field) { return field.first == key; });
    return found == m_fields.end() ? absent : found->second;
}

void RegionRecord::set(const QString &key, FeedValue value)
{
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [&key](const Field &field) { return field.first == key; });
    // Overwritten in place: a repeated key stays at its first position.
    if (found != m_fields.end())
        found->second = std::move(value);
    else
        m_fields.emplace_back(key, std::move(value));
}

} // namespace vantrel
