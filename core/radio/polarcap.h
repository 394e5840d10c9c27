#pragma once

#include "core/radio/geopoint.h"

#include <optional>

// Polar-cap absorption (PCA): the HF that solar protons absorb over both
// polar caps after a proton event, after D-RAP's proton part (Sauer and
// Wilkinson 2008, as SWPC's D-RAP documentation is described). Each relation
// says whether it is SWPC's or a choice of ours where SWPC's documents are
// silent; the choices live here and in core/tuning.h only.

namespace vantrel {

// The proton flux and Kp the caps are drawn from.
struct PolarCapInputs
{
    double pfu = 0.0; // >=10 MeV integral flux
    double kp = 0.0;

    friend bool operator==(const PolarCapInputs &, const PolarCapInputs &) = default;
};

// Whether the caps absorb at all: from PCA_MIN_PFU.
bool pca_active(const PolarCapInputs &inputs);

// Vertical absorption at 30 MHz by day and by night, dB. SWPC's (D-RAP):
// 0.115·sqrt(J(>5.2 MeV)) by day and 0.020·sqrt(J(>2.2 MeV)) by night. Our
// choice: GOES publishes neither J, so both take the >=10 MeV flux (the
// simplest form; it reads low, as the lower energies hold more protons).
double pca_day_db(double pfu);
double pca_night_db(double pfu);

// Between solar elevations of +10 and -10 degrees the absorption goes
// linearly from the day value to the night value (SWPC's D-RAP).
double pca_db_at_elevation(double pfu, double elevation_deg);

// The highest frequency with 1 dB of absorption for a 30 MHz absorption,
// A(f) = A30·(30/f)^1.5 (SWPC's D-RAP): 30·A30^(2/3) MHz.
double pca_one_db_mhz(double db30);

// The cutoff: the geomagnetic latitude poleward of which protons reach the
// D region. Our choice (SWPC gives no formula): PCA_CUTOFF_QUIET_DEG at
// Kp 0, PCA_CUTOFF_DEG_PER_KP nearer the equator for each unit of Kp.
double pca_cutoff_deg(double kp);

// The centred-dipole geomagnetic latitude (our choice, for the IGRF L-values
// D-RAP uses): the dipole's north pole at PCA_DIPOLE_POLE.
double geomagnetic_latitude_deg(GeoPoint where);

// The PCA band at a place with the Sun at `elevation_deg` above its horizon:
// none outside the caps or below PCA_MIN_PFU.
std::optional<double> pca_mhz_at(const PolarCapInputs &inputs, GeoPoint where, double elevation_deg);

// X-rays and protons together: the absorptions are added (our choice, as
// the accounts of D-RAP assume; SWPC does not say), both falling as f^-1.5,
// so the 1 dB frequency is (fx^1.5 + fp^1.5)^(2/3).
double combined_mhz(double xray_mhz, double pca_mhz);

} // namespace vantrel
