/*
 * Builds the sentence the voice speaks for an event. The kind picks the flare sentence, and a
 * class change or a peak has the radio and station sentences appended to it. Outages fall through
 * to an empty string.
 */
#include "core/automation/announcement.h"

#include "core/flare/flareclass.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The radio and station sentences that follow the flare's own.
QString radio_sentences(const AutomationEvent &event)
{
    QString text;
    if (event.radio_level > 0)
        text += u" Radio blackout R%1."_s.arg(event.radio_level);
    if (!event.station_name.isEmpty() && !event.station_band.isEmpty()) {
        QString band = event.station_band;
        band.replace(u"MHz"_s, u"megahertz"_s);
        text += u" At %1, %2."_s.arg(event.station_name.left(4), band);
    }
    return text;
}

} // namespace

QString announcement_text(const AutomationEvent &event)
{
    switch (event.kind) {
    case AutomationEventKind::class_change: {
        // A quiet or empty phase takes its comma with it: "C1.0 flare." instead of "C1.0 flare,
        // quiet."
        const QString phase =
            event.phase.isEmpty() || event.phase == u"quiet"_s ? QString() : u", "_s + event.phase;
        return event.flare_class + u" flare"_s + phase + u'.' + radio_sentences(event);
    }
    case AutomationEventKind::peak:
        return event.flare_class + u" flare peaked."_s + radio_sentences(event);
    case AutomationEventKind::flare_end:
        // level_flux holds the flare's highest flux at its end; flare_class stands in only when it
        // is unset.
        return u"The %1 flare has ended."_s.arg(event.level_flux ? flux_to_class(event.level_flux)
                                                                 : event.flare_class);
    case AutomationEventKind::outage_begun:
    case AutomationEventKind::outage_ended:
        break;
    }
    return {};
}

} // namespace vantrel
