#pragma once

#include "core/poll/satellitefailover.h"

#include <QString>

// Why the satellite a poll read is not the primary, in words: the satellite
// label's tooltip and the status of a poll that could read neither.

namespace vantrel {

// "the primary satellite is in eclipse or blind (no usable flux)"; empty for `none`.
QString failover_cause_text(FailoverCause cause);

} // namespace vantrel
