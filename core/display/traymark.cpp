#include "core/display/traymark.h"

#include "core/flare/flareclass.h"
#include "core/display/palette.h"

#include <QString>

namespace vantrel {

TrayMark tray_mark_for(QStringView flare_class)
{
    const int rank = class_rank(flare_class);
    if (rank >= class_rank(u"X"))
        return TrayMark::X;
    if (rank >= class_rank(u"M"))
        return TrayMark::M;
    if (rank >= class_rank(u"C"))
        return TrayMark::C;
    return TrayMark::None;
}

TrayMark tray_mark_for(const std::optional<QString> &flare_class)
{
    return flare_class ? tray_mark_for(QStringView(*flare_class)) : TrayMark::None;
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
    return nullptr;
}

} // namespace vantrel
