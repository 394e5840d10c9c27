#pragma once

#include "core/flare/fluxreading.h"

#include <optional>

// The X-ray feed fetched as the three-day file once and the six-hour file
// after it: the short file's answer merged into the kept series gives the
// series the three-day file would have given at the same moment.

namespace vantrel {

// `kept` (the three-day file or an earlier merge) with `recent` (a short
// file's answer) merged in: the kept samples older than the short file's
// first time tag, then the short file's (the newest answer wins every
// minute it speaks for), trimmed to the three days up to its last time tag,
// the reading the newest sample. None when the short file cannot fill what
// is missing: it begins more than a cadence after the kept series ends (a
// suspend, an outage longer than its span), it reads another satellite, or
// it speaks for no time at all; the three-day file is fetched then.
std::optional<FluxFetch> merge_recent(const FluxFetch &kept, const FluxFetch &recent);

} // namespace vantrel
