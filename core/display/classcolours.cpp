/*
 * Maps a flare class or level to a style-sheet colour through plain switches; the strings are
 * static, so callers may keep the pointers.
 */
#include "core/display/classcolours.h"

#include "core/display/palette.h"

namespace vantrel {

const char *monitor_class_colour(const FlareClass &flare_class)
{
    switch (flare_class.letter()) {
    case 'A':
    case 'B': return "lightblue";
    case 'C': return "yellow";
    case 'M': return "orange";
    // X alone is split further, by level, in the second switch.
    case 'X': break;
    default: return "white";
    }
    switch (flare_class.level()) {
    case ClassLevel::x50: return palette::X50_CLASS;
    case ClassLevel::x10:
    case ClassLevel::x5: return palette::X5_X10_CLASS;
    default: return "red";
    }
}

const char *plot_class_colour(ClassLevel level)
{
    switch (level) {
    case ClassLevel::c: return palette::C_CLASS;
    case ClassLevel::m: return palette::M_CLASS;
    case ClassLevel::x: return palette::X_CLASS;
    case ClassLevel::x5:
    case ClassLevel::x10: return palette::X5_X10_CLASS;
    case ClassLevel::x50: return palette::X50_CLASS;
    // With no default, a compiler that checks enum switches can point out a level added later.
    case ClassLevel::below_c: break;
    }
    return palette::LOW_FLUX;
}

} // namespace vantrel
