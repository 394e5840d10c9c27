#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

// Which minute of a recording is on the air: `start_minute` when the clock is
// made, then one more every 60/`speed` seconds of real time.

namespace vantrel::feedsim {

class ReplayClock final
{
public:
    using Clock = std::chrono::steady_clock;

    ReplayClock(std::int64_t start_minute, double speed)
        : m_start_minute(start_minute)
        , m_speed(speed)
        , m_started(Clock::now())
    {
    }

    std::int64_t minute_now() const { return minute_after(Clock::now() - m_started); }
    std::int64_t minute_after(std::chrono::duration<double> elapsed) const
    {
        return m_start_minute + std::int64_t(std::floor(elapsed.count() * m_speed / 60.0));
    }

private:
    const std::int64_t m_start_minute;
    const double m_speed;
    const Clock::time_point m_started;
};

} // namespace vantrel::feedsim
