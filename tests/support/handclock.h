#pragma once

#include "core/poll/feedretry.h"

#include <QMetaObject>
#include <QTimer>

#include <chrono>

// A side feed's clocks, moved by hand: the monotonic one and UTC step
// together, so a test can say at what minute a fetch failed and make its
// retry fall due without waiting for it.
class HandClock final
{
public:
    explicit HandClock(vantrel::UtcTime utc)
        : m_utc(utc)
    {
    }

    vantrel::FeedClock feed_clock()
    {
        return {[this] { return m_steady; }, [this] { return m_utc; }};
    }

    void advance(std::chrono::milliseconds by)
    {
        m_steady += by;
        m_utc += by;
    }

private:
    std::chrono::steady_clock::time_point m_steady = std::chrono::steady_clock::now();
    vantrel::UtcTime m_utc;
};

// 12:03:20 UTC on the day of the recorded region feed.
inline vantrel::UtcTime twelve_oh_three()
{
    using namespace std::chrono;
    return sys_days(year(2026) / 6 / 26) + hours(12) + minutes(3) + seconds(20);
}

// What a timer does when it falls due, without the wait.
inline bool fire(const QTimer *timer)
{
    return QMetaObject::invokeMethod(const_cast<QTimer *>(timer), "timeout", Qt::DirectConnection);
}
