/*
 * Picks the alert sound through the class's level, so classes A and B, and a text that names no
 * class, all come out with no sound.
 */
#include "core/flare/alertsound.h"

#include "core/flare/flareclass.h"

namespace vantrel {

std::optional<AlertSound> alert_sound_for_class(const FlareClass &flare_class)
{
    switch (flare_class.level()) {
    case ClassLevel::c: return AlertSound::c;
    case ClassLevel::m: return AlertSound::m;
    case ClassLevel::x: return AlertSound::x;
    case ClassLevel::x5: return AlertSound::x5;
    case ClassLevel::x10: return AlertSound::x10;
    case ClassLevel::x50: return AlertSound::x50;
    case ClassLevel::below_c: break;
    }
    return std::nullopt;
}

} // namespace vantrel
