/*
 * Keeps one day of a recording and lays it onto the dates a requested span covers. The constructor
 * turns each object's minute into an offset from midnight. body_at adds that offset to each day of
 * the span and puts the new date into the object's text, leaving the rest as recorded.
 */
#include "tools/feedsim/repeatedday.h"

#include <QDate>

namespace vantrel::feedsim {

namespace {

constexpr qsizetype DATE_LENGTH = 10; // "YYYY-MM-DD"

QByteArray date_of_day(std::int64_t day)
{
    return QDate(1970, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1();
}

} // namespace

RepeatedDay::RepeatedDay(const Recording &recording)
    : m_first_day(day_of(recording.first_minute()))
{
    for (const Recording::Object &object : recording.objects()) {
        if (day_of(object.minute) != m_first_day)
            break;
        m_objects.push_back({object.minute - m_first_day * MINUTES_PER_DAY, object.text, object.date_at});
        m_day_bytes += object.text.size() + 2;
    }
}

QByteArray RepeatedDay::body_at(std::int64_t minute, std::int64_t span_minutes) const
{
    // Both ends count: a span of 4320 minutes up to minute 4319 starts at minute 0.
    const std::int64_t oldest = minute - span_minutes + 1;
    QByteArray body = "[";
    // Three days hold each object of the day three times.
    body.reserve(qsizetype((span_minutes + MINUTES_PER_DAY - 1) / MINUTES_PER_DAY) * m_day_bytes + 2);
    for (std::int64_t day = day_of(oldest); day <= day_of(minute); ++day) {
        const QByteArray date = date_of_day(day);
        for (const Object &object : m_objects) {
            const std::int64_t at = day * MINUTES_PER_DAY + object.minute_of_day;
            if (at < oldest || at > minute)
                continue;
            // Before the first object the body holds only the bracket, so no comma leads the
            // array.
            if (body.size() > 1)
                body += ", ";
            body.append(QByteArrayView(object.text).first(object.date_at));
            body += date;
            body.append(QByteArrayView(object.text).sliced(object.date_at + DATE_LENGTH));
        }
    }
    body += ']';
    return body;
}

} // namespace vantrel::feedsim
