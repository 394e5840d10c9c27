#pragma once

// Tuning values of the flare scale, the rise rate and the phase machine.
// Every threshold the monitor reacts to lives here, with the documented values.

#include "core/flare/classlevel.h"

#include <chrono>

namespace vantrel {

// Lower flux bound of each class band, in W/m².
inline constexpr double B_BAND_FLUX = 1e-07;
inline constexpr double C_BAND_FLUX = 1e-06;
inline constexpr double M_BAND_FLUX = 1e-05;
inline constexpr double X_BAND_FLUX = 1e-04;

// NOAA's radio-blackout scale on the same 0.1-0.8 nm flux: each level from
// its lower flux bound (W/m²) up; below R1 there is no level.
struct RadioBlackoutLevel
{
    int level;
    double flux;
    const char *name;
};
inline constexpr RadioBlackoutLevel RADIO_BLACKOUT_LEVELS[] = {
    {1, 1e-05, "Minor"}, {2, 5e-05, "Moderate"}, {3, 1e-04, "Strong"}, {4, 1e-03, "Severe"}, {5, 2e-03, "Extreme"},
};
// The highest HF frequency absorbed under the Sun, in MHz:
// HF_ABSORPTION_MHZ_PER_DECADE * log10(flux) + HF_ABSORPTION_OFFSET_MHZ,
// shown from the C band up.
inline constexpr double HF_ABSORPTION_MHZ_PER_DECADE = 10.0;
inline constexpr double HF_ABSORPTION_OFFSET_MHZ = 65.0;
inline constexpr double HF_ABSORPTION_MIN_FLUX = C_BAND_FLUX;

// Rise rate: a two-point slope over the newest window of the series.
inline constexpr double RISE_RATE_WINDOW_SEC = 60.0;
// W/m² per second. A rise at least this steep starts a rising phase.
inline constexpr double RISE_ALERT_THRESHOLD = 5e-08;
// Status text and rise label colour only: "STRONG RISE".
inline constexpr double RISE_STRONG_THRESHOLD = 3e-07;
// A rate at or below this is a decay.
inline constexpr double DECAY_THRESHOLD = -3e-08;
// Rates strictly inside ± this bound are flat (half the alert threshold).
inline constexpr double FLAT_RATE_BOUND = 0.5 * RISE_ALERT_THRESHOLD;
// Quiet polls below this rate re-arm the rise-onset row.
inline constexpr double RISE_REARM_THRESHOLD = 0.3 * RISE_ALERT_THRESHOLD;
// Lowest class that can be declared a peak; also the bound for leaving decay.
inline constexpr ClassLevel PEAK_MIN_LEVEL = ClassLevel::c;
// Non-positive steps in the rising phase that complete a peak; twice this
// ends a rise that never reached the peak class.
inline constexpr int PEAK_HOLD_SAMPLES = 2;
inline constexpr int RISE_GIVE_UP_SAMPLES = 2 * PEAK_HOLD_SAMPLES;
// A flare's own scale, for the slow declines the rates above never see: a
// peak whose newest flux is at or below this fraction of the flare's highest
// sample decays; a decay ends at the midpoint between that highest sample
// and the pre-flare level (how SWPC dates a flare's end), the lowest usable
// sample of this many data minutes before the rise.
inline constexpr double PEAK_DECAY_FRACTION = 0.9;
inline constexpr std::chrono::minutes PRE_FLARE_SPAN{15};
// A flare as NOAA dates it on one-minute data (SWPC's event definition; the
// GOES-R XRS L2 user's guide, Machol, Codrescu and Peck, 2024, which also
// gives the operational algorithm): it begins at the first minute of
// FLARE_START_MINUTES or more minutes of steep monotonic increase, every
// value at least FLARE_START_MIN_FLUX, the last more than FLARE_START_RATIO
// times the first; its peak is its highest minute, confirmed once no higher
// one has come for PEAK_CONFIRM_SPAN; a climb that begins at least
// NEW_FLARE_AFTER_TOP after a decaying flare's top is another flare.
inline constexpr int FLARE_START_MINUTES = 4;
inline constexpr double FLARE_START_MIN_FLUX = B_BAND_FLUX;
inline constexpr double FLARE_START_RATIO = 1.4;
inline constexpr std::chrono::minutes PEAK_CONFIRM_SPAN{7};
inline constexpr std::chrono::minutes NEW_FLARE_AFTER_TOP{8};
// The monitor's own: a rise whose highest sample stays below the peak class
// for this many data minutes ends (as long as a start's climb), so the noise
// of a flat B background cannot hold a rise that is over.
inline constexpr std::chrono::minutes RISE_GIVE_UP_SPAN{FLARE_START_MINUTES};

// The GOES X-ray instrument's floor: a flux at or below it (or zero,
// negative, not finite) is the satellite not seeing, not a flux.
inline constexpr double INSTRUMENT_FLOOR_FLUX = 1e-09;
// Satellite fail-over: a primary whose newest time tag has not moved for this
// long on the monotonic clock is frozen; a primary read again needs this many
// consecutive usable data minutes; a gap longer than this breaks such a run.
inline constexpr std::chrono::minutes PRIMARY_FROZEN_AFTER{5};
inline constexpr int PRIMARY_RETURN_MINUTES = 5;
inline constexpr std::chrono::seconds USABLE_RUN_MAX_GAP{90};

// The X-ray feed: the three-day file holds this much, a sample a minute. A
// short file's answer is merged into the kept series only when it begins
// within one cadence of where the kept one ends.
inline constexpr std::chrono::hours FLUX_FEED_SPAN{72};
inline constexpr std::chrono::minutes FLUX_FEED_CADENCE{1};

// The CDN in front of the feed: the request after a kept copy's expiry goes
// this long after it, plus up to the jitter (so that many monitors do not
// ask in the same instant); a copy said to live longer than the longest
// lifetime is not planned by (a misconfigured header).
inline constexpr std::chrono::milliseconds CDN_REQUEST_MARGIN{250};
inline constexpr std::chrono::milliseconds CDN_REQUEST_JITTER{250};
inline constexpr std::chrono::seconds CDN_LONGEST_LIFETIME{300};

// Active regions: the tracker's refresh period and the flare probabilities
// (percent, thresholds inclusive) that colour a region as high or elevated risk.
inline constexpr int REGION_REFRESH_MS = 300000;
inline constexpr double REGION_HIGH_RISK_X = 5.0;
inline constexpr double REGION_HIGH_RISK_M = 20.0;
inline constexpr double REGION_ELEVATED_RISK_M = 10.0;
inline constexpr double REGION_ELEVATED_RISK_C = 40.0;

// SWPC's flare list: it speaks for the last seven days and changes a few
// times an hour at most, so it is fetched at most this often, and only while
// a window that shows it is open.
inline constexpr std::chrono::minutes FLARE_LIST_REFRESH{10};
inline constexpr std::chrono::days FLARE_LIST_SPAN{7};
// A flare the monitor logged is the official one when its peak lies within
// this of the official begin-end: the feed's one-minute cadence and the peak
// hold put the logged peak a few minutes off SWPC's.
inline constexpr std::chrono::minutes FLARE_LIST_PEAK_MARGIN{5};

// SWPC's space-weather files, each fetched at its own pace while the
// program runs: the proton flux comes in 5-minute samples, the Kp estimate
// every minute, the scales, the 3-hour Kp and the alerts change a few times
// an hour at most.
inline constexpr std::chrono::minutes PROTONS_REFRESH{5};
inline constexpr std::chrono::minutes KP_MINUTE_REFRESH{1};
inline constexpr std::chrono::minutes KP_REFRESH{10};
inline constexpr std::chrono::minutes SCALES_REFRESH{10};
inline constexpr std::chrono::minutes ALERTS_REFRESH{10};

// The space-weather notifications: a proton event (S1 and up) ends once the
// >=10 MeV flux has stayed below S1 this long, a geomagnetic storm (G3 and
// up) once the Kp has stayed below G3 for one 3-hour interval; shorter dips
// are the same event wavering at the edge. Our choice: SWPC's documents give
// no rule for when the scales' events end.
inline constexpr std::chrono::minutes PROTON_EVENT_SETTLE{30};
inline constexpr std::chrono::hours STORM_SETTLE{3};
// The lowest levels that notify, and from which level they are critical.
inline constexpr int NOTIFY_PROTON_LEVEL = 1;
inline constexpr int NOTIFY_STORM_LEVEL = 3;
inline constexpr int CRITICAL_SCALE_LEVEL = 4;
// The alerts named in a notification's body: those issued this long before
// the value or later.
inline constexpr std::chrono::hours NOTIFY_ALERTS_SPAN{24};

// The side feeds (SWPC's flare list, the active regions, the space-weather
// files) after a failed fetch, while a window shows them: the first retry
// this long after the failure, each next one after twice the wait before, at most FEED_RETRY_MAX.
inline constexpr std::chrono::minutes FEED_RETRY_FIRST{1};
inline constexpr std::chrono::minutes FEED_RETRY_MAX{10};

// The window opacity (one value for the monitor and the secondary windows)
// and the poll interval: their start-up values and what the Settings dialog
// lets the user choose for the run. Opacity is a fraction (the slider shows
// percent), the interval whole seconds.
inline constexpr double DEFAULT_OPACITY = 0.88;
inline constexpr double MIN_OPACITY = 0.5;
inline constexpr double MAX_OPACITY = 1.0;
inline constexpr int DEFAULT_POLL_INTERVAL_SEC = 10;
inline constexpr int MIN_POLL_INTERVAL_SEC = 10;
inline constexpr int MAX_POLL_INTERVAL_SEC = 120;
inline constexpr int POLL_INTERVAL_STEP_SEC = 5;
// A reading is stale once the last usable one arrived more than this many
// poll intervals plus STALE_GRACE_SEC ago (by the monotonic clock).
inline constexpr int STALE_POLL_INTERVALS = 2;
inline constexpr int STALE_GRACE_SEC = 60;
// How often the monitor checks the reading's age between polls.
inline constexpr std::chrono::seconds FRESHNESS_CHECK_INTERVAL{5};
// How long the exit, after the windows are gone, gives abandoned fetches to
// end (they need milliseconds) before it goes on without them.
inline constexpr std::chrono::milliseconds FETCH_EXIT_WAIT{250};
// How long a start waits for the session bus to answer Hello (authentication
// included) before it runs without it; a working bus answers within a
// millisecond.
inline constexpr std::chrono::milliseconds SESSION_BUS_ANSWER_WAIT{500};
// A window opacity that differs from the applied one by more than this is a
// preview still showing.
inline constexpr double OPACITY_TOLERANCE = 0.001;

// The Radio Map (D-RAP's X-ray part): away from the point under the Sun the
// absorbed band falls as cos(zenith angle)^HF_ZENITH_EXPONENT of the band
// there, and is nothing on the night side. The map draws it from
// HF_MAP_MIN_MHZ (nothing under it) to HF_MAP_MAX_MHZ (the scale's top).
inline constexpr double HF_ZENITH_EXPONENT = 0.75;

// Polar-cap absorption (core/radio/polarcap.h). SWPC's D-RAP: 30 MHz
// absorption of 0.115·sqrt(J) dB by day and 0.020·sqrt(J) by night, a linear
// blend between solar elevations of +10 and -10 degrees, and f^-1.5.
inline constexpr double PCA_DAY_DB_PER_ROOT_PFU = 0.115;
inline constexpr double PCA_NIGHT_DB_PER_ROOT_PFU = 0.020;
inline constexpr double PCA_TWILIGHT_DEG = 10.0;
// Our choices where SWPC is silent: the cutoff's geomagnetic latitude at
// Kp 0 and its move towards the equator per unit of Kp (a dipole cutoff
// near 65 degrees; third-party code uses 66 - 1.2·Kp without a source, Neal
// et al. 2013 find Kp moves it a few degrees); the dipole's north pole
// (IGRF-13, 2025); no PCA below S1's flux.
inline constexpr double PCA_CUTOFF_QUIET_DEG = 65.0;
inline constexpr double PCA_CUTOFF_DEG_PER_KP = 1.0;
inline constexpr double PCA_DIPOLE_POLE_LAT = 80.8;
inline constexpr double PCA_DIPOLE_POLE_LON = -72.7;
inline constexpr double PCA_MIN_PFU = 10.0;
inline constexpr double HF_MAP_MIN_MHZ = 5.0;
inline constexpr double HF_MAP_MAX_MHZ = 35.0;
// The Sun moves a quarter of a degree a minute: the map is redrawn each minute.
inline constexpr std::chrono::minutes RADIO_MAP_REDRAW{1};

// The user's command on events: one that runs longer than this is left to
// run, and events of its kind are dropped until it ends (before, the newest
// one waits for it). Whether a started command ended is checked this often.
inline constexpr std::chrono::seconds COMMAND_HANG_AFTER{30};
inline constexpr std::chrono::milliseconds COMMAND_END_CHECK{250};

// MQTT: reconnect attempts wait 1 s, doubling up to this; the keep-alive the
// broker is asked for; how often the client's socket is served; Home
// Assistant's discovery prefix; how long the quit waits for the client's thread.
inline constexpr std::chrono::seconds MQTT_RECONNECT_MAX{60};
inline constexpr int MQTT_KEEPALIVE_SEC = 30;
inline constexpr std::chrono::milliseconds MQTT_SERVICE_INTERVAL{100};
inline constexpr char MQTT_DISCOVERY_PREFIX[] = "homeassistant";
inline constexpr std::chrono::milliseconds MQTT_EXIT_WAIT{500};

// How long the quit waits for the spoken announcements' thread; with the
// MQTT client's wait it stays within a second.
inline constexpr std::chrono::milliseconds SPEECH_EXIT_WAIT{300};

// What the X-ray feed may say and still be believed (core/flare/samplecheck.h):
// a flux up to X1000 (the largest flare ever measured was near X30), a time
// tag at most this far ahead of the clock (a recorded day replayed at
// today's clock stays usable), a satellite number GOES can carry.
inline constexpr double MAX_FEED_FLUX = 1e-02;
inline constexpr std::chrono::minutes MAX_FEED_LEAD{5};
inline constexpr int MAX_SATELLITE_NUMBER = 99;

// Rows kept while the flare log takes none (a full disk, a refused path): a
// day of them at the most a poll writes in a minute, a phase row and a class
// change. Past it the oldest go.
inline constexpr int FLARE_LOG_MAX_WAITING_ROWS = 2 * 24 * 60;

} // namespace vantrel
