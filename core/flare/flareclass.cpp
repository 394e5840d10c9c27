#include "core/flare/flareclass.h"

#include "core/text/numbertext.h"
#include "core/tuning.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace vantrel {

namespace {

struct ClassBand
{
    char letter;
    double base;
};

// From the top down: the first band whose base the flux reaches.
constexpr ClassBand BANDS[] = {{'X', X_BAND_FLUX}, {'M', M_BAND_FLUX}, {'C', C_BAND_FLUX}, {'B', B_BAND_FLUX}};

// The letter and the one-decimal mantissa the class text shows. A mantissa
// that rounds to 10.0 below X is the next letter's 1.0: "C10.0" is no class.
std::optional<std::pair<char, QString>> shown_class(double f)
{
    // NaN compares false everywhere and lands in X, as it always did.
    for (std::size_t i = 0; i < std::size(BANDS); ++i) {
        const ClassBand &band = BANDS[i];
        if (f < band.base)
            continue;
        QString mantissa = fixed_text(f / band.base, 1);
        if (i > 0 && mantissa == QLatin1StringView("10.0"))
            return std::pair{BANDS[i - 1].letter, QStringLiteral("1.0")};
        return std::pair{band.letter, mantissa};
    }
    return std::nullopt;
}

} // namespace

QString flux_to_class(std::optional<double> flux)
{
    if (!flux)
        return QStringLiteral("OUTAGE");
    const auto shown = shown_class(*flux);
    if (!shown)
        return QStringLiteral("A0.0");
    return QChar::fromLatin1(shown->first) + shown->second;
}

std::optional<double> shown_class_flux(std::optional<double> flux)
{
    if (!flux || !std::isfinite(*flux))
        return flux;
    const auto shown = shown_class(*flux);
    if (!shown)
        return *flux;
    for (const ClassBand &band : BANDS)
        if (band.letter == shown->first)
            return parse_number(shown->second).value_or(0.0) * band.base;
    return *flux;
}

int _x_level(QStringView flare_class)
{
    if (flare_class.isEmpty() || (flare_class.front() != u'X' && flare_class.front() != u'x'))
        return 0;
    const std::optional<double> number = parse_number(flare_class.mid(1));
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
    return (value >= 0 ? QStringLiteral("+") : QString()) + scientific_text(value, 2) + QStringLiteral("/s");
}

} // namespace vantrel
