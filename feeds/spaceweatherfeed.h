#pragma once

#include "core/settings/settings.h"
#include "core/spaceweather/spaceweather.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// SWPC's space-weather files on the data service: the >=10 MeV integral
// proton flux (primary and secondary satellite), the planetary K index (its
// 3-hour values and its 1-minute estimate), the NOAA scales file and the
// alerts. Every parser takes both numbers and numeric strings where SWPC
// writes a number (it has served either), treats null as absent, skips a
// record that does not read and counts it, and gives nothing for a body
// that is not JSON, not of the file's shape or over its cap. A sample's time
// is read as the X-ray feed's: whole, and at most MAX_FEED_LEAD ahead of
// `now` (the system clock when none); a record dated further ahead is skipped.

namespace vantrel {

inline constexpr char PROTONS_PRIMARY_PATH[] = "/json/goes/primary/integral-protons-1-day.json";
inline constexpr char PROTONS_SECONDARY_PATH[] = "/json/goes/secondary/integral-protons-1-day.json";
inline constexpr char KP_PATH[] = "/products/noaa-planetary-k-index.json";
inline constexpr char KP_MINUTE_PATH[] = "/json/planetary_k_index_1m.json";
inline constexpr char SCALES_PATH[] = "/products/noaa-scales.json";
inline constexpr char ALERTS_PATH[] = "/products/alerts.json";

// Bound on connecting and on each wait for data, as for the other feeds.
inline constexpr std::chrono::seconds SPACE_WEATHER_TIMEOUT{10};
// Largest decoded bodies taken. A day of protons is 288 times eight
// energies of some 110 bytes (250 KB); the Kp file a week of 60 bytes; the
// 1-minute file some 400 records of 80 bytes; the scales file 1.5 KB;
// alerts some 150 messages of up to 4 KB.
inline constexpr qsizetype PROTONS_MAX_BODY_BYTES = qsizetype(2) * 1024 * 1024;
inline constexpr qsizetype KP_MAX_BODY_BYTES = qsizetype(256) * 1024;
inline constexpr qsizetype KP_MINUTE_MAX_BODY_BYTES = qsizetype(512) * 1024;
inline constexpr qsizetype SCALES_MAX_BODY_BYTES = qsizetype(64) * 1024;
inline constexpr qsizetype ALERTS_MAX_BODY_BYTES = qsizetype(2) * 1024 * 1024;
// Longest alert message kept, and most alerts kept (newest first).
inline constexpr qsizetype ALERT_MESSAGE_CAP = 16 * 1024;
inline constexpr qsizetype ALERTS_KEPT = 200;

// The whole addresses on the configured data service.
QString protons_primary_url(const Settings &settings);
QString protons_secondary_url(const Settings &settings);
QString kp_url(const Settings &settings);
QString kp_minute_url(const Settings &settings);
QString scales_url(const Settings &settings);
QString alerts_url(const Settings &settings);

// The ">=10 MeV" records of an integral-proton file (the others are left
// alone); a flux that is negative or not finite is skipped. A file without
// one good >=10 MeV record gives nothing.
std::optional<ProtonSeries> parse_protons(const QByteArray &body, std::optional<UtcTime> now = std::nullopt);

// noaa-planetary-k-index.json in either of SWPC's forms: a header row and
// rows of strings (before 2026), or objects ("Kp" or "kp"). A record whose
// "observed" field says "estimated" is an estimate; "predicted" records are
// skipped. Kp outside 0-9 is skipped.
std::optional<KpSeries> parse_kp(const QByteArray &body, std::optional<UtcTime> now = std::nullopt);

// planetary_k_index_1m.json: "estimated_kp", or the "kp" label ("3M" 2.67,
// "3Z" 3.00, "3P" 3.33) where it is absent.
std::optional<KpMinuteSeries> parse_kp_minute(const QByteArray &body,
                                               std::optional<UtcTime> now = std::nullopt);

// noaa-scales.json; nothing when none of its days reads.
std::optional<NoaaScales> parse_scales(const QByteArray &body);

// alerts.json, newest first, at most ALERTS_KEPT.
std::optional<SpaceAlerts> parse_alerts(const QByteArray &body);

} // namespace vantrel
