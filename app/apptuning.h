#pragma once

// Start-up values of the monitor window; the Settings dialog changes them for
// the run only.

namespace vantrel {

inline constexpr double DEFAULT_OPACITY = 0.88;
inline constexpr int DEFAULT_POLL_INTERVAL_SEC = 10;
inline constexpr int MONITOR_MIN_WIDTH = 420;

// What the Settings dialog lets the user choose: opacity as a fraction (the
// slider shows percent), the poll interval in whole seconds.
inline constexpr double MIN_OPACITY = 0.5;
inline constexpr double MAX_OPACITY = 1.0;
inline constexpr int MIN_POLL_INTERVAL_SEC = 10;
inline constexpr int MAX_POLL_INTERVAL_SEC = 120;
inline constexpr int POLL_INTERVAL_STEP_SEC = 5;
// A window opacity that differs from the applied one by more than this is a
// preview still showing.
inline constexpr double OPACITY_TOLERANCE = 0.001;

// The balloon shown when the monitor window is minimised to the tray.
inline constexpr int TRAY_BALLOON_MS = 2500;

} // namespace vantrel
