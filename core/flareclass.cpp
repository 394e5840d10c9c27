/*
 * Converts between fluxes, class texts and coarse levels, and formats fluxes and rise rates for
 * display. The class text made by flux_to_class has the form that _x_level and class_rank read
 * back: a letter, then a number.
 */
#include "core/flareclass.h"

#include "core/numbertext.h"
#include "core/tuning.h"

#include <cmath>

namespace vantrel {

namespace {

QString letter_with_one_decimal(char letter, double value)
{
    return QChar::fromLatin1(letter) + fixed_text(value, 1);
}

} // namespace

QString flux_to_class(std::optional<double> flux)
{
    if (!flux)
        return QStringLiteral("OUTAGE");
    const double f = *flux;
    // Zero and negative fluxes end here too, so no A class carries a real number.
    if (f < B_BAND_FLUX)
        return QStringLiteral("A0.0");
    if (f < C_BAND_FLUX)
        return letter_with_one_decimal('B', f / B_BAND_FLUX);
    if (f < M_BAND_FLUX)
        return letter_with_one_decimal('C', f / C_BAND_FLUX);
    if (f < X_BAND_FLUX)
        return letter_with_one_decimal('M', f / M_BAND_FLUX);
    // NaN lands here as well, as it compares false everywhere above.
    return letter_with_one_decimal('X', f / X_BAND_FLUX);
}

// Rounds an X class down to a step of 1, 5, 10 or 50, and gives 0 for other classes: X7.3 gives 5,
// X12.0 gives 10.
int _x_level(QStringView flare_class)
{
    if (flare_class.isEmpty() || (flare_class.front() != u'X' && flare_class.front() != u'x'))
        return 0;
    const std::optional<double> number = parse_number(flare_class.mid(1));
    // An X without a readable number still counts as the lowest X step.
    if (!number || std::isnan(*number))
        return 1;
    const double n = *number;
    if (n >= 50.0)
        return 50;
    if (n >= 10.0)
        return 10;
    if (n >= 5.0)
        return 5;
    return 1;
}

int class_rank(QStringView flare_class)
{
    if (flare_class.isEmpty())
        return -1;
    // Only the first letter is read, in either case, so "OUTAGE" ranks -1 like an empty text.
    switch (flare_class.front().toUpper().unicode()) {
    case u'A': return 0;
    case u'B': return 1;
    case u'C': return 2;
    case u'M': return 3;
    case u'X': return 4;
    default: return -1;
    }
}

QString format_flux(std::optional<double> flux)
{
    if (!flux || std::isnan(*flux))
        return QStringLiteral("N/A");
    return scientific_text(*flux, 3);
}

QString format_rise_rate(std::optional<double> rate)
{
    if (!rate)
        return QStringLiteral("-");
    // A negative zero is still zero: "+0.00e+00/s", never "+-0.00e+00/s".
    const double value = *rate == 0.0 ? 0.0 : *rate;
    // Only the plus is added here; a negative value brings its own sign.
    return (value >= 0 ? QStringLiteral("+") : QString()) + scientific_text(value, 2) + QStringLiteral("/s");
}

} // namespace vantrel
