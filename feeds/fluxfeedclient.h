#pragma once

#include "core/poll/cdnschedule.h"
#include "feeds/conditionalclient.h"
#include "feeds/fluxfeed.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

// The flux feed as the poll cycle fetches it, poll after poll: the three-day
// file on the first poll, then its six-hour file merged into the kept series
// (the three-day file again whenever the short one cannot fill the gap), so
// a poll costs a few kilobytes instead of the whole file. Each file's last
// good answer's validators go with its requests, so an unchanged file costs
// a `304 Not Modified` instead of the body and its parse (the rules of every
// feed, in ConditionalClient); both files share one kept connection.

namespace vantrel {

class FluxFeedClient final
{
    Q_DISABLE_COPY_MOVE(FluxFeedClient)

public:
    // Without a six-hour file, every poll fetches the three-day file.
    // `timeout`: how long a fetch waits for a byte of the answer; `jitter`
    // delays the request after a CDN copy's expiry (random when none).
    explicit FluxFeedClient(QString url, std::chrono::milliseconds timeout = FLUX_FEED_TIMEOUT);
    explicit FluxFeedClient(FluxFeedUrls urls, std::chrono::milliseconds timeout = FLUX_FEED_TIMEOUT,
                            CdnSchedule::Jitter jitter = {});

    // One poll's fetch: what the three-day file would give now. While the
    // CDN's copy that last answered cannot have changed (its max-age less
    // its Age), the kept series is given back without a request. A 304 gives
    // the kept series back unchanged, so the poll runs as if the same body
    // had come again. Every failure (including a 304 with nothing kept) is
    // the outage reading and leaves the kept series and the validators
    // alone; a host without the six-hour file (404) is asked for the
    // three-day file instead. Never fails towards the caller. Blocking: run
    // it off the GUI thread; `cancel` abandons it (an outage, the kept series
    // untouched). A fetch that was abandoned may still be ending while the
    // next one runs: what the client keeps is safe from both.
    std::shared_ptr<const FluxFetch> fetch(HttpCancel *cancel = nullptr);

    const QString &url() const { return m_full.url(); }
    // Validators of the kept three-day body, empty when it came without them.
    QByteArray etag() const { return m_full.etag(); }
    QByteArray last_modified() const { return m_full.last_modified(); }
    bool has_kept_body() const;
    // When the request after the kept copy's expiry is due; none while every
    // poll asks (the last answer carried no lifetime, or failed).
    std::optional<CdnSchedule::Instant> next_request() const;

private:
    std::shared_ptr<const FluxFetch> fetch_full(HttpCancel *cancel);
    std::shared_ptr<const FluxFetch> fetch_recent(const std::shared_ptr<const FluxFetch> &kept, HttpCancel *cancel);
    void keep(const std::shared_ptr<const FluxFetch> &series);
    // Plans the next request by an answer; `usable`: one the kept series stands on.
    void note(const ConditionalClient<FluxFetch>::Answer &answer, bool usable);

    const std::shared_ptr<HttpSession> m_session;
    ConditionalClient<FluxFetch> m_full;
    std::unique_ptr<ConditionalClient<FluxFetch>> m_recent; // null: the three-day file every poll
    mutable std::mutex m_mutex; // guards m_kept and m_schedule
    std::shared_ptr<const FluxFetch> m_kept; // the series as of the last good answer
    CdnSchedule m_schedule;
};

} // namespace vantrel
