#pragma once

#include "core/text/timetag.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What SWPC's space-weather files say, as read: the >=10 MeV proton flux,
// the planetary K index, the NOAA scales with their three-day outlook, and
// the alerts, watches and warnings.

namespace vantrel {

// One 5-minute sample of the >=10 MeV integral proton flux.
struct ProtonSample
{
    UtcTime time;
    double pfu = 0.0;
};

struct ProtonSeries
{
    std::vector<ProtonSample> samples; // by time, one per time tag
    QString satellite;                 // "18"; empty when the file names none
    int skipped = 0;                   // records of the channel that did not read

    std::optional<ProtonSample> latest() const
    {
        if (samples.empty())
            return std::nullopt;
        return samples.back();
    }
};

// One 3-hour planetary K index; the time is the interval's start.
struct KpSample
{
    UtcTime start;
    double kp = 0.0;
    bool estimated = false; // SWPC's estimate, not yet the observed value
};

struct KpSeries
{
    std::vector<KpSample> samples; // by start
    int skipped = 0;
};

// SWPC's 1-minute estimate of the planetary K index.
struct KpMinute
{
    UtcTime time;
    double kp = 0.0;
};

struct KpMinuteSeries
{
    std::vector<KpMinute> samples; // by time
    int skipped = 0;
};

// One day of noaa-scales.json. Every part may be absent (null in the file).
struct ScalesDay
{
    std::optional<UtcTime> stamp;    // DateStamp and TimeStamp
    std::optional<int> r, s, g;      // levels 0-5
    std::optional<int> r_minor_prob; // forecast days: R1-R2 in per cent
    std::optional<int> r_major_prob; // forecast days: R3 or more in per cent
    std::optional<int> s_prob;       // forecast days: S1 or more in per cent
};

// The scales file. Its keys' meanings are SWPC's practice, not documented:
// "-1" the last 24 hours' maximum, "0" the latest observed, "1" to "3" today
// and the two days after it.
struct NoaaScales
{
    std::optional<ScalesDay> day_max;
    std::optional<ScalesDay> now;
    std::array<std::optional<ScalesDay>, 3> outlook;
};

// One alert, watch, warning or summary of /products/alerts.json.
struct SpaceAlert
{
    QString product_id;   // "K05A"
    QString message_code; // "ALTK05", from the message; empty when it names none
    UtcTime issued;
    QString message; // lines joined by "\n", control characters dropped
};

struct SpaceAlerts
{
    std::vector<SpaceAlert> alerts; // newest first
    int skipped = 0;
};

} // namespace vantrel
