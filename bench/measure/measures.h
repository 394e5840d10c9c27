#pragma once

#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/repeatedday.h"

#include <QString>

#include <cstdint>

// The program-level measurements. Each prints its figures, one per line:
// "figure<TAB>name<TAB>value<TAB>unit<TAB>note", for scripts/bench to gather.

namespace vantrel::measure {

using feedsim::FeedServer;
using feedsim::RepeatedDay;

// The poll interval the figures are taken at, and what follows from it.
inline constexpr int POLL_INTERVAL_SEC = 10;
inline constexpr int POLLS_PER_HOUR = 3600 / POLL_INTERVAL_SEC;
inline constexpr int POLLS_PER_DAY = 24 * POLLS_PER_HOUR;

void report(const char *name, double value, const char *unit, const QString &note = {});

// The feed as a static file server serves a file rewritten once a minute:
// ETag and Last-Modified, 304 answers, the file stored gzipped at zlib's
// default level.
inline constexpr FeedServer::Style STATIC_FILE{FeedServer::Validators::file_stamp, 6};
// The bodies of `day` for a FeedServer; `day` outlives the server.
FeedServer::Bodies bodies_of(const RepeatedDay &day);
// The six-hour file of the same feed.
FeedServer::Bodies recent_bodies_of(const RepeatedDay &day);

// The replayed hour: noon to one on the fourth recorded day.
std::int64_t replayed_hour_start(const RepeatedDay &day);
// The feed minute at poll `index` of the replayed hour.
std::int64_t minute_of_poll(const RepeatedDay &day, int index);

// Bytes on the wire a day at the default interval, conditional and naive.
int measure_wire(const RepeatedDay &day);
// Bytes on the wire with the secondary satellite's feed served too: a normal
// hour, and a 72-minute eclipse of the primary with the return to it.
int measure_eclipse_wire(const QString &recording_path);
// How long each poll of a replayed hour keeps the event loop from turning, on a
// 10 Mbit/s, 40 ms link: the fetch runs on its own thread, so this is the
// stages and the repaints.
int measure_freeze(const RepeatedDay &day);
// The longest the event loop stands still in a minute of polls against a
// server that accepts and never answers.
int measure_silent();
// CPU of the event loop at rest, with and without the X-class alert window.
int measure_pulse();
// Start-up, memory after a replayed hour and idle CPU of the built program
// (needs an X display, xdotool and libfaketime).
int measure_program(const RepeatedDay &day, const QString &program);
// The start-up alone, beside a bare Qt window of the same Qt.
int measure_program_startup(const RepeatedDay &day, const QString &program);
// A second start of the built program until the first one's window, hidden
// to the tray, is back on screen (needs an X display, xdotool and openbox).
int measure_handover(const RepeatedDay &day, const QString &program);

} // namespace vantrel::measure
