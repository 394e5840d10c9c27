// X-ray feed body -> reading and series.
#include "feeds/fluxfeed.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const vantrel::FluxFetch fetch = vantrel::parse_flux_feed(body);
    // Either the outage reading with nothing, or the newest of a sorted series.
    if (fetch.reading.outage != fetch.series.empty())
        std::abort();
    for (std::size_t i = 1; i < fetch.series.size(); ++i) {
        if (fetch.series[i].time < fetch.series[i - 1].time)
            std::abort();
    }
    if (!fetch.series.empty() && fetch.reading.flux != fetch.series.back().flux
        && !(fetch.reading.flux != fetch.reading.flux)) // NaN compares unequal to itself
        std::abort();
    return 0;
}
