#include "ui/buttonrows.h"

#include <QWidget>

#include <algorithm>

namespace vantrel {

int button_rows_min_width(const QList<QList<QWidget *>> &rows, int spacing, const QMargins &margins)
{
    int widest = 0;
    for (const QList<QWidget *> &row : rows) {
        int width = 0;
        int shown = 0;
        for (const QWidget *button : row) {
            if (!button || button->isHidden())
                continue;
            // The size hint is the style's CT_PushButton size around the
            // text in the button's own font: what the text needs unclipped.
            width += std::max(button->sizeHint().width(), button->minimumWidth());
            ++shown;
        }
        if (shown > 1)
            width += spacing * (shown - 1);
        widest = std::max(widest, width);
    }
    return widest + margins.left() + margins.right();
}

} // namespace vantrel
