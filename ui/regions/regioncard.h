#pragma once

#include "core/settings/settings.h"
#include "feeds/regionrecord.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

// What the region card shows: derived texts, form rows and the outside
// viewer links. Plain functions, so tests need no display.

namespace vantrel {

struct RegionCardRow
{
    QString label;
    QString value;
    QString tip{}; // what the value stands for, where the text alone does not say
};

struct ViewerLink
{
    QString text;
    QUrl url;
};

struct RegionCard
{
    QString region_number;           // "?" when the record has none
    QString compact_date;            // year-month-day without dashes; "?" when unknown
    QString observed_text;           // with dashes; "-" when unknown
    std::vector<RegionCardRow> rows; // the fixed rows, then the extra rows present
    std::array<ViewerLink, 5> viewers;
};

// Builds the card of `record`; `observed_date` is the tracker's newest day.
RegionCard region_card(const RegionRecord &record, const std::optional<QString> &observed_date,
                       const Settings &settings);

// The SolarMonitor page of a region. Both values come from the feed: they go
// in as encoded query values and can never change the path or add parameters.
QUrl solarmonitor_url(const Settings &settings, const QString &compact_date, const QString &region_number);

// "carrington_longitude" -> "Carrington Longitude".
QString extra_row_label(QStringView key);

} // namespace vantrel
