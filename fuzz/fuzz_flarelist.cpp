// SWPC flare list body -> official flares.
#include "feeds/flarelistfeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // The result is not checked, so only a crash, hang or sanitizer report fails an input.
    const std::optional<vantrel::FlareList> list = vantrel::parse_flare_list(body);
    (void)list;
    return 0;
}
