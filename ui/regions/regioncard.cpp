/*
 * Turns one region record into the texts, form rows and viewer links of a RegionCard, without any
 * widget. region_card() settles the region number and the dates first, because the SolarMonitor
 * link is built from them. The rows follow in display order, with the optional extra values last.
 * Values pass through small helpers that put in "?" or "-" for what is missing, and the links take
 * their hosts from the settings.
 */
#include "ui/regions/regioncard.h"

#include "ui/regions/regiontable.h"

#include <QStringList>
#include <QUrlQuery>

#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The flare probabilities SWPC gives a region. It gives none for X5 or X10.
constexpr std::array<std::pair<QStringView, QLatin1StringView>, 3> PROBABILITY_ROWS = {{
    {u"C-flare probability", "c_flare_probability"_L1},
    {u"M-flare probability", "m_flare_probability"_L1},
    {u"X-flare probability", "x_flare_probability"_L1},
}};

// Shown only when the feed sent them; `degrees` for those in heliographic degrees.
struct ExtraKey
{
    QLatin1StringView key;
    bool degrees = false;
};
// The order here is the order of the rows on the card; an entry without the flag is shown without
// a degree sign.
constexpr std::array<ExtraKey, 7> EXTRA_KEYS = {{{"carrington_longitude"_L1, true},
                                                 {"latitude"_L1, true},
                                                 {"longitude"_L1, true},
                                                 {"zurich_class"_L1},
                                                 {"penumbra_class"_L1},
                                                 {"longitudinal_extent"_L1, true},
                                                 {"spot_count"_L1}}};

// Only absence shows "-": an empty text stays empty and 0 shows "0".
QString row_value(const FeedValue &value)
{
    return value.is_absent() ? u"-"_s : value.display_text();
}

// A number with its unit ("15%", "76°"); anything else as row_value shows it.
QString value_with_unit(const FeedValue &value, QStringView unit)
{
    // The unit goes on numbers only, so a missing value reads "-" and not "-%".
    return value.is_number() ? value.display_text() + unit.toString() : row_value(value);
}

// Takes the values in order of preference and gives an empty string when none has text, leaving
// the placeholder to the caller. It holds pointers, so the values must outlive the call.
QString first_non_empty(std::initializer_list<const FeedValue *> values)
{
    for (const FeedValue *value : values) {
        if (!value->is_empty())
            return value->display_text();
    }
    return {};
}

QString region_number(const RegionRecord &record)
{
    const QString number = first_non_empty({&record.value("region"_L1), &record.value("ar"_L1)});
    return number.isEmpty() ? u"?"_s : number;
}

FeedValue day_value(const std::optional<QString> &day)
{
    // A missing day becomes a default FeedValue, so it can stand in the same preference list as
    // the record's own values.
    return day ? FeedValue::from_text(*day) : FeedValue();
}

QUrl page_url(const Settings &settings, Host host, QStringView path)
{
    QUrl url(settings.host(host));
    // The path is added to the host's own path, not put in its place: a host path of "/a" gives
    // "/a/index.php".
    url.setPath(url.path() + path.toString());
    return url;
}

} // namespace

QString extra_row_label(QStringView key)
{
    QStringList words = key.toString().split(u'_');
    for (QString &word : words) {
        word = word.toLower();
        // Two underscores in a row, or one at either end, split off an empty word, which has no
        // first letter to raise.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

QUrl solarmonitor_url(const Settings &settings, const QString &compact_date, const QString &region_number)
{
    // Encoding every reserved character first keeps "&", "=", "#" and "+" in
    // the values; QUrlQuery leaves the percent escapes as they are.
    QUrlQuery query;
    // A value of "A&B" goes in as "A%26B" and stays one parameter.
    query.addQueryItem(u"date"_s, QString::fromLatin1(QUrl::toPercentEncoding(compact_date)));
    query.addQueryItem(u"region"_s, QString::fromLatin1(QUrl::toPercentEncoding(region_number)));
    QUrl url = page_url(settings, Host::SolarMonitor, u"/index.php");
    url.setQuery(query);
    return url;
}

RegionCard region_card(const RegionRecord &record, const std::optional<QString> &observed_date,
                       const Settings &settings)
{
    RegionCard card;
    card.region_number = region_number(record);

    // Kept in a named variable because the two lists below take its address.
    const FeedValue given_day = day_value(observed_date);
    const FeedValue &record_day = record.value("observed_date"_L1);
    // The caller's day wins over the record's "observed_date", and "date" is the last resort. The
    // dashes then go: "2024-05-11" becomes "20240511".
    card.compact_date = first_non_empty({&given_day, &record_day, &record.value("date"_L1)});
    card.compact_date.remove(u'-');
    if (card.compact_date.isEmpty())
        card.compact_date = u"?"_s;
    // "date" is not used here: a record with nothing but that has a compact date while the
    // observed text shows "-".
    card.observed_text = first_non_empty({&given_day, &record_day});
    if (card.observed_text.isEmpty())
        card.observed_text = u"-"_s;

    const RegionText location = region_location_text(record);
    const RegionText area = region_area_text(record.value("area"_L1));
    const RegionText status = region_status_text(record.value("status"_L1));
    card.rows = {
        {u"Location"_s, location.text, location.tip},
        {u"Mag class"_s, row_value(region_mag_value(record))},
        {u"Spot class"_s, row_value(record.value("spot_class"_L1))},
        {u"Area"_s, area.text, area.tip},
        {u"Number of spots"_s, row_value(record.value("number_spots"_L1))},
    };
    for (const auto &[label, key] : PROBABILITY_ROWS)
        card.rows.push_back({label.toString(), value_with_unit(record.value(key), u"%")});
    card.rows.push_back({u"Status"_s, status.text, status.tip});
    for (const ExtraKey &extra : EXTRA_KEYS) {
        const FeedValue &value = record.value(extra.key);
        // Absence alone leaves the row out; a value that was sent empty still gets its row.
        if (!value.is_absent())
            card.rows.push_back({extra_row_label(QString(extra.key)),
                                 extra.degrees ? value_with_unit(value, u"\u00b0") : value.display_text()});
    }

    // Only the first link depends on the region. With an unknown number or day it carries the "?"
    // placeholder, encoded as "%3F"; the other pages are the same for each card.
    card.viewers = {{
        {u"SolarMonitor - AR %1"_s.arg(card.region_number),
         solarmonitor_url(settings, card.compact_date, card.region_number)},
        {u"SDO Data (AIA / HMI)"_s, page_url(settings, Host::SdoData, u"/data/")},
        {u"HMI Latest Magnetograms"_s, page_url(settings, Host::Jsoc, u"/hmi_latest")},
        {u"SWPC Solar Region Summary"_s,
         page_url(settings, Host::SwpcWeb, u"/products/solar-region-summary")},
        {u"SWPC Solar Synoptic Map"_s, page_url(settings, Host::SwpcWeb, u"/products/solar-synoptic-map")},
    }};
    return card;
}

} // namespace vantrel
