#include "core/flare/alertsound.h"

#include "core/flare/flareclass.h"

namespace vantrel {

std::optional<AlertSound> alert_sound_for_class(QStringView flare_class)
{
    if (flare_class.startsWith(u'C'))
        return AlertSound::c;
    if (flare_class.startsWith(u'M'))
        return AlertSound::m;
    const int level = _x_level(flare_class);
    if (level >= 50)
        return AlertSound::x50;
    if (level >= 10)
        return AlertSound::x10;
    if (level >= 5)
        return AlertSound::x5;
    if (level >= 1)
        return AlertSound::x;
    return std::nullopt;
}

} // namespace vantrel
