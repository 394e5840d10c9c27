/*
 * Reads a JSON array of samples into records sorted by minute and cuts from them the body a feed
 * would give at a chosen minute. Recording::load keeps each usable object as minified text, so
 * body_at joins strings without parsing again, and its binary searches rely on the order load
 * leaves. replay_minute turns elapsed real time into such a minute.
 */
#include "replayserver.h"

#include "core/timetag.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>

namespace vantrel::replay {

namespace {

constexpr std::int64_t THREE_DAYS_MINUTES = 3 * 24 * 60;

} // namespace

std::optional<Recording> Recording::load(const std::string &path, std::string &error)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto code = parser.load(path).get(root)) {
        error = simdjson::error_message(code);
        return std::nullopt;
    }
    simdjson::dom::array array;
    if (root.get_array().get(array)) {
        error = "the recording is not a JSON array";
        return std::nullopt;
    }
    Recording recording;
    for (simdjson::dom::element element : array) {
        std::string_view tag;
        // A sample without a readable time tag is skipped; it does not fail the load.
        if (element["time_tag"].get_string().get(tag))
            continue;
        const auto time = parse_time_tag(tag);
        if (!time)
            continue;
        const auto minute = std::chrono::floor<std::chrono::minutes>(*time).time_since_epoch().count();
        recording.m_records.push_back({minute, simdjson::minify(element)});
    }
    // first_minute and last_minute read the ends of the list, so an empty one is refused.
    if (recording.m_records.empty()) {
        error = "the recording holds no samples with a time tag";
        return std::nullopt;
    }
    // Stable, so samples of the same minute keep their feed order.
    std::stable_sort(recording.m_records.begin(), recording.m_records.end(),
                     [](const Record &a, const Record &b) { return a.minute < b.minute; });
    return recording;
}

std::string Recording::body_at(std::int64_t minute) const
{
    const auto by_minute = [](const Record &record, std::int64_t value) { return record.minute < value; };
    // For minute 10000 the window runs from 5681 to 10000, both included: 4320 minutes.
    const auto begin = std::lower_bound(m_records.begin(), m_records.end(), minute - THREE_DAYS_MINUTES + 1, by_minute);
    const auto end = std::lower_bound(m_records.begin(), m_records.end(), minute + 1, by_minute);
    std::string body = "[";
    for (auto it = begin; it != end; ++it) {
        if (it != begin)
            body += ", ";
        body += it->json;
    }
    body += "]";
    return body;
}

std::int64_t replay_minute(std::int64_t start_minute, double speed, std::chrono::duration<double> elapsed)
{
    // Speed 30 after 5 seconds is 2.5 minutes, floored to 2.
    return start_minute + std::int64_t(std::floor(elapsed.count() * speed / 60.0));
}

} // namespace vantrel::replay
