/*
 * Names the event kinds and decides whether an event counts from the user's level up. Both the
 * level's text and the comparison go through level_flux(), so the class shown for a level and its
 * threshold cannot drift apart.
 */
#include "core/automation/automationevent.h"

#include "core/flare/flareclass.h"
#include "core/tuning.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

double level_flux(AutomationLevel level)
{
    switch (level) {
    case AutomationLevel::c1:
        return C_BAND_FLUX;
    case AutomationLevel::m1:
        return M_BAND_FLUX;
    case AutomationLevel::m5:
        return 5 * M_BAND_FLUX;
    case AutomationLevel::x1:
        return X_BAND_FLUX;
    }
    return M_BAND_FLUX;
}

} // namespace

QString automation_event_name(AutomationEventKind kind)
{
    switch (kind) {
    case AutomationEventKind::class_change:
        return u"class_change"_s;
    case AutomationEventKind::peak:
        return u"peak"_s;
    case AutomationEventKind::flare_end:
        return u"flare_end"_s;
    case AutomationEventKind::outage_begun:
        return u"outage_begun"_s;
    case AutomationEventKind::outage_ended:
        return u"outage_ended"_s;
    }
    return {};
}

QString automation_level_text(AutomationLevel level)
{
    return flux_to_class(level_flux(level));
}

bool reaches_level(const AutomationEvent &event, AutomationLevel level)
{
    if (!event.level_flux)
        return true;
    // The flux of the class as shown is compared, not the raw reading; when there is none, the
    // event does not reach the level.
    const std::optional<double> shown = shown_class_flux(event.level_flux);
    return shown && *shown >= level_flux(level);
}

} // namespace vantrel
