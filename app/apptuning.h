#pragma once

// Start-up values of the monitor window; the Settings dialog changes them for
// the run only.

namespace vantrel {

inline constexpr double DEFAULT_OPACITY = 0.88;
inline constexpr int DEFAULT_POLL_INTERVAL_SEC = 10;
inline constexpr int MONITOR_MIN_WIDTH = 420;

} // namespace vantrel
