#include "ui/historysortkey.h"

#include "core/numbertext.h"
#include "core/timetag.h"

#include <cmath>
#include <string_view>

namespace vantrel {

namespace {

std::string_view as_string_view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), std::size_t(bytes.size()));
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
