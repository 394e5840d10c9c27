#pragma once

#include "core/text/timetag.h"

#include <QString>

#include <optional>
#include <vector>

// A flare as SWPC's own event list records it: the official begin, peak and
// end, beside the monitor's live record of the same hours.

namespace vantrel {

struct OfficialFlare
{
    UtcTime begin;
    std::optional<UtcTime> peak; // absent while the flare is in progress
    std::optional<UtcTime> end;  // absent while the flare is in progress
    QString begin_class;         // "C1.2"; empty when not given
    QString peak_class;          // empty while in progress
    QString end_class;
    std::optional<double> peak_flux; // W/m²
    QString satellite;               // "GOES-16", "16"; empty when not given

    bool in_progress() const { return !end.has_value(); }

    friend bool operator==(const OfficialFlare &, const OfficialFlare &) = default;
};

// The list as one fetch gave it, oldest begin first.
struct FlareList
{
    std::vector<OfficialFlare> flares;
    // Records left out because a field was missing, of the wrong kind or out
    // of order (an end before the begin).
    int skipped = 0;
    // When the list was fetched: the end of the stretch it speaks for.
    UtcTime fetched_at;
};

} // namespace vantrel
