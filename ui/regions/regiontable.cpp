/*
 * Turns one region record into the texts, tips and colours of a table row, and words the header
 * line above the table. region_row drives the work: it asks the location, area and status
 * functions for a text with its tip, fills the other cells straight from the record, and lets
 * region_risk choose the colouring. Values that are missing or malformed become a dash, a fallback
 * word or a zero probability, so a bad field does not cost the row.
 */
#include "ui/regions/regiontable.h"

#include "core/tuning.h"
#include "core/display/palette.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr QStringView NO_VALUE = u"-";
// Heliographic degrees: a region further than the limb from the central
// meridian is behind the disk.
constexpr double MOST_LATITUDE = 90;
constexpr double MOST_LONGITUDE = 180;
constexpr int REGION_LIMB_LONGITUDE = 90;

// "-" when the value is empty (0 included): region numbers and texts.
QString text_or_dash_when_empty(const FeedValue &value)
{
    return value.is_empty() ? NO_VALUE.toString() : value.display_text();
}

// "-" only when the value is absent: counts and probabilities, where 0 means 0.
QString text_or_dash_when_absent(const FeedValue &value)
{
    return value.is_absent() ? NO_VALUE.toString() : value.display_text();
}

double probability(const RegionRecord &record, QLatin1StringView key)
{
    // An absent or non-numeric probability counts as 0, so it can never raise a region's risk.
    const FeedValue &value = record.value(key);
    return value.is_number() ? value.number() : 0.0;
}

// A feed's code quoted for a tip: short, of letters, digits and the few
// marks SWPC uses, or not repeated at all.
QString quoted_code(const QString &code)
{
    static const QRegularExpression readable(u"^[A-Za-z0-9*+.\\-]{1,12}$"_s);
    return readable.match(code).hasMatch() ? u"\u201c"_s + code + u"\u201d"_s : u"(not readable)"_s;
}

// A whole number of degrees from the feed, or none for anything else or beyond `bound`.
std::optional<int> degrees(const FeedValue &value, double bound)
{
    // The finite test is needed besides the bound: NaN compares false with everything, so it would
    // pass the bound and reach lround, whose result for it is unspecified.
    if (!value.is_number() || !std::isfinite(value.number()) || std::abs(value.number()) > bound)
        return std::nullopt;
    // Halves round away from zero: -6.5 becomes -7. The bounds are whole numbers, so rounding
    // cannot step past them.
    return int(std::lround(value.number()));
}

QString padded(int value)
{
    // The sign is dropped because the caller writes it as a letter. 6 gives "06", while 100 keeps
    // its three digits.
    return QString::number(std::abs(value)).rightJustified(2, u'0');
}

// "17° north, 100° west of the central meridian, behind the west limb".
QString place_in_words(int latitude, int longitude)
{
    const QString north_south =
        latitude == 0 ? u"on the equator"_s
                      : u"%1\u00b0 %2"_s.arg(std::abs(latitude)).arg(latitude > 0 ? u"north"_s : u"south"_s);
    // For longitude 0 this says "west", but neither use below is then reached.
    const QString side = longitude > 0 ? u"east"_s : u"west"_s;
    QString east_west = longitude == 0
                            ? u"on the central meridian"_s
                            : u"%1\u00b0 %2 of the central meridian"_s.arg(std::abs(longitude)).arg(side);
    // Strictly beyond the limb: -90 adds nothing, -91 adds "behind the west limb".
    if (std::abs(longitude) > REGION_LIMB_LONGITUDE)
        east_west += u", behind the %1 limb"_s.arg(side);
    return north_south + u", "_s + east_west;
}

} // namespace

RegionText region_location_text(const RegionRecord &record)
{
    const std::optional<int> latitude = degrees(record.value("latitude"_L1), MOST_LATITUDE);
    const std::optional<int> longitude = degrees(record.value("longitude"_L1), MOST_LONGITUDE);
    // Both are needed; a single usable coordinate is ignored and the feed's location text decides.
    if (latitude && longitude) {
        // Latitude -6 with longitude 46 gives "S06E46". Zero takes N and W, so the disk's centre
        // reads "N00W00".
        return {(*latitude < 0 ? u"S"_s : u"N"_s) + padded(*latitude) + (*longitude > 0 ? u"E"_s : u"W"_s) +
                    padded(*longitude),
                place_in_words(*latitude, *longitude)};
    }
    const FeedValue &location = record.value("location"_L1);
    if (location.is_empty())
        return {NO_VALUE.toString(), {}};
    static const QRegularExpression swpc_form(u"^([NS])(\\d\\d)([EW])(\\d\\d)$"_s);
    const QRegularExpressionMatch match = swpc_form.match(location.display_text());
    // "N17W0*" ends here, as its last character is not a digit; the tip can still quote it, since
    // quoted_code accepts the asterisk.
    if (!match.hasMatch())
        return {u"Unknown"_s,
                u"SWPC's location %1 is not a place on the disk"_s.arg(quoted_code(location.display_text()))};
    // South and west become negative, the signs place_in_words expects: "N08W64" gives 8 and -64.
    const int latitude_read = match.captured(2).toInt() * (match.captured(1) == u"S" ? -1 : 1);
    const int longitude_read = match.captured(4).toInt() * (match.captured(3) == u"W" ? -1 : 1);
    return {location.display_text(), place_in_words(latitude_read, longitude_read)};
}

