#pragma once

#include "core/display/palette.h"

#include <QString>

namespace vantrel {

// The monitor window's style sheet: the dark palette of the other windows
// for the window, its plain labels, buttons and check box. Rules name only the
// window's own children, so its dialogs and menus keep their own looks, and
// the coloured reading labels keep the colours of their own style sheets.
// The window's object name must be MONITOR_OBJECT_NAME.
QString monitor_style_sheet();

inline constexpr char MONITOR_OBJECT_NAME[] = "monitor";

// The style sheet of a label drawn with `look`; empty for no colour.
QString label_style_sheet(const TextLook &look);

} // namespace vantrel
