#pragma once

// A place on the Earth in degrees: latitude north positive (-90..90),
// longitude east positive (-180..180).

namespace vantrel {

struct GeoPoint
{
    double lat = 0.0;
    double lon = 0.0;
};

} // namespace vantrel
