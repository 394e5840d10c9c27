/*
 * Picks the tray icon's mark from a flare class, and a colour for each mark.
 */
#include "core/display/traymark.h"

#include "core/display/palette.h"

#include <QString>

namespace vantrel {

TrayMark tray_mark_for(const FlareClass &flare_class)
{
    switch (flare_class.letter()) {
    case 'X': return TrayMark::X;
    case 'M': return TrayMark::M;
    case 'C': return TrayMark::C;
    default: return TrayMark::None;
    }
}

TrayMark tray_mark_for(const std::optional<FlareClass> &flare_class)
{
    // No class gives no mark; Outage never comes from here, so the caller has to choose it.
    return flare_class ? tray_mark_for(*flare_class) : TrayMark::None;
}

const char *tray_mark_colour(TrayMark mark)
{
    switch (mark) {
    case TrayMark::C: return palette::C_CLASS;
    case TrayMark::M: return palette::M_CLASS;
    case TrayMark::X: return palette::X_CLASS;
    case TrayMark::Outage: return palette::MUTED;
    case TrayMark::None: break;
    }
    // None has no colour, so callers must check for null.
    return nullptr;
}

} // namespace vantrel
