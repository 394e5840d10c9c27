#pragma once

#include "core/flarelist/officialflare.h"
#include "core/settings/settings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// SWPC's own list of the last seven days' flares: the official begin, peak and
// end of each one, oldest first.

namespace vantrel {

inline constexpr char FLARE_LIST_PATH[] = "/json/goes/primary/xray-flares-7-day.json";
// Bound on connecting and on each wait for data, as for the other feeds.
inline constexpr std::chrono::seconds FLARE_LIST_TIMEOUT{10};
// Largest decoded body taken: a busy week is some 100 flares of 400 bytes.
inline constexpr qsizetype FLARE_LIST_MAX_BODY_BYTES = qsizetype(1) * 1024 * 1024;
// Longest class or satellite text taken from the list ("X12.3", "GOES-16").
inline constexpr qsizetype FLARE_LIST_TEXT_CAP = 16;

// The whole address of the list on the configured data service.
QString flare_list_url(const Settings &settings);

// Turns a body into the flares it lists, by begin time. A body that is not
// JSON, not an array or over FLARE_LIST_MAX_BODY_BYTES gives no list; a record with
// a field of the wrong kind, a time that does not read (other than "Unk"),
// a class or satellite that is not a short plain text, a peak flux that is
// not a positive number, or times out of order is skipped and counted. A
// flare in progress has "Unk" or null for its peak and end.
std::optional<FlareList> parse_flare_list(const QByteArray &body);

} // namespace vantrel
