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

// The band base of a letter; A, never scaled, stands for tenths of B.
std::optional<double> band_base(char letter)
{
    if (letter == 'A')
        return B_BAND_FLUX / 10;
    for (const ClassBand &band : BANDS)
        if (band.letter == letter)
            return band.base;
    return std::nullopt;
}

} // namespace

double level_flux(ClassLevel level)
{
    switch (level) {
    case ClassLevel::c: return C_BAND_FLUX;
    case ClassLevel::m: return M_BAND_FLUX;
    case ClassLevel::x: return X_BAND_FLUX;
    case ClassLevel::x5: return 5e-04;
    case ClassLevel::x10: return 1e-03;
    case ClassLevel::x50: return 5e-03;
    case ClassLevel::below_c: break;
    }
    return 0.0;
}

FlareClass::FlareClass(QString text, char letter, std::optional<double> magnitude)
    : m_text(std::move(text))
    , m_letter(letter)
    , m_magnitude(magnitude)
{
}

FlareClass FlareClass::from_flux(std::optional<double> flux)
{
    if (!flux)
        return {QStringLiteral("OUTAGE"), 0, std::nullopt};
    const auto shown = shown_class(*flux);
    if (!shown)
        return {QStringLiteral("A0.0"), 'A', 0.0};
    // The magnitude is read back from the text, so that every level agrees
    // with what the text shows.
    return {QChar::fromLatin1(shown->first) + shown->second, shown->first, parse_number(shown->second)};
}

FlareClass FlareClass::parse(QStringView text)
{
    if (text.isEmpty())
        return {};
    const char16_t first = text.front().toUpper().unicode();
    const bool named = first == u'A' || first == u'B' || first == u'C' || first == u'M' || first == u'X';
    if (!named)
        return {text.toString(), 0, std::nullopt};
    return {text.toString(), char(first), parse_number(text.sliced(1))};
}

int FlareClass::rank() const
{
    switch (m_letter) {
    case 'A': return 0;
    case 'B': return 1;
    case 'C': return 2;
    case 'M': return 3;
    case 'X': return 4;
    default: return -1;
    }
}

int FlareClass::x_level() const
{
    if (!is_x())
        return 0;
    if (!m_magnitude || std::isnan(*m_magnitude))
        return 1;
    const double n = *m_magnitude;
    if (n >= 50.0)
        return 50;
    if (n >= 10.0)
        return 10;
    if (n >= 5.0)
        return 5;
    return 1;
}

ClassLevel FlareClass::level() const
{
    switch (m_letter) {
    case 'C': return ClassLevel::c;
    case 'M': return ClassLevel::m;
    case 'X': break;
    default: return ClassLevel::below_c;
    }
    switch (x_level()) {
    case 50: return ClassLevel::x50;
    case 10: return ClassLevel::x10;
    case 5: return ClassLevel::x5;
    default: return ClassLevel::x;
    }
}

std::optional<double> FlareClass::flux() const
{
    const std::optional<double> base = band_base(m_letter);
    if (!base || !m_magnitude || !std::isfinite(*m_magnitude) || *m_magnitude < 0)
        return std::nullopt;
    return *m_magnitude * *base;
}

QString flux_to_class(std::optional<double> flux)
{
    return FlareClass::from_flux(flux).text();
}

std::optional<double> shown_class_flux(std::optional<double> flux)
{
    if (!flux || !std::isfinite(*flux))
        return flux;
    const FlareClass shown = FlareClass::from_flux(flux);
    if (shown.letter() == 'A')
        return *flux;
    return shown.magnitude().value_or(0.0) * band_base(shown.letter()).value_or(0.0);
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
