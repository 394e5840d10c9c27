/*
 * Converts doubles to text and back through std::to_chars and std::from_chars, which ignore the
 * locale. Both writers share formatted(); the QStringView reader copies its text into a char
 * buffer and hands it to the std::string_view one, so the rules for what counts as a number stand
 * in one place.
 */
#include "core/text/numbertext.h"

#include <array>
#include <charconv>

namespace vantrel {

namespace {

QString formatted(double value, std::chars_format format, int decimals)
{
    // Room for the widest double in fixed notation (309 digits) and more.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, decimals);
    // Fails when the text does not fit, as with a very large `decimals`; the caller then gets an
    // empty string.
    if (error != std::errc())
        return {};
    return QString::fromLatin1(buffer.data(), qsizetype(end - buffer.data()));
}

} // namespace

QString fixed_text(double value, int decimals)
{
    return formatted(value, std::chars_format::fixed, decimals);
}

QString scientific_text(double value, int decimals)
{
    return formatted(value, std::chars_format::scientific, decimals);
}

std::optional<double> parse_number(std::string_view text)
{
    // from_chars takes no plus sign; a number may carry one (but not two signs).
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    double value = 0.0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop test refuses trailing characters, as in "2.5x"; a value out of range, such as
    // "1e999", fails through error.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> parse_number(QStringView text)
{
    std::array<char, 64> buffer{};
    // At most 63 characters are read; a longer text gives no value even if it is a number.
    if (text.size() >= qsizetype(buffer.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Past this check the cast to char loses nothing.
        if (text[i].unicode() > 0x7f)
            return std::nullopt;
        buffer[std::size_t(i)] = char(text[i].unicode());
    }
    return parse_number(std::string_view(buffer.data(), std::size_t(text.size())));
}

} // namespace vantrel
