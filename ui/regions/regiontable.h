#pragma once

#include "feeds/regionrecord.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// What the region tracker shows for each region: cell texts, risk colours
// and the header line. Plain functions, so tests need no display.

namespace vantrel {

inline constexpr std::size_t REGION_COLUMN_COUNT = 10;
// Columns whose cells turn cyan on an uncoloured row.
inline constexpr std::size_t REGION_C_COLUMN = 6;
inline constexpr std::size_t REGION_M_COLUMN = 7;
inline constexpr std::size_t REGION_X_COLUMN = 8;

enum class RegionRisk { Normal, Elevated, High };

struct RegionRow
{
    std::array<QString, REGION_COLUMN_COUNT> texts;
    // Foreground colour of each cell; empty keeps the style sheet's text colour.
    std::array<QString, REGION_COLUMN_COUNT> colours;
};

// High: x ≥ 5 or m ≥ 20; elevated: m ≥ 10 or c ≥ 40 (percent, empty as 0).
RegionRisk region_risk(const RegionRecord &record);

// The ten cells of a record, in the tracker's column order, with their colours.
RegionRow region_row(const RegionRecord &record);

// Header before the first refresh, after a refresh without data, and with data.
QString region_header_loading();
QString region_header_outage();
QString region_header_text(const QString &day, std::size_t count);

// The magnetic class: `mag_class`, or `mag_string` when that is empty.
const FeedValue &region_mag_value(const RegionRecord &record);

} // namespace vantrel
