#pragma once

#include <chrono>
#include <functional>
#include <optional>

// When a kept copy of a feed can have changed. SWPC's files sit behind a
// CDN that keeps each copy `max-age` seconds and says in `Age` how long it
// has held the one it sends: until that copy expires, asking again can only
// bring the same bytes back. So a poll before then is answered from the kept
// copy without a request, and one request goes out just after the copy
// expires (a small margin and jitter later), which sees the CDN's new copy
// within a second. An answer without those headers (a plain server) leaves
// every poll to ask, as it always did.

namespace vantrel {

// What an answer's Cache-Control `max-age` and `Age` say.
struct CacheLifetime
{
    std::chrono::seconds max_age{0};
    std::chrono::seconds age{0};
};

class CdnSchedule final
{
public:
    using Clock = std::chrono::steady_clock;
    using Instant = Clock::time_point;
    // The jitter added to each request after an expiry, at most CDN_REQUEST_JITTER.
    using Jitter = std::function<std::chrono::milliseconds()>;

    // Random jitter when none is given.
    explicit CdnSchedule(Jitter jitter = {});

    // An answer (new body or 304) arrived at `at`, with the lifetime its
    // headers gave, if any.
    void answered(Instant at, std::optional<CacheLifetime> lifetime);
    // A request failed: the next poll asks again.
    void failed() { m_request_at.reset(); }

    // Whether a poll at `now` is answered from the kept copy.
    bool kept_copy_current(Instant now) const { return m_request_at && now < *m_request_at; }
    // When the one request after the copy's expiry is due; none while every
    // poll asks.
    std::optional<Instant> next_request() const { return m_request_at; }

private:
    Jitter m_jitter;
    std::optional<Instant> m_request_at;
};

} // namespace vantrel
