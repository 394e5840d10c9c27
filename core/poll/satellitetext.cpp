/*
 * Maps each failover cause to a phrase, with the minute counts taken from the tuning constants.
 */
#include "core/poll/satellitetext.h"

#include "core/tuning.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString failover_cause_text(FailoverCause cause)
{
    switch (cause) {
    case FailoverCause::none:
        return {};
    case FailoverCause::primary_failed:
        return u"the primary satellite's feed is not answering"_s;
    case FailoverCause::primary_blind:
        return u"the primary satellite is in eclipse or blind (no usable flux)"_s;
    case FailoverCause::primary_frozen:
        // count() is the bare number in the constant's own unit, so the wording relies on that
        // unit being minutes.
        return u"the primary satellite's feed is behind (no new sample for %1 minutes)"_s.arg(
            PRIMARY_FROZEN_AFTER.count());
    case FailoverCause::primary_settling:
        return u"the primary satellite is back; it is read again after %1 usable minutes"_s.arg(
            PRIMARY_RETURN_MINUTES);
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace vantrel
