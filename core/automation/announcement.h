#pragma once

#include "core/automation/automationevent.h"

#include <QString>

// What the voice says of an event: one short sentence, the same in every
// locale (numbers with a point), or none for an event it keeps quiet about.

namespace vantrel {

// "M5.2 flare, rising. Radio blackout R2. At JO62, HF up to 22 megahertz
// absorbed." for a class change; "X2.3 flare peaked. ..." for a peak; "The
// X2.3 flare has ended." at its end (the flare's highest class); empty for an
// outage.
QString announcement_text(const AutomationEvent &event);

// Whether flares are spoken and from which class: off until the user turns it on.
struct SpeechChoice
{
    bool on = false;
    AutomationLevel level = DEFAULT_AUTOMATION_LEVEL;

    friend bool operator==(const SpeechChoice &, const SpeechChoice &) = default;
};

} // namespace vantrel
