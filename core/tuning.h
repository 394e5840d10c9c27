#pragma once

// Tuning values of the flare scale, the rise rate and the phase machine.
// Every threshold the monitor reacts to lives here, with the documented values.

namespace vantrel {

// Lower flux bound of each class band, in W/m².
inline constexpr double B_BAND_FLUX = 1e-07;
inline constexpr double C_BAND_FLUX = 1e-06;
inline constexpr double M_BAND_FLUX = 1e-05;
inline constexpr double X_BAND_FLUX = 1e-04;

} // namespace vantrel
