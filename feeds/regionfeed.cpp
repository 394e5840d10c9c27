#include "feeds/regionfeed.h"

#include "feeds/httpclient.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using namespace simdjson;

constexpr std::string_view DAY_KEY = "observed_date";
// The risk order: each key descending, the first deciding.
constexpr std::array<QLatin1StringView, 4> SORT_KEYS = {"x_flare_probability"_L1, "m_flare_probability"_L1,
                                                        "c_flare_probability"_L1, "area"_L1};

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

FeedValue to_feed_value(dom::element element)
{
    switch (element.type()) {
    case dom::element_type::NULL_VALUE:
        return {};
    case dom::element_type::BOOL:
        return FeedValue::from_bool(element.get_bool().value_unsafe());
    case dom::element_type::INT64:
        return FeedValue::from_integer(element.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return FeedValue::from_unsigned(element.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return FeedValue::from_real(element.get_double().value_unsafe());
    case dom::element_type::STRING:
        return FeedValue::from_text(to_qstring(element.get_string().value_unsafe()));
    case dom::element_type::ARRAY:
        return FeedValue::from_container(FeedValue::Kind::Array, QString::fromStdString(minify(element)),
                                         element.get_array().value_unsafe().size() == 0);
    case dom::element_type::OBJECT:
        return FeedValue::from_container(FeedValue::Kind::Object, QString::fromStdString(minify(element)),
                                         element.get_object().value_unsafe().size() == 0);
    }
    return {};
}

RegionRecord to_record(dom::object object)
{
    RegionRecord record;
    for (const dom::key_value_pair field : object)
        record.set(to_qstring(field.key), to_feed_value(field.value));
    return record;
}

// The object's observation day when it is a non-empty text. Other kinds do
// not date a record. A repeated key counts with its last value, as in the record.
std::optional<std::string_view> day_of(dom::object object)
{
    std::optional<std::string_view> day;
    for (const dom::key_value_pair field : object) {
        if (field.key != DAY_KEY)
            continue;
        std::string_view text;
        if (field.value.get_string().get(text) || text.empty())
            day.reset();
        else
            day = text;
    }
    return day;
}

// Parses in place when the body has room for the parser's padding (bodies
// from the HTTP layer have), else from a padded copy.
simdjson_result<dom::element> parse_body(dom::parser &parser, const QByteArray &body)
{
    const bool padded = body.capacity() >= body.size() + qsizetype(SIMDJSON_PADDING);
    return parser.parse(body.constData(), std::size_t(body.size()), !padded);
}

struct RankedRegion
{
    std::array<double, SORT_KEYS.size()> keys{};
    RegionRecord record;
};

// The record's sort keys, an empty value counting as 0; false when one is
// neither empty nor a number.
bool read_sort_keys(RankedRegion &ranked)
{
    for (std::size_t i = 0; i < SORT_KEYS.size(); ++i) {
        const FeedValue &value = ranked.record.value(SORT_KEYS[i]);
        if (value.is_empty())
            ranked.keys[i] = 0.0;
        else if (value.is_number())
            ranked.keys[i] = value.number();
        else
            return false;
    }
    return true;
}

} // namespace

QString regions_url(const Settings &settings)
{
    return settings.host(Host::SwpcData) + QLatin1StringView(REGIONS_PATH);
}

RegionFetch parse_solar_regions(const QByteArray &body)
{
    const RegionFetch broken{{}, {}, FeedFailure{FeedFailure::Kind::broken_body, 0}};
    thread_local dom::parser parser;
    dom::element doc;
    if (parse_body(parser, body).get(doc))
        return broken;
    dom::array array;
    // Only an array of objects is the feed; an empty one is a day without regions.
    if (doc.get_array().get(array))
        return broken;

    // First pass: every element must be an object; find the newest day.
    std::optional<std::string_view> newest;
    for (const dom::element element : array) {
        dom::object object;
        if (element.get_object().get(object))
            return broken;
        const std::optional<std::string_view> day = day_of(object);
        if (day && (!newest || *day > *newest))
            newest = day;
    }
    if (!newest)
        return {};

    // Second pass: that day's records, in feed order, then ranked.
    std::vector<RankedRegion> ranked;
    for (const dom::element element : array) {
        const dom::object object = element.get_object().value_unsafe();
        if (day_of(object) != newest)
            continue;
        RankedRegion region{{}, to_record(object)};
        if (!read_sort_keys(region))
            return broken;
        ranked.push_back(std::move(region));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedRegion &a, const RankedRegion &b) { return a.keys > b.keys; });

    RegionFetch result;
    result.day = to_qstring(*newest);
    result.regions.reserve(ranked.size());
    for (RankedRegion &region : ranked)
        result.regions.push_back(std::move(region.record));
    return result;
}

RegionFeedClient::RegionFeedClient(QString url)
    : m_client({std::move(url), REGIONS_TIMEOUT, REGIONS_MAX_BODY_BYTES},
               [](const QByteArray &body) -> std::shared_ptr<const RegionFetch> {
                   RegionFetch parsed = parse_solar_regions(body);
                   return parsed.failure ? nullptr : std::make_shared<const RegionFetch>(std::move(parsed));
               },
               // A body without a dated region is told, but not kept.
               [](const RegionFetch &parsed) { return parsed.day.has_value(); })
{
}

RegionFetch RegionFeedClient::fetch(HttpCancel *cancel)
{
    const ConditionalClient<RegionFetch>::Answer answer = m_client.fetch(cancel);
    if (!answer.value) {
        RegionFetch failed;
        failed.failure = answer.failure;
        return failed;
    }
    return *answer.value;
}

RegionFetch fetch_solar_regions(const QString &url, HttpCancel *cancel)
{
    return RegionFeedClient(url).fetch(cancel);
}

std::optional<RegionRecord> parse_region_record(const QByteArray &json)
{
    dom::parser parser;
    dom::element doc;
    dom::object object;
    if (parse_body(parser, json).get(doc) || doc.get_object().get(object))
        return std::nullopt;
    return to_record(object);
}

} // namespace vantrel
