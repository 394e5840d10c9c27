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
inline constexpr std::size_t REGION_LOCATION_COLUMN = 1;
inline constexpr std::size_t REGION_AREA_COLUMN = 4;
inline constexpr std::size_t REGION_STATUS_COLUMN = 9;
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
    // What a cell's text stands for, where it is more than the text; empty otherwise.
    std::array<QString, REGION_COLUMN_COUNT> tips;
};

// A feed value in words: the short text a cell or row shows and, where the
// text needs it, what it means with SWPC's own code.
struct RegionText
{
    QString text;
    QString tip;
};

// The region's place on the disk, rebuilt from its latitude and longitude
// (east positive) where the feed sends them: "S06E46", and "N17W100" where
// SWPC's six-letter `location` can only say "N17W0*"; the tip in words
// ("17° north, 100° west of the central meridian, behind the west limb").
// Without them the `location` of the form "N08W64" is read; anything else
// shows "Unknown" with SWPC's text in the tip. "-" when nothing was sent.
RegionText region_location_text(const RegionRecord &record);

// SWPC's status letter in words. Its codes are not published; what the
// recorded month of the feed shows is named: "d" on the day a region has
// turned past the west limb ("Off disk"), "f" while it is on the
// visible disk ("On disk"). Any other code reads "Other", with the code in
// the tip. "-" when none was sent.
RegionText region_status_text(const FeedValue &status);

// "920 MSH" (millionths of the solar hemisphere) for a numeric area; a
// text is shown as sent, "-" only when absent.
RegionText region_area_text(const FeedValue &area);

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
