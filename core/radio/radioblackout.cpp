/*
 * Turns an X-ray flux into a radio-blackout level, an absorbed HF band, and the texts and colours
 * that show them. The level and the band's lower limit are judged on the flux as the class text
 * shows it, while the band's frequency is computed from the flux itself. radio_line_text joins the
 * level with the wording hf_band_text picks for it. An absent or non-finite flux gives level 0 and
 * no band, so the line then reads as no blackout.
 */
#include "core/radio/radioblackout.h"

#include "core/flare/flareclass.h"
#include "core/text/numbertext.h"
#include "core/display/palette.h"
#include "core/tuning.h"

#include <cmath>
#include <iterator>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool finite_flux(std::optional<double> flux)
{
    return flux && std::isfinite(*flux);
}

const RadioBlackoutLevel *level_entry(int level)
{
    for (const RadioBlackoutLevel &entry : RADIO_BLACKOUT_LEVELS)
        if (entry.level == level)
            return &entry;
    return nullptr;
}

} // namespace

int radio_level(std::optional<double> flux)
{
    if (!finite_flux(flux))
        return 0;
    // Judged on the flux the class text shows, so "M5.0" is always R2.
    const double shown = *shown_class_flux(flux);
    // The last entry reached wins, so the table has to list its fluxes in ascending order.
    int level = 0;
    for (const RadioBlackoutLevel &entry : RADIO_BLACKOUT_LEVELS)
        if (shown >= entry.flux)
            level = entry.level;
    return level;
}

QString radio_level_text(int level)
{
    const RadioBlackoutLevel *entry = level_entry(level);
    if (!entry)
        return {};
    return u"R"_s + fixed_text(entry->level, 0) + u" "_s + QLatin1StringView(entry->name);
}

std::optional<int> hf_absorbed_mhz(std::optional<double> flux)
{
    // The finite test stands first, so the short circuit keeps an absent flux away from the class
    // lookup and the logarithm.
    if (!finite_flux(flux) || *shown_class_flux(flux) < HF_ABSORPTION_MIN_FLUX)
        return std::nullopt;
    // With the slope of 10 and offset of 65 that hfabsorptionmap.h gives for this band, a flux of
    // 5e-5 yields 65 - 43.01 = 21.99, rounded to 22.
    const double mhz = HF_ABSORPTION_MHZ_PER_DECADE * std::log10(*flux) + HF_ABSORPTION_OFFSET_MHZ;
    return int(std::lround(mhz));
}

QString hf_absorbed_text(std::optional<double> flux)
{
    const std::optional<int> mhz = hf_absorbed_mhz(flux);
    if (!mhz)
        return {};
    return u"HF up to "_s + fixed_text(*mhz, 0) + u" MHz absorbed on the sunlit side"_s;
}

QString hf_band_text(std::optional<double> flux)
{
    if (radio_level(flux) > 0)
        return hf_absorbed_text(flux);
    // Below R1 the lower HF band is only degraded: "absorbed" beside "no
    // blackout" would read as a contradiction.
    const std::optional<int> mhz = hf_absorbed_mhz(flux);
    if (!mhz)
        return {};
    return u"HF below "_s + fixed_text(*mhz, 0) + u" MHz weakened on the sunlit side"_s;
}

QString radio_line_text(std::optional<double> flux)
{
    const int level = radio_level(flux);
    QString text = u"Radio: "_s + (level > 0 ? radio_level_text(level) : u"no blackout"_s);
    const QString hf = hf_band_text(flux);
    if (!hf.isEmpty())
        text += u" \u00b7 "_s + hf;
    return text;
}

const char *radio_level_colour(int level)
{
    static constexpr const char *COLOURS[] = {"limegreen",        palette::R1_MINOR,  palette::R2_MODERATE,
                                              palette::R3_STRONG, palette::R4_SEVERE, palette::R5_EXTREME};
    // The level is the index, and entry 0 doubles as the fallback. A level added to the scale
    // needs an entry here too, or it shows in limegreen.
    if (level < 0 || level >= int(std::size(COLOURS)))
        level = 0;
    return COLOURS[level];
}

TextLook radio_level_look(int level)
{
    return bold_look(radio_level_colour(level));
}

QString radio_level_meaning(int level)
{
    // These texts are kept apart from RADIO_BLACKOUT_LEVELS: a level in the table without a case
    // here gets a tooltip line that ends after the colon.
    switch (level) {
    case 1: return u"weak or minor degradation of HF radio on the sunlit side, occasional loss of radio contact"_s;
    case 2: return u"limited blackout of HF radio on the sunlit side, loss of radio contact for tens of minutes"_s;
    case 3: return u"wide-area blackout of HF radio, loss of radio contact for about an hour on the sunlit side"_s;
    case 4: return u"HF radio blackout on most of the sunlit side for one to two hours"_s;
    case 5: return u"complete HF radio blackout on the whole sunlit side for hours"_s;
    default: return {};
    }
}

QString radio_scale_tooltip()
{
    // Names and thresholds are read from the table, so the tooltip follows a changed limit by
    // itself.
    QStringList lines{u"NOAA radio-blackout scale (0.1-0.8 nm flux):"_s};
    for (const RadioBlackoutLevel &entry : RADIO_BLACKOUT_LEVELS)
        lines << radio_level_text(entry.level) + u" from "_s + flux_to_class(entry.flux) + u": "_s
                     + radio_level_meaning(entry.level);
    return lines.join(u'\n');
}

} // namespace vantrel
