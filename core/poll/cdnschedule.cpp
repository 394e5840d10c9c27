#include "core/poll/cdnschedule.h"

#include "core/tuning.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace vantrel {

CdnSchedule::CdnSchedule(Jitter jitter)
    : m_jitter(std::move(jitter))
{
    if (!m_jitter)
        m_jitter = [] {
            return std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(CDN_REQUEST_JITTER.count()) + 1));
        };
}

void CdnSchedule::answered(Instant at, std::optional<CacheLifetime> lifetime)
{
    m_request_at.reset();
    if (!lifetime)
        return;
    // A copy already expired, or one that claims to live for ever, says
    // nothing to plan by.
    const std::chrono::seconds left = lifetime->max_age - lifetime->age;
    if (left <= std::chrono::seconds(0) || lifetime->max_age > CDN_LONGEST_LIFETIME)
        return;
    const std::chrono::milliseconds jitter = std::clamp(m_jitter(), std::chrono::milliseconds(0), CDN_REQUEST_JITTER);
    m_request_at = at + left + CDN_REQUEST_MARGIN + jitter;
}

} // namespace vantrel
