/*
 * Fills one style sheet template and sets one palette role, both from the shared palette
 * constants.
 */
#include "ui/look/darktable.h"

#include "core/display/palette.h"

#include <QAbstractItemView>
#include <QColor>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace vantrel {

QString dark_table_style_sheet(const char *view_class)
{
    using namespace palette;
    // The arguments fill %1 to %8 in the order given, so a new one belongs at the end. A repeated
    // number takes the same value each time: %5 colours both grid and borders.
    return uR"(QWidget { background-color: %1; color: %2; }
QLabel#hdr { color: %3; font-weight: bold; font-size: 13px; }
%8 { background: %4; gridline-color: %5; border: 1px solid %5; color: %2; }
QHeaderView::section { background: %6; color: %3; padding: 4px; border: 1px solid %5; font-weight: bold; }
%8::item:selected { background: %7; }
)"_s.arg(QLatin1StringView(WINDOW_BG), QLatin1StringView(TEXT), QLatin1StringView(ACCENT),
         QLatin1StringView(TABLE_BG), QLatin1StringView(BORDER), QLatin1StringView(BUTTON_BG),
         QLatin1StringView(SELECTED_ROW), QLatin1StringView(view_class));
}

void set_dark_alternate_rows(QAbstractItemView *view)
{
    view->setAlternatingRowColors(true);
    // A copy with one role changed is set back, so the other roles keep their values.
    QPalette colours = view->palette();
    colours.setColor(QPalette::AlternateBase, QColor::fromString(QLatin1StringView(palette::BUTTON_BG)));
    view->setPalette(colours);
}

} // namespace vantrel
