#pragma once

#include "core/flare/flareclass.h"
#include "log/flarelog.h"

#include <QAbstractTableModel>
#include <QBrush>

#include <array>
#include <vector>

// The rows of the flare history table. A model of its own rather than one
// item per cell: a year of logging is some 300,000 rows, and six items per row
// would take seconds to build and over a gigabyte of memory.

namespace vantrel {

struct HistoryColumn
{
    const char16_t *title;
    int width; // initial width in pixels
    Qt::Alignment alignment;
};

// Titles, initial widths and alignments of the six columns.
inline constexpr std::array<HistoryColumn, 6> HISTORY_COLUMNS = {{
    {u"Logged (local)", 150, Qt::AlignCenter},
    {u"Event time (UTC)", 170, Qt::AlignCenter},
    {u"Satellite", 100, Qt::AlignCenter},
    {u"Flux", 110, Qt::AlignCenter},
    {u"Class", 70, Qt::AlignCenter},
    {u"Note", 280, Qt::AlignLeft | Qt::AlignVCenter},
}};

// The role under which the Flux and Class cells give their sort key: the
// flux the cell stands for, a double; none for a cell that reads as no value.
inline constexpr int HISTORY_SORT_ROLE = Qt::UserRole + 1;

// The flux and the class value of each row of a table, by which the Flux and
// Class columns sort without a cell parsed during the sort; NaN where the
// cell reads as no value.
struct HistoryValueKeys
{
    std::vector<double> flux;
    std::vector<double> flare_class;
};

// Adds to `keys` those of the rows of `rows` past the ones it holds.
void add_history_value_keys(const FlareLogTable &rows, HistoryValueKeys &keys);

// A sort of the table: by `column` in `order`; column -1 is the log's order, newest first.
struct HistorySort
{
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;

    friend bool operator==(const HistorySort &, const HistorySort &) = default;
};

// The rows `shown` of `rows` sorted as the model sorts them: by the column's
// sort key (the flux and the class by value, the times in time order, the
// rest as text), stable, so rows that compare equal keep their order in
// either direction. Needs no model: a read off the GUI thread sorts with it.
std::vector<qsizetype> sorted_history_rows(const FlareLogTable &rows, const HistoryValueKeys &keys,
                                           std::vector<qsizetype> shown, HistorySort sort);

class FlareHistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareHistoryModel)

public:
    explicit FlareHistoryModel(QObject *parent = nullptr);

    // The table whose rows are shown, with the value keys of its rows when
    // they are made already (those missing are made here). Null shows
    // nothing. The table is not copied: its owner keeps it alive while it is
    // shown, may grow it, and tells the model of the rows it added with
    // insert_rows. No row shows until set_rows.
    void set_table(const FlareLogTable *rows, HistoryValueKeys keys = {});
    // Shows row i of the table for each i of `order`, top to bottom (the
    // table may have grown since set_table).
    void set_rows(std::vector<qsizetype> order);
    // The same for rows in the order of `sort` already (sorted_history_rows).
    void set_sorted_rows(std::vector<qsizetype> order, HistorySort sort);
    // Inserts the rows `log_rows` (new rows of the table, oldest first) where
    // the current sort puts them; a row that compares equal to shown ones goes
    // above them, as the newest. Selection and current row stay on their rows.
    void insert_rows(const std::vector<qsizetype> &log_rows);

    // The log row shown at table row `row`, decoded.
    FlareLogRow row_at(int row) const;
    // The index in the log of the row shown at table row `row`.
    qsizetype log_row_at(int row) const { return m_order.at(std::size_t(row)); }
    // The table row showing log row `log_row`; -1 when it is not shown.
    int table_row_of(qsizetype log_row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Stable sort by the column's sort key (the flux and the class by value,
    // the times in time order, the rest as text): rows that compare equal keep
    // the order they are in, in either direction. Remembered for insert_rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVariant foreground(qsizetype log_row) const;
    // Whether log row `a` goes above log row `b` under the current sort.
    bool sorts_before(qsizetype a, qsizetype b) const;

    const FlareLogTable *m_rows = nullptr;
    HistorySort m_sort;
    std::vector<qsizetype> m_order;
    // A year of rows sorts by flux or class in a few milliseconds only when no
    // cell is parsed during the sort: each log row's value, made as it arrives.
    HistoryValueKeys m_keys;
    std::array<QBrush, CLASS_LEVEL_COUNT> m_class_brushes; // by level
};

} // namespace vantrel
