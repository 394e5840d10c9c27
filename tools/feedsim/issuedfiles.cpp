/*
 * Cuts recorded products down to what was current at a replayed minute. The constructors parse the
 * JSON once into compact texts, each stamped with a minute, and body_at() then only compares
 * minutes, so it may be asked for them in any order. Alerts pile up to the minute, while scales
 * give one snapshot.
 */
#include "tools/feedsim/issuedfiles.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace vantrel::feedsim {

namespace {

constexpr std::int64_t NEVER = std::numeric_limits<std::int64_t>::max();

// "YYYY-MM-DD HH:MM..." (or with a "T") as minutes since the epoch; NEVER
// when it does not read, so a message of no readable time is never served.
std::int64_t minute_of(QString text)
{
    // Sixteen characters end at the minutes: "2024-05-10 06:54:12.345" becomes "2024-05-10T06:54".
    text = text.left(16).replace(u' ', u'T');
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return NEVER;
    // The text names no zone and parses as local time, so its date and time are taken over as UTC.
    return QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch() / 60;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

IssuedAlerts::IssuedAlerts(const QByteArray &alerts_json)
{
    for (const QJsonValue &value : QJsonDocument::fromJson(alerts_json).array()) {
        const QJsonObject message = value.toObject();
        m_messages.push_back({minute_of(message.value(u"issue_datetime").toString()), compact(message)});
    }
}

QByteArray IssuedAlerts::body_at(std::int64_t minute) const
{
    QByteArrayList issued;
    for (const Message &message : m_messages) {
        if (message.issued <= minute)
            issued << message.json;
    }
    return '[' + issued.join(',') + ']';
}

IssuedScales::IssuedScales(const QByteArray &scales_json)
{
    const QJsonDocument document = QJsonDocument::fromJson(scales_json);
    // Text that does not parse lands here too and is served byte for byte.
    if (!document.isArray()) {
        m_snapshots.push_back({0, scales_json});
        return;
    }
    for (const QJsonValue &value : document.array()) {
        const QJsonObject now = value.toObject().value(u"0").toObject();
        const QString stamp = now.value(u"DateStamp").toString() + u' ' + now.value(u"TimeStamp").toString();
        m_snapshots.push_back({minute_of(stamp), compact(value.toObject())});
    }
    std::stable_sort(m_snapshots.begin(), m_snapshots.end(),
                     [](const Snapshot &a, const Snapshot &b) { return a.from < b.from; });
}

QByteArray IssuedScales::body_at(std::int64_t minute) const
{
    if (m_snapshots.empty())
        return "{}";
    // With snapshots from 10, 20 and 30, minute 25 gives the one from 20 and minute 5 the one from
    // 10. Of equal stamps the last recorded wins.
    auto current = m_snapshots.begin();
    for (auto next = current; next != m_snapshots.end() && next->from <= minute; ++next)
        current = next;
    return current->json;
}

} // namespace vantrel::feedsim
