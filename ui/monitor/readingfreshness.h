#pragma once

#include "core/poll/pollcycle.h"
#include "core/poll/readingage.h"
#include "core/display/traymark.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vantrel {

class MonitorTray;
class ReadingLabels;

// Shows how old the monitor's reading is: while it is out of date the
// reading's lines are dimmed with their age on the time line, the tray icon
// carries the outage mark and its tooltip says since when there is no data;
// before the first reading the tooltip says so. The first good reading
// brings everything back. Checked after each poll and on a timer of its own.
// The one owner of the tray's tooltip: the reading's own while it is fresh.
class ReadingFreshness final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadingFreshness)

public:
    ReadingFreshness(ReadingLabels *labels, MonitorTray *tray, std::chrono::seconds poll_interval,
                     FeedClock clock, QObject *parent);

    // After the labels showed a poll's outcome; `mark` is the current
    // class's tray mark. An outage keeps the last reading's tooltip.
    void poll_shown(const PollOutcome &outcome, TrayMark mark);
    void set_poll_interval(std::chrono::seconds interval);

    bool stale() const { return m_age.stale(); }
    const ReadingAge &age() const { return m_age; }
    // Checks again now, as the timer does.
    void refresh();

Q_SIGNALS:
    void stale_changed(bool stale);

private:
    ReadingLabels *m_labels;
    MonitorTray *m_tray;
    ReadingAge m_age;
    TrayMark m_class_mark = TrayMark::None;
    QString m_reading_tooltip; // empty before the first reading
    bool m_stale = false;
    QTimer m_timer;
};

} // namespace vantrel
