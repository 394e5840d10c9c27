/*
 * Limits how often balloons appear by keeping the time of the last one and a single waiting
 * notification. A caller passes each notification to offer, waits for due_in when one is held,
 * then collects it with take_due.
 */
#include "core/notify/balloonpacer.h"

#include <algorithm>
#include <utility>

namespace vantrel {

BalloonPacer::BalloonPacer(FlareNotifier::Clock clock)
    : m_clock(clock ? std::move(clock)
                    : FlareNotifier::Clock([] { return std::chrono::steady_clock::now(); }))
{
}

std::optional<FlareNotification> BalloonPacer::offer(const FlareNotification &note)
{
    if (note.action == NotificationAction::close) {
        // A balloon cannot be taken back; one not shown yet can be dropped.
        if (m_held && m_held->key == note.key)
            m_held.reset();
        return std::nullopt;
    }
    const auto now = m_clock();
    // While one is held, a newer one replaces it even after the gap has passed, so only take_due
    // releases it.
    if (m_held || (m_last_shown && now - *m_last_shown < FALLBACK_BALLOON_MIN_GAP)) {
        m_held = note;
        return std::nullopt;
    }
    m_last_shown = now;
    return note;
}

std::optional<std::chrono::milliseconds> BalloonPacer::due_in() const
{
    if (!m_held)
        return std::nullopt;
    // The last shown time is set whenever something is held, because offer starts holding only
    // after a first balloon.
    const auto left = *m_last_shown + FALLBACK_BALLOON_MIN_GAP - m_clock();
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0));
}

std::optional<FlareNotification> BalloonPacer::take_due()
{
    if (!m_held || m_clock() - *m_last_shown < FALLBACK_BALLOON_MIN_GAP)
        return std::nullopt;
    m_last_shown = m_clock();
    return std::exchange(m_held, std::nullopt);
}

} // namespace vantrel
