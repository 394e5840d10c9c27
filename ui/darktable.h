#pragma once

#include "ui/palette.h"

#include <QAbstractItemView>
#include <QColor>
#include <QPalette>

namespace vantrel {

// Alternating row colours in the dark palette. The style sheets set no
// alternate row colour and the platform's own is near white, which would
// make the light text vanish on every other row.
inline void set_dark_alternate_rows(QAbstractItemView *view)
{
    view->setAlternatingRowColors(true);
    QPalette colours = view->palette();
    colours.setColor(QPalette::AlternateBase, QColor::fromString(QLatin1StringView(palette::BUTTON_BG)));
    view->setPalette(colours);
}

} // namespace vantrel
