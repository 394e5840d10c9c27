#include "ui/regions/regiontable.h"

#include "core/tuning.h"
#include "core/display/palette.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr QStringView NO_VALUE = u"-";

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
    const FeedValue &value = record.value(key);
    return value.is_number() ? value.number() : 0.0;
}

} // namespace

const FeedValue &region_mag_value(const RegionRecord &record)
{
    const FeedValue &mag_class = record.value("mag_class"_L1);
    return mag_class.is_empty() ? record.value("mag_string"_L1) : mag_class;
}

RegionRisk region_risk(const RegionRecord &record)
{
    const double c = probability(record, "c_flare_probability"_L1);
    const double m = probability(record, "m_flare_probability"_L1);
    const double x = probability(record, "x_flare_probability"_L1);
    if (x >= REGION_HIGH_RISK_X || m >= REGION_HIGH_RISK_M)
        return RegionRisk::High;
    if (m >= REGION_ELEVATED_RISK_M || c >= REGION_ELEVATED_RISK_C)
        return RegionRisk::Elevated;
    return RegionRisk::Normal;
}

RegionRow region_row(const RegionRecord &record)
{
    RegionRow row;
    row.texts = {
        text_or_dash_when_empty(record.value("region"_L1)),
        text_or_dash_when_empty(record.value("location"_L1)),
        text_or_dash_when_empty(region_mag_value(record)),
        text_or_dash_when_empty(record.value("spot_class"_L1)),
        text_or_dash_when_absent(record.value("area"_L1)),
        text_or_dash_when_absent(record.value("number_spots"_L1)),
        text_or_dash_when_absent(record.value("c_flare_probability"_L1)),
        text_or_dash_when_absent(record.value("m_flare_probability"_L1)),
        text_or_dash_when_absent(record.value("x_flare_probability"_L1)),
        text_or_dash_when_empty(record.value("status"_L1)),
    };
    switch (region_risk(record)) {
    case RegionRisk::High:
        row.colours.fill(QLatin1StringView(palette::X_CLASS));
        break;
    case RegionRisk::Elevated:
        row.colours.fill(QLatin1StringView(palette::M_CLASS));
        break;
    case RegionRisk::Normal:
        for (const std::size_t column : {REGION_C_COLUMN, REGION_M_COLUMN, REGION_X_COLUMN}) {
            const QString &text = row.texts[column];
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
    return u"Active regions - %1 UTC  \u00b7  %2 region(s)  (sorted by flare risk)  \u00b7  double-click for detail"_s
        .arg(day, QString::number(count));
}

} // namespace vantrel
