#pragma once

#include "core/flarelistmatch.h"
#include "log/flarelogtable.h"

#include <vector>

namespace vantrel {

// The log's rows as the flare-list matching reads them, in log order; rows
// whose event time does not read as a time are left out.
std::vector<LoggedEvent> logged_events(const FlareLogTable &rows);

} // namespace vantrel
