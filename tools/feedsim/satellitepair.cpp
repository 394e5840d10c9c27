#include "tools/feedsim/satellitepair.h"

#include "core/timetag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <functional>

namespace vantrel::feedsim {

namespace {

constexpr char FLUX[] = "flux";
constexpr char OBSERVED_FLUX[] = "observed_flux";

// Applies `change` to every object of the array; empty when it is no array.
QByteArray with_each_object(const QByteArray &recording, const std::function<void(QJsonObject &)> &change)
{
    const QJsonDocument document = QJsonDocument::fromJson(recording);
    if (!document.isArray())
        return {};
    QJsonArray objects = document.array();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        QJsonObject object = objects.at(i).toObject();
        change(object);
        objects.replace(i, object);
    }
    return QJsonDocument(objects).toJson(QJsonDocument::Compact);
}

std::int64_t minute_of(const QJsonObject &object)
{
    const QString tag = object.value(QLatin1StringView("time_tag")).toString();
    const auto time = parse_time_tag(QStringView(tag));
    if (!time)
        return INT64_MIN;
    return std::chrono::floor<std::chrono::minutes>(time->time_since_epoch()).count();
}

} // namespace

QByteArray secondary_recording(const QByteArray &recording, SecondaryLook look)
{
    return with_each_object(recording, [look](QJsonObject &object) {
        object.insert(QLatin1StringView("satellite"), look.satellite);
        for (const char *key : {FLUX, OBSERVED_FLUX}) {
            const QJsonValue value = object.value(QLatin1StringView(key));
            if (value.isDouble())
                object.insert(QLatin1StringView(key), value.toDouble() * look.gain);
        }
    });
}

QByteArray eclipsed_recording(const QByteArray &recording, std::int64_t first, std::int64_t last, double flux)
{
    return with_each_object(recording, [first, last, flux](QJsonObject &object) {
        const std::int64_t minute = minute_of(object);
        if (minute < first || minute > last)
            return;
        for (const char *key : {FLUX, OBSERVED_FLUX})
            object.insert(QLatin1StringView(key), flux);
    });
}

} // namespace vantrel::feedsim
