#include "feeds/fluxfeed.h"

#include "core/flare/flareclass.h"
#include "core/flare/samplecheck.h"
#include "core/tuning.h"
#include "core/text/numbertext.h"
#include "feeds/httpclient.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel {

namespace {

using namespace simdjson;

// What one feed object held, before we know whether it is wanted.
struct RawObject
{
    std::string_view energy;
    bool has_energy = false;
    ondemand::json_type flux_type = ondemand::json_type::null; // missing reads as null
    double flux_number = 0.0;
    std::string_view flux_text;
    std::string_view time_tag;
    bool time_tag_is_text = false;
    std::optional<double> satellite;
    bool satellite_not_a_number = false;
};

// A flux sent as a string still counts when the whole text is a finite
// number; "nan" or "inf" would show as a class such as "Xnan" and pass for an
// X-class flare.
std::optional<double> number_from_text(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::optional<double> value = parse_number(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Reads the four members the monitor uses; false on a malformed document.
bool read_object(ondemand::object object, RawObject &raw)
{
    for (auto field_result : object) {
        ondemand::field field;
        std::string_view key;
        if (std::move(field_result).get(field) || field.unescaped_key().get(key))
            return false;
        ondemand::value value = field.value();
        ondemand::json_type type;
        if (key != "energy" && key != "flux" && key != "time_tag" && key != "satellite")
            continue; // skipped by the iterator
        if (value.type().get(type))
            return false;
        if (key == "energy") {
            raw.has_energy = type == ondemand::json_type::string;
            if (raw.has_energy && value.get_string().get(raw.energy))
                return false;
        } else if (key == "flux") {
            raw.flux_type = type;
            if (type == ondemand::json_type::number && value.get_double().get(raw.flux_number))
                return false;
            if (type == ondemand::json_type::string && value.get_string().get(raw.flux_text))
                return false;
        } else if (key == "time_tag") {
            raw.time_tag_is_text = type == ondemand::json_type::string;
            if (raw.time_tag_is_text && value.get_string().get(raw.time_tag))
                return false;
        } else {
            // Only a number is a satellite; its text is never taken from the body.
            raw.satellite.reset();
            raw.satellite_not_a_number = type != ondemand::json_type::number && type != ondemand::json_type::null;
            double number = 0.0;
            if (type == ondemand::json_type::number) {
                if (value.get_double().get(number))
                    return false;
                raw.satellite = number;
            }
        }
    }
    return true;
}

enum class Verdict { Skip, Keep, Fail };

// The checked time point of a time tag; the two bands of a minute share
// theirs, so the last one read is kept and a repeat costs a comparison.
class TimeTagCache final
{
public:
    explicit TimeTagCache(UtcTime now) : m_now(now) {}

    std::optional<UtcTime> parse(std::string_view tag)
    {
        if (!m_tag.empty() && tag == m_tag)
            return m_time;
        m_time = checked_time(tag, m_now);
        // Only a tag read whole is kept: a long one is never copied.
        m_tag = m_time ? std::string(tag) : std::string();
        return m_time;
    }

private:
    UtcTime m_now;
    std::string m_tag;
    std::optional<UtcTime> m_time;
};

// The flux of a long-band object as the feed rules say; none (Fail) for a
// flux that is not a number.
std::optional<double> flux_of(const RawObject &raw)
{
    switch (raw.flux_type) {
    case ondemand::json_type::number: return raw.flux_number;
    case ondemand::json_type::string: return number_from_text(raw.flux_text);
    default: return std::nullopt;
    }
}

// Decides one long-band object as the feed rules say; fills `sample` when kept.
Verdict to_sample(const RawObject &raw, TimeTagCache &times, FluxSample &sample)
{
    if (raw.flux_type == ondemand::json_type::null || !raw.time_tag_is_text)
        return Verdict::Skip;
    // An object without a readable time is skipped before its flux is looked at.
    const std::optional<UtcTime> time = times.parse(raw.time_tag);
    if (!time)
        return Verdict::Skip;
    const std::optional<double> flux = flux_of(raw);
    if (!flux)
        return Verdict::Fail;
    // What no instrument measured, or no satellite sent, is not a sample.
    std::optional<FluxSample> checked = checked_sample({*time, *flux, raw.satellite, raw.satellite_not_a_number});
    if (!checked)
        return Verdict::Skip;
    sample = std::move(*checked);
    return Verdict::Keep;
}

// A short-band object only feeds the graph: one it cannot use is left out
// and never fails the feed.
std::optional<ShortBandSample> to_short_sample(const RawObject &raw, TimeTagCache &times)
{
    if (raw.flux_type == ondemand::json_type::null || !raw.time_tag_is_text)
        return std::nullopt;
    const auto time = times.parse(raw.time_tag);
    const std::optional<double> flux = flux_of(raw);
    if (!time || !flux || *flux > MAX_FEED_FLUX)
        return std::nullopt;
    return ShortBandSample{*time, *flux};
}

// Widens the stretch of time the body speaks for by one object's time tag.
void note_span(const RawObject &raw, TimeTagCache &times, FluxFetch &fetch)
{
    if (!raw.time_tag_is_text)
        return;
    const auto time = times.parse(raw.time_tag);
    if (!time)
        return;
    if (!fetch.span_first || *time < *fetch.span_first)
        fetch.span_first = time;
    if (!fetch.span_last || *time > *fetch.span_last)
        fetch.span_last = time;
}

bool read_series(ondemand::parser &parser, const QByteArray &body, UtcTime now, FluxFetch &fetch,
                 bool &any_ahead)
{
    // The HTTP layer leaves spare capacity after the body for the parser's
    // padding; a body without it is copied once into a padded buffer.
    padded_string copy;
    padded_string_view view;
    if (body.capacity() >= body.size() + qsizetype(SIMDJSON_PADDING)) {
        view = padded_string_view(body.constData(), std::size_t(body.size()), std::size_t(body.capacity()));
    } else {
        copy = padded_string(body.constData(), std::size_t(body.size()));
        view = copy;
    }
    // A feed object takes about 200 bytes and every second one is of the long
    // band: reserving for that spares the series most of its regrowth.
    fetch.series.reserve(std::size_t(body.size()) / 400 + 16);
    fetch.short_series.reserve(std::size_t(body.size()) / 400 + 16);
    TimeTagCache times(now);
    ondemand::document doc;
    ondemand::array array;
    if (parser.iterate(view).get(doc) || doc.get_array().get(array))
        return false;
    for (auto element : array) {
        ondemand::object object;
        if (element.get_object().get(object))
            return false;
        RawObject raw;
        if (!read_object(object, raw))
            return false;
        note_span(raw, times, fetch);
        if (!raw.has_energy)
            continue;
        if (raw.energy == SHORT_BAND) {
            if (const auto sample = to_short_sample(raw, times))
                fetch.short_series.push_back(*sample);
            continue;
        }
        if (raw.energy != LONG_BAND)
            continue;
        FluxSample sample;
        if (raw.time_tag_is_text && !times.parse(raw.time_tag) && parse_time_tag(raw.time_tag.substr(0, 64)))
            any_ahead = true;
        switch (to_sample(raw, times, sample)) {
        case Verdict::Fail: return false;
        case Verdict::Keep: fetch.series.push_back(std::move(sample)); break;
        case Verdict::Skip: break;
        }
    }
    // Trailing text after the array makes the body invalid JSON.
    return doc.current_location().error() == OUT_OF_BOUNDS;
}

} // namespace

QString flux_feed_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(FLUX_FEED_PATH);
}

QString secondary_flux_feed_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(SECONDARY_FLUX_FEED_PATH);
}

