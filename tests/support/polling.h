#pragma once

#include "app/flareapp.h"

#include <QtTest/QTest>

// The monitor window fetches off the GUI thread and runs a poll's stages when
// the answer comes back through the event loop: these wait for that, as a
// running program would.

// Waits until the poll in flight (if any) has run its stages.
inline bool wait_for_poll(const vantrel::FlareApp &app, int timeout_ms = 30000)
{
    return QTest::qWaitFor([&app] { return !app.poll_in_flight(); }, timeout_ms);
}

// One poll, as a timer tick starts it, run to its end.
inline bool poll_now(vantrel::FlareApp &app)
{
    app.update_flare();
    return wait_for_poll(app);
}
