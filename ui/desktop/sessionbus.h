#pragma once

#include <QStringList>

#include <chrono>
#include <string>

// A session bus that accepts connections and never answers (a frozen bus
// daemon), or that authenticates a client and then never answers its Hello,
// holds Qt's D-Bus connect, which has no time limit: the start stops in the
// middle of building the window, where no quit signal reaches it. The run
// checks the bus before Qt touches it.

namespace vantrel {

enum class SessionBusState {
    Answers,    // it answered Hello, refused the client, or closed the connection
    Silent,     // connected, or waiting to be accepted, and no answer to Hello in time
    NotChecked, // not a local socket, or nothing listens: D-Bus fails fast there by itself
};

// Greets the bus at the first address of `address` (the form of
// DBUS_SESSION_BUS_ADDRESS: a unix path or abstract name, or tcp on the
// loopback) as a client does, through authentication up to Hello, and waits
// up to `wait` in all for the answer.
SessionBusState probe_session_bus(const std::string &address, std::chrono::milliseconds wait);

// Before the application object exists: every address D-Bus would use for the
// session bus (each of DBUS_SESSION_BUS_ADDRESS's in turn or, with the
// variable unset, $XDG_RUNTIME_DIR/bus when that socket is there) is greeted
// up to the first that answers. One that does not answer within
// SESSION_BUS_ANSWER_WAIT is left out of the variable for this run (the
// programs it starts get the user's value), with one line on stderr. With
// none left the monitor starts without desktop notifications (the tray
// balloon tells of a flare) and without the accessibility bridge. Returns
// every address found, for SessionBusRetry.
QStringList leave_silent_session_bus();

} // namespace vantrel
