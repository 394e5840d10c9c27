/*
 * Builds conditional clients by pairing a file's URL and body cap with its parser, under one
 * common time-out. An adapter turns the parser's optional result into the shared pointer the
 * client expects, and the single-file feeds go through one factory on top of it. The proton client
 * holds two such clients and asks them in turn, so a fetch can last as long as two requests.
 */
#include "feeds/spaceweatherclients.h"

#include "feeds/spaceweatherfeed.h"

#include <utility>

namespace vantrel {

namespace {

// A parser giving an optional value, as the client's parse.
template <typename Value, typename Parser>
typename ConditionalClient<Value>::Parse shared_parse(Parser parser)
{
    // Captures the parser by copy, since the returned callable outlives this call.
    return [parser](const QByteArray &body) -> std::shared_ptr<const Value> {
        std::optional<Value> parsed = parser(body);
        if (!parsed)
            return nullptr;
        return std::make_shared<const Value>(std::move(*parsed));
    };
}

// Value has to be named by the caller, as no argument carries it; Parser is deduced.
template <typename Value, typename Parser>
std::unique_ptr<ConditionalClient<Value>> make_client(QString url, qsizetype cap, Parser parser)
{
    return std::make_unique<ConditionalClient<Value>>(
        ConditionalFeed{std::move(url), SPACE_WEATHER_TIMEOUT, cap}, shared_parse<Value>(parser));
}

} // namespace

ProtonClient::ProtonClient(QString primary_url, QString secondary_url)
    : m_primary({std::move(primary_url), SPACE_WEATHER_TIMEOUT, PROTONS_MAX_BODY_BYTES},
                shared_parse<ProtonSeries>([](const QByteArray &body) { return parse_protons(body); }))
    , m_secondary({std::move(secondary_url), SPACE_WEATHER_TIMEOUT, PROTONS_MAX_BODY_BYTES},
                  shared_parse<ProtonSeries>([](const QByteArray &body) { return parse_protons(body); }))
{
}

SpaceWeatherAnswer<ProtonSeries> ProtonClient::fetch(HttpCancel *cancel)
{
    SpaceWeatherAnswer<ProtonSeries> primary = m_primary.fetch(cancel);
    // Without the cancel check, abandoning the primary would look like a failure and start a
    // second request.
    if (primary.value || (cancel && cancel->is_cancelled()))
        return primary;
    SpaceWeatherAnswer<ProtonSeries> secondary = m_secondary.fetch(cancel);
    return secondary.value ? secondary : primary;
}

std::unique_ptr<ConditionalClient<KpSeries>> make_kp_client(QString url)
{
    return make_client<KpSeries>(std::move(url), KP_MAX_BODY_BYTES,
                                   [](const QByteArray &body) { return parse_kp(body); });
}

std::unique_ptr<ConditionalClient<KpMinuteSeries>> make_kp_minute_client(QString url)
{
    return make_client<KpMinuteSeries>(std::move(url), KP_MINUTE_MAX_BODY_BYTES,
                                         [](const QByteArray &body) { return parse_kp_minute(body); });
}

std::unique_ptr<ConditionalClient<NoaaScales>> make_scales_client(QString url)
{
    // The parser goes in as a function pointer, so it must be callable with the body alone:
    // default arguments do not apply through a pointer.
    return make_client<NoaaScales>(std::move(url), SCALES_MAX_BODY_BYTES, parse_scales);
}

std::unique_ptr<ConditionalClient<SpaceAlerts>> make_alerts_client(QString url)
{
    return make_client<SpaceAlerts>(std::move(url), ALERTS_MAX_BODY_BYTES, parse_alerts);
}

} // namespace vantrel
