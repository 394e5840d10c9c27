#pragma once

#include <QString>

class QAbstractItemView;

// What the two table windows (flare history, active regions) share of the
// dark palette.

namespace vantrel {

// The window, header label, table, header section and selected row rules;
// `view_class` is the table's Qt class name ("QTableView", "QTableWidget").
QString dark_table_style_sheet(const char *view_class);

// Alternating row colours in the dark palette. The style sheets set no
// alternate row colour and the platform's own is near white, which would
// make the light text vanish on every other row.
void set_dark_alternate_rows(QAbstractItemView *view);

} // namespace vantrel
