/*
 * Decodes little-endian coastline data: a magic text, a 32-bit polyline count, then for each
 * polyline a 16-bit point count and its points. Reader keeps the position and checks each read
 * against the end, and parse_coastline() gives up at the first mismatch, so a caller gets the
 * whole coastline or no value. A count of zero yields an empty coastline, which is still a value.
 */
#include "core/radio/coastline.h"

#include <QtEndian>

#include <cstring>

namespace vantrel {

namespace {

constexpr char MAGIC[] = "VCOAST1\n";
// Leaves out the literal's terminating null, which is not in the data.
constexpr qsizetype MAGIC_SIZE = sizeof(MAGIC) - 1;
constexpr double HUNDREDTHS = 100.0;

// Reads little-endian values from the front of the data, or fails.
class Reader
{
public:
    explicit Reader(QByteArrayView data)
        : m_data(data)
    {
    }

    template <typename T> std::optional<T> next()
    {
        // Compares with the bytes left; a failed read does not move the position.
        if (m_data.size() - m_at < qsizetype(sizeof(T)))
            return std::nullopt;
        const T value = qFromLittleEndian<T>(m_data.data() + m_at);
        m_at += qsizetype(sizeof(T));
        return value;
    }

    bool skip(qsizetype bytes)
    {
        if (m_data.size() - m_at < bytes)
            return false;
        m_at += bytes;
        return true;
    }

    bool at_end() const { return m_at == m_data.size(); }

private:
    QByteArrayView m_data;
    qsizetype m_at = 0;
};

bool in_range(GeoPoint point)
{
    return point.lat >= -90 && point.lat <= 90 && point.lon >= -180 && point.lon <= 180;
}

} // namespace

std::optional<Coastline> parse_coastline(QByteArrayView data)
{
    if (data.size() < MAGIC_SIZE || std::memcmp(data.data(), MAGIC, MAGIC_SIZE) != 0)
        return std::nullopt;
    Reader reader(data);
    // Cannot fail, since the size was checked above.
    reader.skip(MAGIC_SIZE);
    const std::optional<quint32> count = reader.next<quint32>();
    if (!count)
        return std::nullopt;
    Coastline coastline;
    // No reservation from the count alone: a damaged count must not allocate.
    for (quint32 line = 0; line < *count; ++line) {
        const std::optional<quint16> points = reader.next<quint16>();
        if (!points)
            return std::nullopt;
        std::vector<GeoPoint> polyline;
        for (quint16 i = 0; i < *points; ++i) {
            // Longitude comes first in the data, while GeoPoint takes latitude first.
            const std::optional<qint16> lon = reader.next<qint16>();
            const std::optional<qint16> lat = reader.next<qint16>();
            if (!lon || !lat)
                return std::nullopt;
            // Hundredths of a degree: 1234 becomes 12.34. A qint16 reaches 327.67, so the range
            // test is needed.
            const GeoPoint point{*lat / HUNDREDTHS, *lon / HUNDREDTHS};
            if (!in_range(point))
                return std::nullopt;
            polyline.push_back(point);
        }
        coastline.push_back(std::move(polyline));
    }
    // Bytes left over after the last polyline reject the data as well.
    if (!reader.at_end())
        return std::nullopt;
    return coastline;
}

} // namespace vantrel
