/*
 * Turns the choice of satellite into what the user reads. One poll runs on the chosen fetch, and
 * its outcome is then amended with the satellite mark, the tooltip and, for some causes, a new
 * status line. Tooltip and status line take their reason from the same wording, so they cannot
 * disagree.
 */
#include "core/satellitetext.h"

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
        return u"the primary satellite's feed is behind (no new sample for %1 minutes)"_s.arg(
            PRIMARY_FROZEN_AFTER.count());
    case FailoverCause::primary_settling:
        return u"the primary satellite is back; it is read again after %1 usable minutes"_s.arg(
            PRIMARY_RETURN_MINUTES);
    }
    return {};
}

PollOutcome run_on_choice(PollCycle &cycle, const SatelliteChoice &choice)
{
    PollOutcome outcome = cycle.run(choice.fetch);
    if (!choice.fetch) {
        // A primary that answered but cannot be read is no network outage: say so.
        if (choice.cause != FailoverCause::primary_failed && choice.cause != FailoverCause::none)
            outcome.status.text = u"Status: NO USABLE DATA - %1, the secondary too - auto-retrying\u2026"_s.arg(
                failover_cause_text(choice.cause));
        // Set for primary_failed as well, although its status line stays as the cycle wrote it.
        outcome.satellite_tip = failover_cause_text(choice.cause);
        return outcome;
    }
    if (choice.role == FeedRole::secondary) {
        // An outcome without a reading has no satellite name to mark, but its tooltip still says
        // why the secondary was asked.
        if (outcome.reading)
            outcome.reading->satellite += u" (secondary)"_s;
        outcome.satellite_tip = u"Reading the secondary satellite: "_s + failover_cause_text(choice.cause);
    }
    return outcome;
}

} // namespace vantrel
