/*
 * Builds the texts and the reading shown for a sample from its stored values, and decides which
 * fluxes count as measured.
 */
#include "core/flare/fluxreading.h"

#include "core/flare/flareclass.h"
#include "core/text/timetag.h"
#include "core/tuning.h"

#include <cmath>

namespace vantrel {

QString SatelliteValue::to_text() const
{
    if (number) {
        const double value = *number;
        // The bound keeps the cast within qint64, where a double still holds whole numbers
        // exactly: 16.0 gives "16".
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 17);
    }
    // Only a null string counts as missing; an empty one is returned as it is.
    if (!text.isNull())
        return text;
    return QStringLiteral("?");
}

bool is_usable_flux(double flux)
{
    return std::isfinite(flux) && flux > INSTRUMENT_FLOOR_FLUX && flux <= MAX_FEED_FLUX;
}

QString FluxSample::time_tag() const
{
    return format_time_tag(time);
}

FluxReading FluxReading::from_sample(const FluxSample &sample)
{
    FluxReading reading;
    reading.outage = false;
    reading.sat = sample.satellite;
    reading.time = sample.time_tag();
    reading.flux = sample.flux;
    reading.flare_class = FlareClass::from_flux(sample.flux);
    reading.dt = sample.time;
    return reading;
}

} // namespace vantrel
