/*
 * Turns one recorded day of feed JSON into a four-day timeline and cuts from it the body a feed
 * would serve at a given minute. Loading splits the array into objects, copies each to four
 * consecutive dates and sorts the copies by minute. The body lookup relies on that order for its
 * binary searches. Object text is kept as recorded apart from its date, and a separate helper
 * compresses bytes with zlib.
 */
#include "feedversions.h"

#include "core/timetag.h"

#include <QDate>
#include <QFile>

#include <zlib.h>

#include <algorithm>

namespace vantrel::measure {

namespace {

constexpr char TIME_TAG_KEY[] = "\"time_tag\": \"";
constexpr int DAYS_RECORDED = 4;

// The objects of a flat JSON array whose objects hold no nested objects.
std::vector<QByteArray> split_objects(const QByteArray &array)
{
    std::vector<QByteArray> objects;
    qsizetype open = array.indexOf('{');
    while (open >= 0) {
        const qsizetype close = array.indexOf('}', open);
        if (close < 0)
            break;
        objects.push_back(array.mid(open, close - open + 1));
        open = array.indexOf('{', close);
    }
    return objects;
}

// Minutes since the epoch, seconds floored away. The key must match byte for byte, including the
// one space after the colon.
std::optional<std::int64_t> minute_of(const QByteArray &object)
{
    const qsizetype at = object.indexOf(TIME_TAG_KEY);
    if (at < 0)
        return std::nullopt;
    // sizeof counts the terminating null, hence the minus one.
    const qsizetype start = at + qsizetype(sizeof(TIME_TAG_KEY) - 1);
    const qsizetype end = object.indexOf('"', start);
    const QByteArray tag = object.mid(start, end - start);
    const auto time = parse_time_tag(std::string_view(tag.constData(), std::size_t(tag.size())));
    if (!time)
        return std::nullopt;
    return std::chrono::floor<std::chrono::minutes>(*time).time_since_epoch().count();
}

} // namespace

std::optional<FeedVersions> FeedVersions::from_day_file(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const std::vector<QByteArray> day = split_objects(file.readAll());
    FeedVersions versions;
    for (const QByteArray &object : day) {
        const auto minute = minute_of(object);
        if (!minute)
            continue;
        // The same object on each of the four dates: only the date changes.
        const QByteArray date = object.mid(object.indexOf(TIME_TAG_KEY) + qsizetype(sizeof(TIME_TAG_KEY) - 1), 10);
        for (int shift = 0; shift < DAYS_RECORDED; ++shift) {
            const std::int64_t shifted = *minute + shift * MINUTES_PER_DAY;
            const QByteArray new_date = QDate::fromString(QString::fromLatin1(date), Qt::ISODate)
                                            .addDays(shift)
                                            .toString(Qt::ISODate)
                                            .toLatin1();
            QByteArray text = object;
            // The T keeps the replacement to timestamps; every one in the object with this date
            // moves along.
            text.replace(date + 'T', new_date + 'T');
            versions.m_objects.push_back({shifted, text});
        }
    }
    if (versions.m_objects.empty()) {
        error = QStringLiteral("no objects with a time tag");
        return std::nullopt;
    }
    // Copies were pushed object by object, four dates each, so they are out of order here. Stable,
    // so objects sharing a minute keep their order in the file.
    std::stable_sort(versions.m_objects.begin(), versions.m_objects.end(),
                     [](const Object &a, const Object &b) { return a.minute < b.minute; });
    versions.m_first_minute = versions.m_objects.front().minute;
    return versions;
}

QByteArray FeedVersions::body_at(std::int64_t minute) const
{
    const auto by_minute = [](const Object &object, std::int64_t value) { return object.minute < value; };
    // Both ends are inclusive: with a span of 3, minute 10 takes 8, 9 and 10. Outside the recorded
    // range the result is an empty array.
    const auto begin = std::lower_bound(m_objects.begin(), m_objects.end(), minute - FEED_SPAN_MINUTES + 1, by_minute);
    const auto end = std::lower_bound(m_objects.begin(), m_objects.end(), minute + 1, by_minute);
    QByteArray body = "[";
    body.reserve(qsizetype(end - begin) * 220);
    for (auto it = begin; it != end; ++it) {
        if (it != begin)
            body += ", ";
        body += it->text;
    }
    body += "]";
    return body;
}

QByteArray gzip(const QByteArray &data, int level)
{
    z_stream stream{};
    constexpr int GZIP_WINDOW_BITS = 15 + 16; // the largest window, with a gzip wrapper
    if (deflateInit2(&stream, level, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst-case size, so the single Z_FINISH call below can complete
    // without a loop.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // total_out must be read before deflateEnd releases the stream.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace vantrel::measure
