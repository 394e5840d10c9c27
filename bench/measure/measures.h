#pragma once

#include "feedversions.h"

#include <QString>

#include <cstdint>

// The program-level measurements. Each prints its figures, one per line:
// "figure<TAB>name<TAB>value<TAB>unit<TAB>note", for scripts/bench to gather.

namespace vantrel::measure {

// The poll interval the figures are taken at, and what follows from it.
inline constexpr int POLL_INTERVAL_SEC = 10;
inline constexpr int POLLS_PER_HOUR = 3600 / POLL_INTERVAL_SEC;
inline constexpr int POLLS_PER_DAY = 24 * POLLS_PER_HOUR;

void report(const char *name, double value, const char *unit, const QString &note = {});

// The replayed hour: noon to one on the fourth recorded day.
std::int64_t replayed_hour_start(const FeedVersions &versions);
// The feed minute at poll `index` of the replayed hour.
std::int64_t minute_of_poll(const FeedVersions &versions, int index);

// Bytes on the wire a day at the default interval, conditional and naive.
int measure_wire(const FeedVersions &versions);
// How long update_flare holds the event loop on a 10 Mbit/s, 40 ms link.
int measure_freeze(const FeedVersions &versions);
// CPU of the event loop at rest, with and without the X-class alert window.
int measure_pulse();
// Start-up, memory after a replayed hour and idle CPU of the built program
// (needs an X display, xdotool and libfaketime).
int measure_program(const FeedVersions &versions, const QString &program);

} // namespace vantrel::measure
