#pragma once

#include "core/radio/geopoint.h"
#include "core/radio/polarcap.h"
#include "core/text/timetag.h"

#include <QSize>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

// The absorbed HF band over the Earth for a 0.1-0.8 nm flux (the X-ray part
// of SWPC's D-RAP): the highest frequency with 1 dB of absorption, in MHz.

namespace vantrel {

// The band under the Sun: 10·log10(flux) + 65 MHz, not below 0; 0 for a
// flux that is not a positive finite number.
double hf_subsolar_mhz(double flux);

// The band at `where` with the Sun above `subsolar`: the band under the Sun
// times cos(zenith angle)^0.75; none on the night side (zenith angle 90
// degrees and more).
std::optional<double> hf_absorption_mhz_at(double flux, GeoPoint subsolar, GeoPoint where);

// A raster value on the night side.
inline constexpr float HF_RASTER_NIGHT = -1.0f;

// The band at the centres of a grid over the whole Earth in the
// equirectangular projection: row 0 at the north edge, column 0 at 180 W.
struct HfAbsorptionRaster
{
    QSize size;
    double flux = 0.0;
    std::chrono::sys_time<std::chrono::minutes> minute;
    GeoPoint subsolar;
    std::vector<float> mhz; // row by row; HF_RASTER_NIGHT on the night side
    // The protons and Kp of the polar caps drawn in; none without.
    std::optional<PolarCapInputs> caps;
    // 1 where a cell absorbs by the protons (alone or with the X-rays), row by row.
    std::vector<unsigned char> in_cap;
    bool shows_pca() const { return std::find(in_cap.begin(), in_cap.end(), 1) != in_cap.end(); }

    float at(int x, int y) const { return mhz[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)]; }
};

// The latitude and longitude of a grid cell's centre.
GeoPoint raster_cell_centre(QSize size, int x, int y);

// With `caps`, the polar-cap absorption is added over both caps (on the
// night side too).
HfAbsorptionRaster hf_absorption_raster(double flux, std::chrono::sys_time<std::chrono::minutes> minute,
                                        QSize size, std::optional<PolarCapInputs> caps = std::nullopt);

// The raster of the last (flux, minute, size), computed again only when one
// of them changes: the map repaints far more often than the Sun moves.
class HfAbsorptionMapCache final
{
public:
    // The raster for `flux` (and `caps`) at the minute that holds `time`.
    const HfAbsorptionRaster &raster(double flux, UtcTime time, QSize size,
                                     std::optional<PolarCapInputs> caps = std::nullopt);
    // How many rasters were computed so far.
    int computations() const { return m_computations; }

private:
    std::optional<HfAbsorptionRaster> m_raster;
    int m_computations = 0;
};

} // namespace vantrel
