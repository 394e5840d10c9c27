#pragma once

#include "core/settings/usersettings.h"

class QWidget;

namespace vantrel {

// A window's size and position between runs. Restoring bytes Qt refuses (or
// none) leaves the window where the window manager puts it; Qt itself moves
// a window whose screen is gone back onto one that is there. True when a
// kept place was restored.
bool restore_geometry(QWidget *window, const UserSettings &settings, UserSetting setting);
// Kept only for a window that has been on screen in this run: one never
// shown has no position of the user's to keep.
void keep_geometry(const QWidget *window, UserSettings &settings, UserSetting setting);

} // namespace vantrel
