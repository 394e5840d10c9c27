#pragma once

#include "ui/history/flarehistorywindow.h"

#include <QSignalSpy>

#include <functional>

// History reads the log off the GUI thread: these run what starts a read and
// return once its rows are shown; false when they never come.

inline bool read_by(vantrel::FlareHistoryWindow &window, const std::function<void()> &start)
{
    QSignalSpy loaded(&window, &vantrel::FlareHistoryWindow::loaded);
    start();
    return !loaded.isEmpty() || loaded.wait();
}

[[nodiscard]] inline bool refreshed(vantrel::FlareHistoryWindow &window)
{
    return read_by(window, [&window] { window.refresh(); });
}

// Shown from hidden, the window reads the log.
[[nodiscard]] inline bool shown_and_read(vantrel::FlareHistoryWindow &window)
{
    return read_by(window, [&window] { window.show(); });
}
