#pragma once

#include "core/flare/flareclass.h"
#include "core/radio/geopoint.h"
#include "core/text/timetag.h"

#include <QString>

#include <optional>

// The Radio Map's texts: its title and what the cursor reads out.

namespace vantrel {

// "Radio Map · X2.3 at 2026-08-12 08:55:00 UTC", "… · stale reading" when
// the reading is old, "Radio Map · waiting for a reading" without one.
QString radio_map_title(const FlareClass &flare_class, std::optional<UtcTime> time, bool stale);

// "48.14° N 11.58° E · JN58sd · HF up to 17 MHz absorbed".
QString radio_map_readout(GeoPoint where, std::optional<double> flux, GeoPoint subsolar);

} // namespace vantrel
