/*
 * Turns a recorded JSON array into timed objects and rebuilds the feed's body for a minute from
 * them. Qt's parser checks the text and yields the time tags, while array_elements() finds each
 * element's original text in the same bytes; from_json() pairs the two by index. The objects are
 * then sorted by minute, which the binary searches in body_at() rely on. A recording returned by
 * from_json() holds at least one object, as first_minute() and last_minute() need.
 */
#include "tools/feedsim/recording.h"

#include "core/text/timetag.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vantrel::feedsim {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The text of each element of a JSON array, as written. The text has been
// checked to be a valid array, so only strings and nesting need following.
std::vector<QByteArrayView> array_elements(QByteArrayView json)
{
    std::vector<QByteArrayView> elements;
    int depth = 0;
    bool in_string = false;
    qsizetype start = -1;
    qsizetype end = -1; // one past the element's last character
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            end = i + 1;
            continue;
        }
        // Spaces do not move `end`, so an element loses its trailing ones: "[1 , 2]" gives "1" and
        // "2".
        if (is_space(c))
            continue;
        if (depth == 1 && (c == ',' || c == ']')) {
            // In an empty array no element has started, so nothing is added.
            if (start >= 0)
                elements.push_back(json.sliced(start, end - start));
            start = -1;
            if (c == ']')
                depth = 0;
            continue;
        }
        if (depth == 1 && start < 0)
            start = i;
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        end = i + 1;
    }
    return elements;
}

} // namespace

std::int64_t day_of(std::int64_t minute)
{
    // Division truncates toward zero: minute -1 gives 0 with remainder -1, hence day -1, while
    // -1440 divides evenly and stays -1.
    const std::int64_t day = minute / MINUTES_PER_DAY;
    return minute % MINUTES_PER_DAY < 0 ? day - 1 : day;
}

std::optional<Recording> Recording::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return from_json(file.readAll(), error);
}

std::optional<Recording> Recording::from_json(const QByteArray &json, QString &error)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        error = parse_error.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        error = QStringLiteral("the recording is not a JSON array");
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    const std::vector<QByteArrayView> texts = array_elements(json);
    Recording recording;
    for (qsizetype i = 0; i < array.size() && i < qsizetype(texts.size()); ++i) {
        const QString tag = array.at(i).toObject().value(QLatin1StringView("time_tag")).toString();
        const auto time = parse_time_tag(QStringView(tag));
        if (!time)
            continue;
        const QByteArray text = texts[std::size_t(i)].toByteArray();
        // The quotes are part of the search, and the 1 added below steps over the first. In
        // {"time_tag": "2024... the quote is at 13 and the date at 14.
        const qsizetype date_at = text.indexOf('"' + tag.toUtf8() + '"');
        if (date_at < 0)
            continue; // a tag written with escapes: not the feed's layout
        const auto minute = std::chrono::floor<std::chrono::minutes>(*time).time_since_epoch().count();
        recording.m_objects.push_back({minute, text, date_at + 1});
    }
    if (recording.m_objects.empty()) {
        error = QStringLiteral("the recording holds no samples with a time tag");
        return std::nullopt;
    }
    std::stable_sort(recording.m_objects.begin(), recording.m_objects.end(),
                     [](const Object &a, const Object &b) { return a.minute < b.minute; });
    return recording;
}

QByteArray Recording::body_at(std::int64_t minute, std::int64_t span_minutes) const
{
    const auto by_minute = [](const Object &object, std::int64_t value) { return object.minute < value; };
    // Both ends of the window count: minute 1000 with a span of 360 takes 641 to 1000. Searching
    // for minute + 1 keeps every object of the last minute, and an empty window gives "[]".
    const auto begin =
        std::lower_bound(m_objects.begin(), m_objects.end(), minute - span_minutes + 1, by_minute);
    const auto end = std::lower_bound(m_objects.begin(), m_objects.end(), minute + 1, by_minute);
    QByteArray body = "[";
    for (auto it = begin; it != end; ++it) {
        if (it != begin)
            body += ", ";
        body += it->text;
    }
    body += ']';
    return body;
}

} // namespace vantrel::feedsim
