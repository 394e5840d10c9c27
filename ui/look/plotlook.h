#pragma once

#include <QColor>
#include <QFont>
#include <QLatin1StringView>

// The fonts and colour spelling the painted windows share (the flux graph,
// the radio map), so that they read as one program.

namespace vantrel::plotlook {

inline constexpr int TITLE_POINT_SIZE = 10;
inline constexpr int LABEL_POINT_SIZE = 8;

// A palette entry ("#1b2430", "limegreen") as a colour.
inline QColor colour(const char *name)
{
    return QColor(QLatin1StringView(name));
}

inline QFont title_font()
{
    QFont font(QStringLiteral("Segoe UI"), TITLE_POINT_SIZE);
    font.setBold(true);
    return font;
}

inline QFont label_font()
{
    return QFont(QStringLiteral("Consolas"), LABEL_POINT_SIZE);
}

} // namespace vantrel::plotlook
