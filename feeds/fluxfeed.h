#pragma once

#include "core/flare/fluxreading.h"
#include "core/settings/settings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

// The GOES X-ray flux feed: the newest reading and the long-band series.

namespace vantrel {

// Path of the three-day feed on the SWPC data service.
inline constexpr char FLUX_FEED_PATH[] = "/json/goes/primary/xrays-3-day.json";
// The secondary satellite's feed, same layout: read while the primary cannot be.
inline constexpr char SECONDARY_FLUX_FEED_PATH[] = "/json/goes/secondary/xrays-3-day.json";
// The same records for the last six hours: what a poll after the first fetches.
inline constexpr char RECENT_FLUX_FEED_PATH[] = "/json/goes/primary/xrays-6-hour.json";
inline constexpr char SECONDARY_RECENT_FLUX_FEED_PATH[] = "/json/goes/secondary/xrays-6-hour.json";
// The band the monitor follows.
inline constexpr std::string_view LONG_BAND = "0.1-0.8nm";
// The short band, drawn on the graph beside the long one.
inline constexpr std::string_view SHORT_BAND = "0.05-0.4nm";
// Bound on connecting and on each wait for data from the server.
inline constexpr std::chrono::seconds FLUX_FEED_TIMEOUT{10};
// Cap on the decoded body of either satellite's feed: the three-day feed is about 1.8 MB.
inline constexpr qsizetype FLUX_FEED_MAX_BODY_BYTES = qsizetype(16) * 1024 * 1024;

// Where one satellite's feed lives: the three-day file and its six-hour
// file (empty: the three-day file every poll).
struct FluxFeedUrls
{
    QString full;
    QString recent{};
};

// The whole address of the feed on the configured data service.
QString flux_feed_url(const Settings &settings);
QString secondary_flux_feed_url(const Settings &settings);
// Both files of each satellite on the configured data service.
FluxFeedUrls primary_flux_feed(const Settings &settings);
FluxFeedUrls secondary_flux_feed(const Settings &settings);

// Turns a feed body into the reading and the series. Any fault (not JSON, not
// an array, an element that is not an object, a flux that is not a number)
// gives the outage reading; so does a body without one usable sample. Each
// long-band object passes checked_sample (core/flare/samplecheck.h) against
// `now` (the system clock when none) or is left out, and a minute sent with
// two fluxes is a gap.
FluxFetch parse_flux_feed(const QByteArray &body, std::optional<UtcTime> now = std::nullopt);

// Fetches and parses the feed once, giving up after `timeout` without data.
// Never fails towards the caller: every failure is the outage reading with
// an empty series.
FluxFetch fetch_flux_series(const QString &url, std::chrono::milliseconds timeout = FLUX_FEED_TIMEOUT);

} // namespace vantrel
