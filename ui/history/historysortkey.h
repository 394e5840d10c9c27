#pragma once

#include "log/flarelogtable.h"

#include <QByteArrayView>

// How the history table orders its rows: the flux and the class by value, the
// two time columns in time order, the other columns as text. Cells that do not
// read as a number, a class or a time (a log edited by hand) come after those
// that do, in text order among themselves.

namespace vantrel {

struct HistorySortKey
{
    bool has_value = false; // the cell reads as a number or a time
    double value = 0.0;     // the flux (a class's too), or microseconds since 1970 UTC
    QByteArrayView text;    // the cell's bytes, which must outlive the key
};

// The key of a cell of `column` holding the trimmed UTF-8 `field`.
HistorySortKey history_sort_key(FlareLogField column, QByteArrayView field);

// Strict weak order of keys, ascending: values first, by value; then texts,
// in code-point order (UTF-8 byte order is code-point order).
bool history_key_less(const HistorySortKey &a, const HistorySortKey &b);

} // namespace vantrel
