#include "tools/feedsim/satellitepair.h"

#include "core/text/timetag.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <chrono>
#include <functional>

namespace vantrel::feedsim {

namespace {

// A member's name and value in an object's text, the value a number.
const QRegularExpression &number_member()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re("(flux|observed_flux|satellite)"(\s*:\s*)(-?[0-9][0-9.eE+-]*))re"));
    return pattern;
}

const QRegularExpression &time_tag_member()
{
    static const QRegularExpression pattern(QStringLiteral(R"re("time_tag"\s*:\s*"([^"]*)")re"));
    return pattern;
}

// The minute of an object's time tag, since the epoch; none without one.
std::optional<std::int64_t> minute_of(const QString &object)
{
    const QRegularExpressionMatch match = time_tag_member().match(object);
    const auto time = match.hasMatch() ? parse_time_tag(QStringView(match.capturedView(1))) : std::nullopt;
    if (!time)
        return std::nullopt;
    return std::chrono::floor<std::chrono::minutes>(time->time_since_epoch()).count();
}

// Rewrites the numbers of the members `change` names in every object of the
// array, keeping the rest of the text as it was, so that bodies weigh what
// the recording's do; empty when the recording is not a JSON array.
QByteArray with_numbers(const QByteArray &recording,
                        const std::function<std::optional<QString>(const QString &object, const QString &member,
                                                                   double value)> &change)
{
    if (!QJsonDocument::fromJson(recording).isArray())
        return {};
    static const QRegularExpression object_pattern(QStringLiteral(R"(\{[^{}]*\})"));
    const QString text = QString::fromUtf8(recording);
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (const QRegularExpressionMatch &object : object_pattern.globalMatch(text)) {
        out += QStringView(text).sliced(done, object.capturedStart() - done);
        QString rewritten = object.captured();
        const QString original = rewritten;
        qsizetype shift = 0;
        for (const QRegularExpressionMatch &member : number_member().globalMatch(original)) {
            const std::optional<QString> value = change(original, member.captured(1), member.captured(3).toDouble());
            if (!value)
                continue;
            rewritten.replace(member.capturedStart(3) + shift, member.capturedLength(3), *value);
            shift += value->size() - member.capturedLength(3);
        }
        out += rewritten;
        done = object.capturedEnd();
    }
    out += QStringView(text).sliced(done);
    return out.toUtf8();
}

bool is_flux(const QString &member)
{
    return member != QLatin1StringView("satellite");
}

} // namespace

QByteArray secondary_recording(const QByteArray &recording, SecondaryLook look)
{
    return with_numbers(recording, [look](const QString &, const QString &member, double value) -> std::optional<QString> {
        if (!is_flux(member))
            return QString::number(look.satellite);
        return QString::number(value * look.gain, 'g', 16);
    });
}

QByteArray eclipsed_recording(const QByteArray &recording, std::int64_t first, std::int64_t last, double flux)
{
    return with_numbers(recording, [first, last, flux](const QString &object, const QString &member,
                                                      double) -> std::optional<QString> {
        const std::optional<std::int64_t> minute = minute_of(object);
        if (!is_flux(member) || !minute || *minute < first || *minute > last)
            return std::nullopt;
        return flux == 0.0 ? QStringLiteral("0.0") : QString::number(flux, 'g', 16);
    });
}

} // namespace vantrel::feedsim
