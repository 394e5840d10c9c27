#pragma once

#include "core/flare/flareclass.h"

#include <optional>

// The alert sound of each class level. Classes A and B have none.

namespace vantrel {

// In the order the sound set loads and releases them.
enum class AlertSound {
    c,
    m,
    x,
    x5,
    x10,
    x50,
};

inline constexpr int ALERT_SOUND_COUNT = 6;

// The sound of the level a class belongs to: C, M, then X by its level.
std::optional<AlertSound> alert_sound_for_class(const FlareClass &flare_class);

} // namespace vantrel
