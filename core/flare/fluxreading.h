#pragma once

#include "core/flare/flareclass.h"
#include "core/poll/feedfailure.h"
#include "core/text/timetag.h"

#include <QString>

#include <optional>
#include <vector>

// What the X-ray flux feed gives the poll cycle: the long-band series and its
// newest reading. Plain values, shared by the feed client, the poll cycle and
// the windows.

namespace vantrel {

// The feed's satellite value, kept as sent: normally a whole number.
struct SatelliteValue
{
    std::optional<double> number;
    QString text; // used when the feed sent a string

    // "16" for 16; other numbers in their shortest form; "?" when missing.
    QString to_text() const;
};

struct FluxSample
{
    UtcTime time;
    double flux = 0.0;
    SatelliteValue satellite;

    // "2026-08-12T08:55:00Z", made from `time` when asked: a poll reads
    // thousands of samples and shows one.
    QString time_tag() const;
};

using FluxSeries = std::vector<FluxSample>;

// A flux the instrument measured: finite and above its floor. Zero, negative
// and floor values are the satellite not seeing (eclipse, calibration).
bool is_usable_flux(double flux);

// One sample of the 0.05-0.4 nm channel, kept for the graph only.
struct ShortBandSample
{
    UtcTime time;
    double flux = 0.0;
};

using ShortBandSeries = std::vector<ShortBandSample>;

// The newest reading, or the outage reading when `outage` is set (then no
// other field means anything).
struct FluxReading
{
    bool outage = true;
    SatelliteValue sat;
    QString time;
    double flux = 0.0;
    FlareClass flare_class;
    std::optional<UtcTime> dt;

    static FluxReading outage_reading() { return {}; }
    static FluxReading from_sample(const FluxSample &sample);
};

// One fetch: the reading and the series it came from.
struct FluxFetch
{
    FluxReading reading;
    FluxSeries series; // oldest first; empty with the outage reading
    ShortBandSeries short_series; // 0.05-0.4 nm, oldest first; empty with the outage reading
    // The oldest and newest time tag of any object of a body that read as
    // the feed, samples or not: the stretch of time the answer speaks for.
    std::optional<UtcTime> span_first;
    std::optional<UtcTime> span_last;
    std::optional<FeedFailure> failure = std::nullopt; // why, with the outage reading (none: not known)
};

} // namespace vantrel
