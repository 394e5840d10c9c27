#include "ui/monitor/readingfreshness.h"

#include "core/tuning.h"
#include "ui/tray/monitortray.h"
#include "ui/monitor/readinglabels.h"

namespace vantrel {

ReadingFreshness::ReadingFreshness(ReadingLabels *labels, MonitorTray *tray, std::chrono::seconds poll_interval,
                                   FeedClock clock, QObject *parent)
    : QObject(parent)
    , m_labels(labels)
    , m_tray(tray)
    , m_age(poll_interval, std::move(clock))
{
    // The age is told in whole minutes: a check every few seconds keeps it
    // true without waking the program more than the polls do.
    m_timer.setInterval(FRESHNESS_CHECK_INTERVAL);
    connect(&m_timer, &QTimer::timeout, this, &ReadingFreshness::refresh);
    m_timer.start();
    refresh();
}

void ReadingFreshness::poll_shown(const PollOutcome &outcome, TrayMark mark)
{
    m_class_mark = mark;
    if (outcome.newest && outcome.newest->dt)
        m_age.usable_reading(*outcome.newest->dt);
    if (!outcome.tray_tooltip.isEmpty())
        m_reading_tooltip = outcome.tray_tooltip;
    refresh();
}

void ReadingFreshness::set_poll_interval(std::chrono::seconds interval)
{
    m_age.set_poll_interval(interval);
    refresh();
}

void ReadingFreshness::refresh()
{
    const bool stale = m_age.stale();
    m_labels->show_age(m_age.age_text());
    if (m_tray) {
        m_tray->show_mark(stale ? TrayMark::Outage : m_class_mark);
        // While fresh the reading's own tooltip stands.
        if (const QString tooltip = m_age.tray_tooltip(); !tooltip.isEmpty())
            m_tray->set_tooltip(tooltip);
        else if (!m_reading_tooltip.isEmpty())
            m_tray->set_tooltip(m_reading_tooltip);
    }
    if (stale != m_stale) {
        m_stale = stale;
        Q_EMIT stale_changed(stale);
    }
}

} // namespace vantrel
