#pragma once

#include "core/settings/settings.h"
#include "feeds/conditionalclient.h"
#include "feeds/regionrecord.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// The SWPC active region feed: the regions of the newest observation day,
// highest flare risk first.

namespace vantrel {

// Path of the region feed on the SWPC data service (the flux feed's host).
inline constexpr char REGIONS_PATH[] = "/json/solar_regions.json";
inline constexpr std::chrono::seconds REGIONS_TIMEOUT{10};
// Cap on the decoded body: a busy day's feed is about 200 KB.
inline constexpr qsizetype REGIONS_MAX_BODY_BYTES = qsizetype(4) * 1024 * 1024;

// REGIONS_URL: the whole address of the feed on the configured data service.
QString regions_url(const Settings &settings);

// The result of one fetch. `regions` is empty exactly when `day` has no value.
struct RegionFetch
{
    std::optional<QString> day; // the newest `observed_date`
    RegionList regions;         // that day's records, highest risk first
    // Why the fetch failed; none for a good answer, one without a dated record included.
    std::optional<FeedFailure> failure;
};

// Turns a feed body into the newest day and its regions in risk order:
// descending x, m, c flare probability, then area, an empty value counting
// as 0, ties in feed order. Every fault (not JSON, not an array of objects,
// a sort key of the newest day that is neither empty nor a number) and a
// feed without a dated record give the empty result; a fault is a broken body.
RegionFetch parse_solar_regions(const QByteArray &body);

// The feed as the region window fetches it, refresh after refresh: an
// unchanged feed costs a `304 Not Modified` and gives the kept regions back
// (the rules of every feed, in ConditionalClient).
class RegionFeedClient final
{
    Q_DISABLE_COPY_MOVE(RegionFeedClient)

public:
    explicit RegionFeedClient(QString url);

    // One fetch. Never fails towards the caller: every failure is the empty
    // result and leaves the kept regions alone. Blocking, bounded by
    // REGIONS_TIMEOUT: run it off the GUI thread; `cancel` abandons it. An
    // abandoned fetch may still be ending while the next one runs.
    RegionFetch fetch(HttpCancel *cancel = nullptr);

private:
    ConditionalClient<RegionFetch> m_client;
};

// Fetches and parses the feed once, as a new client's first fetch does.
RegionFetch fetch_solar_regions(const QString &url, HttpCancel *cancel = nullptr);

// Reads one JSON object into a record; no value when the text is not a JSON
// object. For tests and tools.
std::optional<RegionRecord> parse_region_record(const QByteArray &json);

} // namespace vantrel
