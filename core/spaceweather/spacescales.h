#pragma once

#include <QString>

#include <optional>

// NOAA's solar-radiation (S) and geomagnetic-storm (G) scales: pure functions
// on the >=10 MeV integral proton flux and on the planetary K index. An
// absent, NaN or infinite value has no level.

namespace vantrel {

// 0 below S1, else 1-5: S1 at 10 pfu, each next level at ten times the flux
// (SWPC's scale table).
int proton_level(std::optional<double> pfu);

// 0 below G1, else 1-5. SWPC's table gives whole Kp; its own labels put
// Kp 4.67 (5-) to 5.33 in G1, each next whole Kp one level up, 8.67 (9-) in
// G4 ("Kp = 8, including a 9-") and only 9.00 in G5. A Kp between thirds
// (the 1-minute estimate) is taken to the nearest third first: an
// assumption, SWPC's documents say nothing of it.
int storm_level(std::optional<double> kp);

// Kp as SWPC writes it, two decimals: "6.67".
QString kp_text(double kp);
// A proton flux in pfu, as the monitor shows it: "12", "0.45", "1.2e+04".
QString pfu_text(double pfu);

// "S1 Minor"; empty for level 0 or a level outside 1-5.
QString proton_level_text(int level);
// "G3 Strong"; empty for level 0 or a level outside 1-5.
QString storm_level_text(int level);

// The level's colour as a style-sheet colour: NOAA's scale colours, the same
// for R, S and G; limegreen below level 1.
const char *scale_level_colour(int level);

} // namespace vantrel