FluxFeedUrls primary_flux_feed(const Settings &settings)
{
    return {flux_feed_url(settings), settings.host(Host::SwpcData) + QLatin1StringView(RECENT_FLUX_FEED_PATH)};
}

FluxFeedUrls secondary_flux_feed(const Settings &settings)
{
    return {secondary_flux_feed_url(settings),
            settings.host(Host::SwpcData) + QLatin1StringView(SECONDARY_RECENT_FLUX_FEED_PATH)};
}

FluxFetch parse_flux_feed(const QByteArray &body, std::optional<UtcTime> now)
{
    thread_local ondemand::parser parser;
    FluxFetch result;
    const UtcTime clock = now ? *now : std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    bool any_ahead = false;
    if (!read_series(parser, body, clock, result, any_ahead)) {
        FluxFetch broken;
        broken.failure = FeedFailure{FeedFailure::Kind::not_the_list, 0};
        return broken;
    }
    if (result.series.empty()) {
        result.short_series.clear();
        result.failure = FeedFailure{any_ahead ? FeedFailure::Kind::ahead : FeedFailure::Kind::not_the_list, 0};
        return result;
    }
    const auto earlier = [](const FluxSample &a, const FluxSample &b) { return a.time < b.time; };
    // The feed comes in time order: the check is cheaper than a merge sort.
    if (!std::is_sorted(result.series.begin(), result.series.end(), earlier))
        std::stable_sort(result.series.begin(), result.series.end(), earlier);
    drop_doubled_minutes(result.series);
    if (result.series.empty()) {
        result.short_series.clear();
        result.failure = FeedFailure{FeedFailure::Kind::not_the_list, 0};
        return result;
    }
    const auto short_earlier = [](const ShortBandSample &a, const ShortBandSample &b) { return a.time < b.time; };
    if (!std::is_sorted(result.short_series.begin(), result.short_series.end(), short_earlier))
        std::stable_sort(result.short_series.begin(), result.short_series.end(), short_earlier);
    result.reading = FluxReading::from_sample(result.series.back());
    return result;
}

FluxFetch fetch_flux_series(const QString &url, std::chrono::milliseconds timeout)
{
    HttpRequest request{url, timeout, {}, {}};
    request.max_body_bytes = FLUX_FEED_MAX_BODY_BYTES;
    const HttpResponse response = http_get(request);
    if (!response.ok)
        return {};
    return parse_flux_feed(response.body);
}

} // namespace vantrel
