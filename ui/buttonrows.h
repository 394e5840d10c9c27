#pragma once

#include <QList>
#include <QMargins>

class QWidget;

// The width a window needs so that rows of push buttons show their whole
// texts, in the font and style in use (a translation's longer texts, a
// bigger desktop font).

namespace vantrel {

// Each button at its size hint (its text's advance plus the style's button
// margins, style sheet included; a check box beside them counts the same),
// `spacing` between neighbours in a row, and
// `margins` around the rows: the widest row wins. Hidden buttons take no room.
int button_rows_min_width(const QList<QList<QWidget *>> &rows, int spacing, const QMargins &margins);

} // namespace vantrel
