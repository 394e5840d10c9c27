#pragma once

#include "core/pollcycle.h"
#include "core/satellitefailover.h"

#include <QString>

// How the satellite a poll read shows on the monitor window: the label names
// the secondary as such, its tooltip says why, and a poll that could read
// neither satellite shows the outage display with the reason.

namespace vantrel {

// "the primary satellite is in eclipse or blind (no usable flux)"; empty for `none`.
QString failover_cause_text(FailoverCause cause);

// Runs the poll cycle on the chosen fetch and marks the outcome with the
// satellite read: " (secondary)" after the satellite, the reason as tooltip;
// with no fetch, the outage display (changing no tracking state) whose status
// line says why when the primary answered but could not be read.
PollOutcome run_on_choice(PollCycle &cycle, const SatelliteChoice &choice);

} // namespace vantrel
