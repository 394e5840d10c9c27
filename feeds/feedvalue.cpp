/*
 * Builds feed values that carry a kind, an emptiness flag, a number and a display text, all set
 * together by the factory functions. The integer and real factories go through number() and differ
 * in how they make the text; real_display_text() does it for reals.
 */
#include "feeds/feedvalue.h"

#include <array>
#include <charconv>
#include <string_view>

using namespace Qt::StringLiterals;

namespace vantrel {

FeedValue FeedValue::from_bool(bool value)
{
    FeedValue result;
    result.m_kind = Kind::Bool;
    result.m_empty = !value;
    result.m_text = value ? u"true"_s : u"false"_s;
    return result;
}

FeedValue FeedValue::number(double value, QString text)
{
    FeedValue result;
    result.m_kind = Kind::Number;
    // Negative zero counts as empty too, while NaN does not.
    result.m_empty = value == 0.0;
    result.m_number = value;
    result.m_text = std::move(text);
    return result;
}

FeedValue FeedValue::from_integer(qint64 value)
{
    // The text comes from the integer, not the double, so it stays exact above 2^53:
    // 9007199254740993 is shown in full though its double is 9007199254740992.
    return number(double(value), QString::number(value));
}

FeedValue FeedValue::from_unsigned(quint64 value)
{
    return number(double(value), QString::number(value));
}

FeedValue FeedValue::from_real(double value)
{
    return number(value, real_display_text(value));
}

FeedValue FeedValue::from_text(QString text)
{
    FeedValue result;
    result.m_kind = Kind::Text;
    result.m_empty = text.isEmpty();
    result.m_text = std::move(text);
    if (result.m_text.isNull())
        result.m_text = u""_s; // an empty text is present, unlike an absent value
    return result;
}

// The caller must say whether the container is empty, since even an empty array has the text "[]".
FeedValue FeedValue::from_container(Kind kind, QString json, bool empty)
{
    FeedValue result;
    result.m_kind = kind;
    result.m_empty = empty;
    result.m_text = std::move(json);
    return result;
}

QString real_display_text(double value)
{
    std::array<char, 64> buffer{};
    // Without a format argument to_chars gives the shortest text that reads back to the same
    // double.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    const std::string_view shortest(buffer.data(), std::size_t(end - buffer.data()));
    const std::size_t exponent = shortest.find('e');
    const std::string_view mantissa = shortest.substr(0, exponent);
    QString text = QString::fromLatin1(mantissa.data(), qsizetype(mantissa.size()));
    // Reals always show their point, unlike integers; inf and nan stay as they are.
    if (mantissa.find_first_of(".ni") == std::string_view::npos)
        text += u".0"_s;
    // The exponent goes back on after the point: 1e+22 is split into "1" and "e+22" and becomes
    // "1.0e+22".
    if (exponent != std::string_view::npos)
        text += QString::fromLatin1(shortest.data() + exponent, qsizetype(shortest.size() - exponent));
    return text;
}

} // namespace vantrel
