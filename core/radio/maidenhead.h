#pragma once

#include "core/radio/geopoint.h"

#include <QString>
#include <QStringView>

#include <optional>

// Maidenhead grid locators, as radio amateurs name their stations: a field
// of 20 x 10 degrees (letters A-R), a square of 2 x 1 degrees (digits 0-9)
// and a subsquare of 5 x 2.5 minutes (letters A-X).

namespace vantrel {

struct LocatorParse
{
    std::optional<GeoPoint> centre; // the square's (or subsquare's) centre
    QString error;                  // why not, when there is no centre
};

// "JO62" or "JO62qm", any case, surrounding blanks ignored.
LocatorParse parse_locator(QStringView text);

// The 6-character locator of `point`, "JN58td" (field upper case,
// subsquare lower case); the poles and 180 degrees east fall in the last
// field.
QString locator_of(GeoPoint point);

} // namespace vantrel
