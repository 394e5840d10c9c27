#pragma once

#include "core/flarelist/flarelistmatch.h"
#include "log/flarelogtable.h"

#include <optional>
#include <vector>

namespace vantrel {

// The log's rows from row `from` on as the flare-list matching reads them, in
// log order; rows whose event time does not read as a time, or lies before
// `since`, are left out.
std::vector<LoggedEvent> logged_events(const FlareLogTable &rows, std::optional<UtcTime> since = std::nullopt,
                                       qsizetype from = 0);

} // namespace vantrel
