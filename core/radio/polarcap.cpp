/*
 * Estimates the HF band that solar protons absorb over the polar caps. pca_mhz_at runs the chain:
 * flux threshold and magnetic cutoff first, then the 30 MHz absorption for the Sun's elevation,
 * then the 1 dB frequency. combined_mhz joins that result with an X-ray band.
 */
#include "core/radio/polarcap.h"

#include "core/tuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

} // namespace

bool pca_active(const PolarCapInputs &inputs)
{
    return std::isfinite(inputs.pfu) && inputs.pfu >= PCA_MIN_PFU;
}

double pca_day_db(double pfu)
{
    return PCA_DAY_DB_PER_ROOT_PFU * std::sqrt(std::max(pfu, 0.0));
}

double pca_night_db(double pfu)
{
    return PCA_NIGHT_DB_PER_ROOT_PFU * std::sqrt(std::max(pfu, 0.0));
}

double pca_db_at_elevation(double pfu, double elevation_deg)
{
    if (elevation_deg >= PCA_TWILIGHT_DEG)
        return pca_day_db(pfu);
    if (elevation_deg <= -PCA_TWILIGHT_DEG)
        return pca_night_db(pfu);
    // The two weights add up to 1, so elevation 0 gives the mean of day and night. The night term
    // is subtracted because its factor is negative here.
    const double span = 2.0 * PCA_TWILIGHT_DEG;
    return pca_day_db(pfu) * (elevation_deg + PCA_TWILIGHT_DEG) / span -
           pca_night_db(pfu) * (elevation_deg - PCA_TWILIGHT_DEG) / span;
}

double pca_one_db_mhz(double db30)
{
    return db30 > 0.0 ? 30.0 * std::cbrt(db30 * db30) : 0.0;
}

double pca_cutoff_deg(double kp)
{
    return PCA_CUTOFF_QUIET_DEG - PCA_CUTOFF_DEG_PER_KP * std::clamp(kp, 0.0, 9.0);
}

double geomagnetic_latitude_deg(GeoPoint where)
{
    const double lat = where.lat * DEG;
    const double pole = PCA_DIPOLE_POLE_LAT * DEG;
    const double dlon = (where.lon - PCA_DIPOLE_POLE_LON) * DEG;
    const double sine = std::sin(lat) * std::sin(pole) + std::cos(lat) * std::cos(pole) * std::cos(dlon);
    return std::asin(std::clamp(sine, -1.0, 1.0)) / DEG;
}

std::optional<double> pca_mhz_at(const PolarCapInputs &inputs, GeoPoint where, double elevation_deg)
{
    // The absolute latitude makes one cutoff serve both hemispheres.
    if (!pca_active(inputs) || std::abs(geomagnetic_latitude_deg(where)) < pca_cutoff_deg(inputs.kp))
        return std::nullopt;
    const double mhz = pca_one_db_mhz(pca_db_at_elevation(inputs.pfu, elevation_deg));
    // A NaN elevation also ends here, since pca_one_db_mhz turns a NaN absorption into 0.
    if (!(mhz > 0.0))
        return std::nullopt;
    return mhz;
}

double combined_mhz(double xray_mhz, double pca_mhz)
{
    const double x = std::max(xray_mhz, 0.0);
    const double p = std::max(pca_mhz, 0.0);
    // x·sqrt(x) is x^1.5. With one band at 0 the other comes back unchanged; 20 and 20 MHz give
    // about 31.7.
    const double sum = x * std::sqrt(x) + p * std::sqrt(p);
    return std::cbrt(sum * sum);
}

} // namespace vantrel
