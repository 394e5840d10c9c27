// Time tags: whatever parses, displays, and the display reads back to the
// same second.
#include "core/text/timetag.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view tag(reinterpret_cast<const char *>(data), size);
    const auto time = vantrel::parse_time_tag(tag);
    if (!time)
        return 0;
    QString shown = vantrel::format_time_display(time);
    if (!shown.endsWith(QStringLiteral(" UTC")))
        std::abort();
    shown.chop(4);
    const auto again = vantrel::parse_time_tag(QStringView(shown));
    if (!again || std::chrono::floor<std::chrono::seconds>(*time) != *again)
        std::abort();
    return 0;
}
