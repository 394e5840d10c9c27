/*
 * Grades a proton flux or a Kp from 0 to 5 and words the values and levels. Both grading functions
 * test their input with usable() first, so an absent or non-finite reading comes out as level 0.
 * The colours are taken from the radio scale, which keeps R, S and G alike.
 */
#include "core/spaceweather/spacescales.h"

#include "core/radio/radioblackout.h"
#include "core/text/numbertext.h"

#include <array>
#include <cmath>

namespace vantrel {

namespace {

constexpr std::array<const char *, 5> LEVEL_WORDS = {"Minor", "Moderate", "Strong", "Severe", "Extreme"};

QString level_text(char scale, int level)
{
    // Keeps the index below within the five words: level 3 reads index 2, "Strong".
    if (level < 1 || level > 5)
        return {};
    return QLatin1Char(scale) + QString::number(level) + u' ' +
           QLatin1StringView(LEVEL_WORDS[std::size_t(level - 1)]);
}

bool usable(std::optional<double> value)
{
    return value && std::isfinite(*value);
}

} // namespace

int proton_level(std::optional<double> pfu)
{
    if (!usable(pfu) || *pfu < 10.0)
        return 0;
    // SWPC's thresholds are the powers of ten themselves: 100 pfu is S2.
    int level = 1;
    // 1200 pfu passes 100 and 1000 but not 10000, which gives level 3; the cap on level ends the
    // climb at 5.
    for (double threshold = 100.0; level < 5 && *pfu >= threshold; threshold *= 10.0)
        ++level;
    return level;
}

int storm_level(std::optional<double> kp)
{
    if (!usable(kp))
        return 0;
    // Thirds arrive cut to two decimals: 4.67 * 3 is 14.01 and has to become 14 before the
    // whole-number tests below.
    const long thirds = std::lround(*kp * 3.0);
    if (thirds < 14) // below 5- (4.67)
        return 0;
    if (thirds >= 27) // 9o
        return 5;
    // Needs its own case because the formula below would give (26 + 1) / 3 - 4 = 5.
    if (thirds == 26) // 9- is still G4
        return 4;
    // 5- 5o 5+ are G1, 6- 6o 6+ G2 ... 8- 8o 8+ G4: the nearest whole Kp, less four.
    return int((thirds + 1) / 3) - 4;
}

QString kp_text(double kp)
{
    return fixed_text(kp, 2);
}

QString pfu_text(double pfu)
{
    if (pfu >= 10000.0)
        return scientific_text(pfu, 1);
    if (pfu >= 10.0)
        return fixed_text(pfu, 0);
    if (pfu >= 1.0)
        return fixed_text(pfu, 1);
    return fixed_text(pfu, 2);
}

QString proton_level_text(int level)
{
    return level_text('S', level);
}

QString storm_level_text(int level)
{
    return level_text('G', level);
}

const char *scale_level_colour(int level)
{
    return radio_level_colour(level);
}

} // namespace vantrel
