#include "ui/history/historysortkey.h"

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"
#include "core/text/timetag.h"
#include "core/tuning.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

std::string_view as_string_view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), std::size_t(bytes.size()));
}

// The flux a class text stands for ("X10.0" is 1e-03, "M2.5" 2.5e-05), so
// that X10 sorts above X2; none for a text that is no class. Class texts
// are a few ASCII characters: widened on the stack.
std::optional<double> class_flux(std::string_view text)
{
    std::array<char16_t, 16> wide;
    if (text.size() > wide.size())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = uchar(text[i]);
    return FlareClass::parse(QStringView(wide.data(), qsizetype(text.size()))).flux();
}

} // namespace

HistorySortKey history_sort_key(FlareLogField column, QByteArrayView field)
{
    HistorySortKey key;
    key.text = field;
    switch (column) {
    case FlareLogField::Flux:
        if (const std::optional<double> flux = parse_number(as_string_view(field)); flux && !std::isnan(*flux)) {
            key.has_value = true;
            key.value = *flux;
        }
        break;
    case FlareLogField::FlareClass:
        if (const std::optional<double> flux = class_flux(as_string_view(field))) {
            key.has_value = true;
            key.value = *flux;
        }
        break;
    case FlareLogField::Logged:    // local time, all rows in one zone
    case FlareLogField::EventTime: // UTC, in whatever form the feed sent it
        if (const std::optional<UtcTime> time = parse_time_tag(as_string_view(field))) {
            key.has_value = true;
            // Microseconds since 1970 stay exact in a double for 285 years.
            key.value = double(time->time_since_epoch().count());
        }
        break;
    default:
        break;
    }
    return key;
}

bool history_key_less(const HistorySortKey &a, const HistorySortKey &b)
{
    if (a.has_value != b.has_value)
        return a.has_value;
    if (a.has_value && a.value != b.value)
        return a.value < b.value;
    return a.text < b.text;
}

} // namespace vantrel
