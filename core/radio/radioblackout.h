#pragma once

#include "core/display/palette.h"
#include <QString>

#include <optional>

// What a flux means for HF radio: NOAA's radio-blackout level (R1-R5) and
// the highest frequency absorbed on the sunlit side. Pure functions on the
// 0.1-0.8 nm flux; an absent, NaN or infinite flux has no level and no band.

namespace vantrel {

// 0 below R1 (and for any flux that is not a finite number), else 1-5, by
// the flux the class text shows (shown_class_flux): "M5.0" is R2.
int radio_level(std::optional<double> flux);

// "R2 Moderate"; empty for level 0 or a level outside 1-5.
QString radio_level_text(int level);

// Whole MHz of the highest HF frequency absorbed under the Sun, from the
// class text "C1.0" up; none below it.
std::optional<int> hf_absorbed_mhz(std::optional<double> flux);

// "HF up to 22 MHz absorbed on the sunlit side"; empty below the C band.
QString hf_absorbed_text(std::optional<double> flux);

// The HF part of the radio line: from R1 up the band absorbed ("HF up to 22
// MHz absorbed on the sunlit side"), below it from C1 only a weakening ("HF
// below 11 MHz weakened on the sunlit side"); empty below the C band.
QString hf_band_text(std::optional<double> flux);

// The monitor's radio line: "Radio: R2 Moderate · HF up to 22 MHz absorbed
// on the sunlit side", "Radio: no blackout · HF below 11 MHz weakened on the
// sunlit side" from C1 up, "Radio: no blackout" below.
QString radio_line_text(std::optional<double> flux);

// The level's colour as a style-sheet colour: limegreen below R1 (and
// outside 1-5), else the palette's R1-R5 colour.
const char *radio_level_colour(int level);

// Style sheet of the radio line: limegreen below R1, the level's colour above.
TextLook radio_level_look(int level);

// What a level means for HF users, one sentence; empty outside 1-5.
QString radio_level_meaning(int level);

// Every level with its meaning, one a line: the radio line's tooltip.
QString radio_scale_tooltip();

} // namespace vantrel
