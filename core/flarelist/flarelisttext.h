#pragma once

#include "core/flarelist/officialflare.h"
#include "core/text/timetag.h"

#include <QString>

#include <optional>

// The texts that show SWPC's flare list beside the flare log.

namespace vantrel {

// "06-07 06:16" (UTC); "Unk" for an absent time.
QString flare_list_time_text(std::optional<UtcTime> time);
// "43 min", "2 h 05 min"; "in progress" without an end.
QString flare_duration_text(const OfficialFlare &flare);
// "M2.5"; "in progress" without a peak class.
QString flare_peak_text(const OfficialFlare &flare);

// What the flare log holds for an official flare, from the row that stands
// for it: "peak M2.4 at 06:34, 3 rows", "highest C5.1 at 06:20, 1 row";
// "not logged here" without rows.
QString logged_match_text(qsizetype rows, bool is_peak, const QString &flare_class,
                          std::optional<UtcTime> time);

// "SWPC M2.5 · 06:16-06:59", the read-out's name for an official flare;
// "SWPC C1.0 · 06:16- (in progress)" while it lasts.
QString official_flare_name(const OfficialFlare &flare);

// "SWPC flare list (7 days) - 12 flares, fetched 06-07 07:10 UTC", with
// "  ·  2 records skipped" when the list had broken records.
QString flare_list_header_text(const FlareList &list);

} // namespace vantrel
