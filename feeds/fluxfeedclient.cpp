#include "feeds/fluxfeedclient.h"

#include "core/flare/fluxmerge.h"

#include <utility>

namespace vantrel {

namespace {

constexpr long HTTP_NOT_FOUND = 404;

// The outage reading, with why when that is known.
std::shared_ptr<const FluxFetch> outage(const std::optional<FeedFailure> &failure = std::nullopt)
{
    auto fetch = std::make_shared<FluxFetch>();
    fetch->failure = failure;
    return fetch;
}

std::shared_ptr<const FluxFetch> parse_reading(const QByteArray &body)
{
    return std::make_shared<const FluxFetch>(parse_flux_feed(body));
}

// A fetch that found no X-ray list names what the answer said it was
// instead, unless that was JSON (then the media type tells nothing).
std::shared_ptr<const FluxFetch> naming_its_type(std::shared_ptr<const FluxFetch> fetch,
                                                 const QByteArray &content_type)
{
    if (!fetch->failure || fetch->failure->kind != FeedFailure::Kind::not_the_list || content_type.isEmpty()
        || content_type == "application/json" || content_type.endsWith("+json"))
        return fetch;
    auto named = std::make_shared<FluxFetch>(*fetch);
    named->failure->content_type = QString::fromLatin1(content_type);
    return named;
}

// A body that gives no reading is no body to keep; it still says why.
bool has_reading(const FluxFetch &fetch)
{
    return !fetch.reading.outage;
}

// A short file without a sample still speaks for its six hours: the kept
// series may hold the reading.
std::shared_ptr<const FluxFetch> parse_span(const QByteArray &body)
{
    auto parsed = std::make_shared<const FluxFetch>(parse_flux_feed(body));
    return parsed->span_last ? parsed : nullptr;
}

} // namespace

FluxFeedClient::FluxFeedClient(QString url, std::chrono::milliseconds timeout)
    : FluxFeedClient(FluxFeedUrls{std::move(url), {}}, timeout)
{
}

FluxFeedClient::FluxFeedClient(FluxFeedUrls urls, std::chrono::milliseconds timeout, CdnSchedule::Jitter jitter)
    : m_session(std::make_shared<HttpSession>())
    , m_full({std::move(urls.full), timeout, FLUX_FEED_MAX_BODY_BYTES}, parse_reading, has_reading, m_session)
    , m_schedule(std::move(jitter))
{
    if (!urls.recent.isEmpty())
        m_recent = std::make_unique<ConditionalClient<FluxFetch>>(
            ConditionalFeed{std::move(urls.recent), timeout, FLUX_FEED_MAX_BODY_BYTES}, parse_span,
            ConditionalClient<FluxFetch>::Keep{}, m_session);
}

bool FluxFeedClient::has_kept_body() const
{
    const std::lock_guard lock(m_mutex);
    return m_kept != nullptr;
}

std::optional<CdnSchedule::Instant> FluxFeedClient::next_request() const
{
    const std::lock_guard lock(m_mutex);
    return m_schedule.next_request();
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch(HttpCancel *cancel)
{
    std::shared_ptr<const FluxFetch> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept = m_kept;
        // The CDN would send the same copy again.
        if (kept && m_schedule.kept_copy_current(CdnSchedule::Clock::now()))
            return kept->reading.outage ? outage() : kept;
    }
    if (m_recent && kept)
        return fetch_recent(kept, cancel);
    return fetch_full(cancel);
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch_full(HttpCancel *cancel)
{
    const ConditionalClient<FluxFetch>::Answer answer = m_full.fetch(cancel);
    // A three-day file without a reading is asked again at the next poll, as a failure is.
    note(answer, answer.value && !answer.value->reading.outage);
    if (!answer.value)
        return outage(answer.failure);
    if (answer.value->reading.outage)
        return naming_its_type(answer.value, answer.content_type);
    keep(answer.value);
    return answer.value;
}

std::shared_ptr<const FluxFetch> FluxFeedClient::fetch_recent(const std::shared_ptr<const FluxFetch> &kept,
                                                              HttpCancel *cancel)
{
    const ConditionalClient<FluxFetch>::Answer answer = m_recent->fetch(cancel);
    note(answer, answer.value != nullptr);
    if (!answer.value) {
        const bool missing = answer.failure && answer.failure->kind == FeedFailure::Kind::status &&
                             answer.failure->status == HTTP_NOT_FOUND;
        return missing ? fetch_full(cancel) : outage(answer.failure);
    }
    // Nothing new since the answer already merged.
    if (answer.not_modified)
        return kept->reading.outage ? outage() : kept;
    std::optional<FluxFetch> merged = merge_recent(*kept, *answer.value);
    if (!merged)
        return fetch_full(cancel);
    auto series = std::make_shared<const FluxFetch>(std::move(*merged));
    keep(series);
    return series->reading.outage ? outage() : series;
}

void FluxFeedClient::note(const ConditionalClient<FluxFetch>::Answer &answer, bool usable)
{
    const std::lock_guard lock(m_mutex);
    if (usable)
        m_schedule.answered(CdnSchedule::Clock::now(), answer.lifetime);
    else
        m_schedule.failed();
}

void FluxFeedClient::keep(const std::shared_ptr<const FluxFetch> &series)
{
    const std::lock_guard lock(m_mutex);
    m_kept = series;
}

} // namespace vantrel
