#pragma once

#include "core/flare/flareclass.h"

// The class colours of each surface, taken from the palette: one rule a
// surface, so that a level reads the same wherever that surface shows it.

namespace vantrel {

// The monitor's class label, in its named colours: "lightblue" for A and B,
// "yellow" C, "orange" M, "red" X, X5 and X10 "#66FF33", X50 "#ff00ff",
// "white" for a text that names no class.
const char *monitor_class_colour(const FlareClass &flare_class);

// The plots and History's rows: the graph's line, class lines and letters,
// the flare marks and a History row take the colour of their level (C
// yellow, M orange, X red, X5 and X10 green, X50 magenta); below C the
// flux line's own colour.
const char *plot_class_colour(ClassLevel level);

} // namespace vantrel
