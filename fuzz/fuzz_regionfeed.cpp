// Active-region feed body -> region list.
#include "feeds/regionfeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The spare capacity of this copy decides whether simdjson parses in place or from a padded
    // copy.
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const vantrel::RegionFetch regions = vantrel::parse_solar_regions(body);
    (void)regions;
    return 0;
}
