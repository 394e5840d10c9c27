#pragma once

#include <chrono>
#include <string>

// A session bus that accepts connections and never answers (a frozen bus
// daemon) holds Qt's D-Bus connect, which has no time limit: the start stops
// in the middle of building the window, where no quit signal reaches it.
// The run checks the bus before Qt touches it.

namespace vantrel {

enum class SessionBusState {
    Answers,    // it answered a greeting, or closed the connection at once
    Silent,     // connected, or waiting to be accepted, and no answer in time
    NotChecked, // not a unix socket, or nothing listens: D-Bus fails fast there by itself
};

// Greets the bus at the first address of `address` (the form of
// DBUS_SESSION_BUS_ADDRESS) and waits up to `wait` for any answer.
SessionBusState probe_session_bus(const std::string &address, std::chrono::milliseconds wait);

// Before the application object exists: a session bus that does not answer is
// swapped for this run for an address D-Bus refuses at once, with one line on
// stderr. The monitor then runs without desktop notifications (the tray
// balloon tells of a flare) and without the accessibility bridge.
void leave_silent_session_bus();

} // namespace vantrel
