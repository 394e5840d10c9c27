#include "core/radio/hfabsorptionmap.h"

#include "core/radio/polarcap.h"
#include "core/radio/solarposition.h"
#include "core/tuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
// cos(90 degrees) in doubles is 6e-17, not 0: a zenith angle within a
// nanodegree of 90 is on the line, and the line belongs to the night side.
constexpr double ON_THE_LINE = 1e-11;

// cos^0.75 as two square roots, several times faster than pow over a raster.
template <typename Real> Real zenith_factor(Real cos_zenith)
{
    if constexpr (HF_ZENITH_EXPONENT == 0.75) {
        const double root = std::sqrt(cos_zenith);
        return root * std::sqrt(root);
    } else {
        return Real(std::pow(cos_zenith, HF_ZENITH_EXPONENT));
    }
}

} // namespace

double hf_subsolar_mhz(double flux)
{
    if (!std::isfinite(flux) || flux <= 0)
        return 0.0;
    return std::max(0.0, HF_ABSORPTION_MHZ_PER_DECADE * std::log10(flux) + HF_ABSORPTION_OFFSET_MHZ);
}

std::optional<double> hf_absorption_mhz_at(double flux, GeoPoint subsolar, GeoPoint where)
{
    const double cos_zenith = cos_solar_zenith(subsolar, where);
    if (cos_zenith <= ON_THE_LINE)
        return std::nullopt;
    return hf_subsolar_mhz(flux) * zenith_factor(cos_zenith);
}

GeoPoint raster_cell_centre(QSize size, int x, int y)
{
    return {90.0 - (y + 0.5) * 180.0 / size.height(), -180.0 + (x + 0.5) * 360.0 / size.width()};
}

namespace {

// Adds the polar caps to a raster of the X-ray band. sin(geomagnetic
// latitude) by row and column factors as the zenith angle; the cutoff's sine
// is compared, not the angle.
void add_polar_caps(HfAbsorptionRaster &raster, const PolarCapInputs &caps)
{
    const int width = raster.size.width();
    const int height = raster.size.height();
    raster.in_cap.assign(raster.mhz.size(), 0);
    if (!std::isfinite(caps.pfu) || caps.pfu < PCA_MIN_PFU)
        return;
    const double sin_cutoff = std::sin(pca_cutoff_deg(caps.kp) * DEG);
    const double sin_pole = std::sin(PCA_DIPOLE_POLE_LAT * DEG);
    const double cos_pole = std::cos(PCA_DIPOLE_POLE_LAT * DEG);
    const double sin_dec = std::sin(raster.subsolar.lat * DEG);
    const double cos_dec = std::cos(raster.subsolar.lat * DEG);
    std::vector<double> cos_dlon_pole(static_cast<std::size_t>(width));
    std::vector<double> cos_dlon_sun(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double lon = raster_cell_centre(raster.size, x, 0).lon;
        cos_dlon_pole[std::size_t(x)] = std::cos((lon - PCA_DIPOLE_POLE_LON) * DEG);
        cos_dlon_sun[std::size_t(x)] = std::cos((lon - raster.subsolar.lon) * DEG);
    }
    // By day and by night the band is one value; only twilight cells need
    // their elevation.
    const float day_mhz = float(pca_one_db_mhz(pca_day_db(caps.pfu)));
    const float night_mhz = float(pca_one_db_mhz(pca_night_db(caps.pfu)));
    const double sin_twilight = std::sin(PCA_TWILIGHT_DEG * DEG);
    for (int y = 0; y < height; ++y) {
        const double lat = raster_cell_centre(raster.size, 0, y).lat * DEG;
        const double sin_lat = std::sin(lat);
        const double cos_lat = std::cos(lat);
        const std::size_t row = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const double sin_geomagnetic =
                sin_lat * sin_pole + cos_lat * cos_pole * cos_dlon_pole[std::size_t(x)];
            if (std::abs(sin_geomagnetic) < sin_cutoff)
                continue;
            const double cos_zenith = sin_lat * sin_dec + cos_lat * cos_dec * cos_dlon_sun[std::size_t(x)];
            float pca = cos_zenith >= sin_twilight ? day_mhz : night_mhz;
            if (std::abs(cos_zenith) < sin_twilight) {
                const double elevation = std::asin(cos_zenith) / DEG;
                pca = float(pca_one_db_mhz(pca_db_at_elevation(caps.pfu, elevation)));
            }
            float &cell = raster.mhz[row + std::size_t(x)];
            if (cell == HF_RASTER_NIGHT || cell <= 0.0f) {
                cell = pca;
            } else {
                // combined_mhz in floats: (x^1.5 + p^1.5)^(2/3).
                const float sum = cell * std::sqrt(cell) + pca * std::sqrt(pca);
                cell = std::cbrt(sum * sum);
            }
            raster.in_cap[row + std::size_t(x)] = 1;
        }
    }
}

} // namespace

HfAbsorptionRaster hf_absorption_raster(double flux, std::chrono::sys_time<std::chrono::minutes> minute,
                                        QSize size, std::optional<PolarCapInputs> caps)
{
    HfAbsorptionRaster raster;
    raster.size = size.expandedTo(QSize(0, 0));
    raster.flux = flux;
    raster.minute = minute;
    raster.subsolar = subsolar_point(minute);
    const int width = raster.size.width();
    const int height = raster.size.height();
    raster.mhz.resize(std::size_t(width) * std::size_t(height));
    if (raster.mhz.empty())
        return raster;

    // cos(zenith) = sin(lat) sin(dec) + cos(lat) cos(dec) cos(lon - lon0):
    // one factor per row, one per column. Floats inside the loop: twice as
    // fast as doubles, and good to 1e-5 MHz.
    const float f0 = float(hf_subsolar_mhz(flux));
    const double sin_dec = std::sin(raster.subsolar.lat * DEG);
    const double cos_dec = std::cos(raster.subsolar.lat * DEG);
    std::vector<float> cos_dlon(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        cos_dlon[std::size_t(x)] =
            float(std::cos((raster_cell_centre(raster.size, x, 0).lon - raster.subsolar.lon) * DEG));
    for (int y = 0; y < height; ++y) {
        const double lat = raster_cell_centre(raster.size, 0, y).lat * DEG;
        const float a = float(std::sin(lat) * sin_dec);
        const float b = float(std::cos(lat) * cos_dec);
        float *row = raster.mhz.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const float cos_zenith = a + b * cos_dlon[std::size_t(x)];
            row[x] = cos_zenith > float(ON_THE_LINE) ? f0 * zenith_factor(cos_zenith) : HF_RASTER_NIGHT;
        }
    }
    raster.caps = caps;
    if (caps)
        add_polar_caps(raster, *caps);
    return raster;
}

const HfAbsorptionRaster &HfAbsorptionMapCache::raster(double flux, UtcTime time, QSize size,
                                                       std::optional<PolarCapInputs> caps)
{
    const auto minute = std::chrono::floor<std::chrono::minutes>(time);
    size = size.expandedTo(QSize(0, 0));
    // A NaN flux never equals itself: compare the bits' meaning instead.
    const bool same_flux =
        m_raster && (m_raster->flux == flux || (std::isnan(m_raster->flux) && std::isnan(flux)));
    if (!same_flux || m_raster->minute != minute || m_raster->size != size || m_raster->caps != caps) {
        m_raster = hf_absorption_raster(flux, minute, size, caps);
        ++m_computations;
    }
    return *m_raster;
}

} // namespace vantrel
