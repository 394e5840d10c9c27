#pragma once

#include "feeds/feedvalue.h"

#include <QLatin1StringView>
#include <QString>

#include <utility>
#include <vector>

// One active region as the SWPC region feed sends it: every key with its
// value, in feed order. Nothing is converted or checked here.

namespace vantrel {

class RegionRecord final
{
public:
    using Field = std::pair<QString, FeedValue>;

    // The value of `key`; a missing key reads as absent, like a null one.
    const FeedValue &value(QLatin1StringView key) const;
    // The display text of `key`'s value; empty when absent.
    QString text(QLatin1StringView key) const { return value(key).display_text(); }
    bool is_absent(QLatin1StringView key) const { return value(key).is_absent(); }
    bool is_empty(QLatin1StringView key) const { return value(key).is_empty(); }

    // Sets a key; a key the feed repeats keeps its last value.
    void set(const QString &key, FeedValue value);
    const std::vector<Field> &fields() const { return m_fields; }

    bool operator==(const RegionRecord &other) const = default;

private:
    std::vector<Field> m_fields;
};

using RegionList = std::vector<RegionRecord>;

} // namespace vantrel