RegionText region_status_text(const FeedValue &status)
{
    if (status.is_empty())
        return {NO_VALUE.toString(), {}};
    const QString &code = status.display_text();
    if (code == u"d")
        return {u"Off disk"_s,
                u"SWPC status \u201cd\u201d: turned past the west limb, off the visible disk"_s};
    if (code == u"f")
        return {u"On disk"_s, u"SWPC status \u201cf\u201d: on the visible disk"_s};
    return {u"Other"_s, u"SWPC status %1, whose meaning SWPC does not publish"_s.arg(quoted_code(code))};
}

RegionText region_area_text(const FeedValue &area)
{
    // Only a number gets the unit and the tip, 0 included ("0 MSH").
    if (!area.is_number())
        return {text_or_dash_when_absent(area), {}};
    return {area.display_text() + u" MSH"_s, u"Sunspot area in millionths of the solar hemisphere"_s};
}

const FeedValue &region_mag_value(const RegionRecord &record)
{
    const FeedValue &mag_class = record.value("mag_class"_L1);
    // Passes on the reference record.value gives, so use the result while the record is alive.
    return mag_class.is_empty() ? record.value("mag_string"_L1) : mag_class;
}

RegionRisk region_risk(const RegionRecord &record)
{
    const double c = probability(record, "c_flare_probability"_L1);
    const double m = probability(record, "m_flare_probability"_L1);
    const double x = probability(record, "x_flare_probability"_L1);
    // High is tested first because its M values meet the elevated limit too. C has no say here:
    // 99% C with low M and X is still only elevated.
    if (x >= REGION_HIGH_RISK_X || m >= REGION_HIGH_RISK_M)
        return RegionRisk::High;
    if (m >= REGION_ELEVATED_RISK_M || c >= REGION_ELEVATED_RISK_C)
        return RegionRisk::Elevated;
    return RegionRisk::Normal;
}

RegionRow region_row(const RegionRecord &record)
{
    RegionRow row;
    const RegionText location = region_location_text(record);
    const RegionText area = region_area_text(record.value("area"_L1));
    const RegionText status = region_status_text(record.value("status"_L1));
    // The order must match the column constants and the window's column titles, since the cells
    // are placed by position alone.
    row.texts = {
        text_or_dash_when_empty(record.value("region"_L1)),
        location.text,
        text_or_dash_when_empty(region_mag_value(record)),
        text_or_dash_when_empty(record.value("spot_class"_L1)),
        area.text,
        text_or_dash_when_absent(record.value("number_spots"_L1)),
        text_or_dash_when_absent(record.value("c_flare_probability"_L1)),
        text_or_dash_when_absent(record.value("m_flare_probability"_L1)),
        text_or_dash_when_absent(record.value("x_flare_probability"_L1)),
        status.text,
    };
    row.tips[REGION_LOCATION_COLUMN] = location.tip;
    row.tips[REGION_AREA_COLUMN] = area.tip;
    row.tips[REGION_STATUS_COLUMN] = status.tip;
    switch (region_risk(record)) {
    case RegionRisk::High:
        // The whole row takes the colour, not just the probability that raised the risk.
        row.colours.fill(QLatin1StringView(palette::X_CLASS));
        break;
    case RegionRisk::Elevated:
        row.colours.fill(QLatin1StringView(palette::M_CLASS));
        break;
    case RegionRisk::Normal:
        for (const std::size_t column : {REGION_C_COLUMN, REGION_M_COLUMN, REGION_X_COLUMN}) {
            const QString &text = row.texts[column];
            // Dashes and zeros keep the default colour, so only a real chance of a flare stands
            // out.
            if (text != u"-" && text != u"0")
                row.colours[column] = QLatin1StringView(palette::LOW_FLUX);
        }
        break;
    }
    return row;
}

QString region_header_loading()
{
    return u"Active regions - loading\u2026"_s;
}

QString region_header_outage()
{
    return u"Active regions - no data / outage"_s;
}

QString region_header_text(const QString &day, std::size_t count)
{
    // Both values go in with one arg call, so a percent sign in the day text is not taken for a
    // placeholder. The sorting remark is fixed text: nothing here sorts, the records must arrive
    // in that order.
    return u"Active regions - %1 UTC  \u00b7  %2 region(s)  (sorted by flare risk)  \u00b7  double-click for detail"_s
        .arg(day, QString::number(count));
}

} // namespace vantrel
