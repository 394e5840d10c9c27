/*
 * Filters feed values in two stages: time tags, satellites and fluxes are checked one by one, then
 * the finished series is cleared of minutes given more than once. The second stage needs the
 * series sorted by time.
 */
#include "core/flare/samplecheck.h"

#include "core/tuning.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// "2026-08-12T08:55:00.123456+05:30" is 32 characters; nothing longer is a time tag.
constexpr std::size_t MAX_TIME_TAG_CHARS = 32;

} // namespace

bool is_satellite_number(double number)
{
    return std::isfinite(number) && number == std::floor(number) && number >= 1 && number <= MAX_SATELLITE_NUMBER;
}

std::optional<UtcTime> checked_time(std::string_view time_tag, UtcTime now)
{
    // The length is tested first, so an overlong tag never reaches the parser.
    if (time_tag.size() > MAX_TIME_TAG_CHARS)
        return std::nullopt;
    const std::optional<UtcTime> time = parse_time_tag(time_tag);
    if (!time || *time > now + MAX_FEED_LEAD)
        return std::nullopt;
    return time;
}

std::optional<FluxSample> checked_sample(const SampleFields &fields)
{
    // There is no lower bound here; is_usable_flux sorts out the low values later.
    if (!std::isfinite(fields.flux) || fields.flux > MAX_FEED_FLUX)
        return std::nullopt;
    if (fields.satellite_not_a_number || (fields.satellite && !is_satellite_number(*fields.satellite)))
        return std::nullopt;
    FluxSample sample;
    sample.time = fields.time;
    sample.flux = fields.flux;
    sample.satellite.number = fields.satellite;
    return sample;
}

void drop_doubled_minutes(FluxSeries &series)
{
    // Compacts in place, one run of equal times at a time. Fluxes 1, 1 at one time and 2, 3 at the
    // next leave a single sample, the 1.
    auto kept = series.begin();
    for (auto at = series.begin(); at != series.end();) {
        auto end = std::find_if(at, series.end(), [&](const FluxSample &s) { return s.time != at->time; });
        const bool one_flux = std::all_of(at, end, [&](const FluxSample &s) { return s.flux == at->flux; });
        if (one_flux) {
            // Skips moving a sample onto itself while nothing has been dropped yet.
            if (kept != at)
                *kept = std::move(*at);
            ++kept;
        }
        at = end;
    }
    series.erase(kept, series.end());
}

} // namespace vantrel
