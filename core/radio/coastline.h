#pragma once

#include "core/radio/geopoint.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

// The world's coastlines as the Radio Map draws them: polylines of
// latitude and longitude, none crossing 180 degrees. The data are the
// resource ":/coastline/coastline.bin", drawn by the build with
// tools/make_coastline.py (whose header describes the format).

namespace vantrel {

using Coastline = std::vector<std::vector<GeoPoint>>;

// No value for data that are not such a file, or are cut short.
std::optional<Coastline> parse_coastline(QByteArrayView data);

} // namespace vantrel
