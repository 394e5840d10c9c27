#pragma once

#include "core/flare/flareclass.h"

#include <optional>

namespace vantrel {

// The small coloured mark the tray icon carries, so that a glance at the
// panel tells the current class level: none below C. Outage is no class:
// the reading is too old to tell one.
enum class TrayMark { None, C, M, X, Outage };

inline constexpr int TRAY_MARK_COUNT = 5;

// The mark of the current class; none when there is no class yet.
TrayMark tray_mark_for(const std::optional<FlareClass> &flare_class);
TrayMark tray_mark_for(const FlareClass &flare_class);

// The palette colour of a mark; null for TrayMark::None.
const char *tray_mark_colour(TrayMark mark);

} // namespace vantrel
