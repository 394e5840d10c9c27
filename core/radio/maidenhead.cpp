/*
 * Converts between Maidenhead locator text and geographic points. Parsing checks the characters
 * from left to right and returns at the first refusal, then adds the cell offsets to the grid's
 * south-west corner and moves to the middle of the smallest cell given. Writing works the other
 * way, peeling off field, square and subsquare from what the larger cell leaves over. In both
 * directions each pair holds longitude first and latitude second.
 */
#include "core/radio/maidenhead.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int FIELDS = 18;     // A-R
constexpr int SQUARES = 10;    // 0-9
constexpr int SUBSQUARES = 24; // A-X
constexpr double FIELD_LON = 20.0;
constexpr double FIELD_LAT = 10.0;
constexpr double SQUARE_LON = FIELD_LON / SQUARES;
constexpr double SQUARE_LAT = FIELD_LAT / SQUARES;
constexpr double SUBSQUARE_LON = SQUARE_LON / SUBSQUARES;
constexpr double SUBSQUARE_LAT = SQUARE_LAT / SUBSQUARES;

// The letter's place from 'A', any case; none outside A..A+count-1.
std::optional<int> letter_index(QChar c, int count)
{
    const char16_t upper = c.toUpper().unicode();
    if (upper < u'A' || upper >= u'A' + count)
        return std::nullopt;
    return int(upper - u'A');
}

std::optional<int> digit_index(QChar c)
{
    // A plain range test, because QChar::isDigit also accepts digits of other scripts, for which
    // the subtraction below gives no value from 0 to 9.
    if (c < u'0' || c > u'9')
        return std::nullopt;
    return int(c.unicode() - u'0');
}

LocatorParse refused(QString error)
{
    return {std::nullopt, std::move(error)};
}

// Index of `value` in cells of `step` from 0, the last cell holding the top edge.
int cell(double value, double step, int count)
{
    // The clamp puts the far edge in the last cell: longitude 180 arrives as 360, and 360 / 20 =
    // 18 becomes 17. It also lifts a remainder that rounding left just under 0.
    return std::clamp(int(std::floor(value / step)), 0, count - 1);
}

} // namespace

LocatorParse parse_locator(QStringView text)
{
    const QStringView locator = text.trimmed();
    if (locator.size() != 4 && locator.size() != 6)
        return refused(u"A locator has 4 or 6 characters, like JO62 or JO62qm"_s);
    const auto field_lon = letter_index(locator[0], FIELDS);
    const auto field_lat = letter_index(locator[1], FIELDS);
    if (!field_lon || !field_lat)
        return refused(u"A locator starts with two letters from A to R, like JO62"_s);
    const auto square_lon = digit_index(locator[2]);
    const auto square_lat = digit_index(locator[3]);
    if (!square_lon || !square_lat)
        return refused(u"The third and fourth characters of a locator are digits, like JO62"_s);

    // The south-west corner of the square. JO62 has J = 9, O = 14, so the latitude is -90 + 140 +
    // 2 = 52 and the longitude -180 + 180 + 12 = 12.
    GeoPoint centre{-90.0 + *field_lat * FIELD_LAT + *square_lat * SQUARE_LAT,
                    -180.0 + *field_lon * FIELD_LON + *square_lon * SQUARE_LON};
    if (locator.size() == 4) {
        centre.lat += SQUARE_LAT / 2;
        centre.lon += SQUARE_LON / 2;
        return {centre, {}};
    }
    const auto sub_lon = letter_index(locator[4], SUBSQUARES);
    const auto sub_lat = letter_index(locator[5], SUBSQUARES);
    if (!sub_lon || !sub_lat)
        return refused(u"The fifth and sixth characters of a locator are letters from A to X, like JO62qm"_s);
    // The half steps to the subsquare's middle: for JO62qm, q = 16 and m = 12 give about 52.521 N,
    // 13.375 E.
    centre.lat += (*sub_lat + 0.5) * SUBSQUARE_LAT;
    centre.lon += (*sub_lon + 0.5) * SUBSQUARE_LON;
    return {centre, {}};
}

QString locator_of(GeoPoint point)
{
    // Shifted to start at 0, as cell() expects. Points outside the range stick to the edge and are
    // not wrapped.
    const double lon = std::clamp(point.lon, -180.0, 180.0) + 180.0;
    const double lat = std::clamp(point.lat, -90.0, 90.0) + 90.0;
    const int field_lon = cell(lon, FIELD_LON, FIELDS);
    const int field_lat = cell(lat, FIELD_LAT, FIELDS);
    const double in_field_lon = lon - field_lon * FIELD_LON;
    const double in_field_lat = lat - field_lat * FIELD_LAT;
    const int square_lon = cell(in_field_lon, SQUARE_LON, SQUARES);
    const int square_lat = cell(in_field_lat, SQUARE_LAT, SQUARES);
    const int sub_lon = cell(in_field_lon - square_lon * SQUARE_LON, SUBSQUARE_LON, SUBSQUARES);
    const int sub_lat = cell(in_field_lat - square_lat * SQUARE_LAT, SUBSQUARE_LAT, SUBSQUARES);

    // For 48.14 N, 11.58 E the indices are 9 and 13, 5 and 8, 18 and 3, which spell JN58sd.
    QString locator;
    locator += QChar(u'A' + field_lon);
    locator += QChar(u'A' + field_lat);
    locator += QChar(u'0' + square_lon);
    locator += QChar(u'0' + square_lat);
    locator += QChar(u'a' + sub_lon);
    locator += QChar(u'a' + sub_lat);
    return locator;
}

} // namespace vantrel
