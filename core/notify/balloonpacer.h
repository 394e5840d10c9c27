#pragma once

#include "core/notify/flarenotifier.h"

#include <chrono>
#include <optional>

namespace vantrel {

// Paces the tray balloons that stand in for notifications where no service
// answers: at most one each FALLBACK_BALLOON_MIN_GAP. A notification that
// comes sooner is held, the newest in place of an older one, and shown when
// the gap has passed; the close of its flare drops it.
class BalloonPacer final
{
    Q_DISABLE_COPY_MOVE(BalloonPacer)

public:
    // The steady clock unless a test passes its own.
    explicit BalloonPacer(FlareNotifier::Clock clock = {});

    // The balloon to show now, if any; otherwise the notification is held.
    std::optional<FlareNotification> offer(const FlareNotification &note);
    // How long until the held balloon is due; none when none is held.
    std::optional<std::chrono::milliseconds> due_in() const;
    // The held balloon once it is due, counted as shown now.
    std::optional<FlareNotification> take_due();

private:
    FlareNotifier::Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_last_shown;
    std::optional<FlareNotification> m_held;
};

} // namespace vantrel
