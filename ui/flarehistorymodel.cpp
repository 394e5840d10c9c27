/*
 * Shows flare log rows as a read-only table. The log rows stay in their own order in m_rows, while
 * m_order lists which of them appear and in what sequence; sorting rearranges only that list. Each
 * lookup goes from view row through m_order to log row.
 */
#include "ui/flarehistorymodel.h"

#include "ui/historyfilter.h"
#include "ui/palette.h"

#include <QColor>

#include <algorithm>

namespace vantrel {

// Returns a reference into the row, valid only as long as the row is. The cases must keep the
// order of HISTORY_COLUMNS; any column beyond 4 reads the note.
const QString &history_cell_text(const FlareLogRow &row, int column)
{
    switch (column) {
    case 0: return row.logged;
    case 1: return row.event_time;
    case 2: return row.sat;
    case 3: return row.flux;
    case 4: return row.flare_class;
    default: return row.note;
    }
}

// Brushes are made once, in the order X, M, C, which foreground() relies on for its indexes.
FlareHistoryModel::FlareHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_class_brushes{QBrush(QColor(QLatin1StringView(palette::X_CLASS))),
                      QBrush(QColor(QLatin1StringView(palette::M_CLASS))),
                      QBrush(QColor(QLatin1StringView(palette::C_CLASS)))}
{
}

// Each number in the order must be a valid index into the rows. Log rows it leaves out are not
// shown.
void FlareHistoryModel::set_rows(const FlareLogRows &rows, std::vector<qsizetype> order)
{
    beginResetModel();
    m_rows = rows;
    m_order = std::move(order);
    endResetModel();
}

const FlareLogRow &FlareHistoryModel::row_at(int row) const
{
    // With an order of {4, 0, 2}, view row 1 is log row 0.
    return m_rows.at(m_order.at(std::size_t(row)));
}

int FlareHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_order.size());
}

int FlareHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(HISTORY_COLUMNS.size());
}

QVariant FlareHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const FlareLogRow &row = row_at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return history_cell_text(row, index.column());
    case Qt::TextAlignmentRole:
        return int(HISTORY_COLUMNS[std::size_t(index.column())].alignment);
    case Qt::ForegroundRole:
        return foreground(row);
    case Qt::UserRole:
        // The jump to the graph reads the event time from the first cell.
        return index.column() == 0 ? QVariant(row.event_time) : QVariant();
    default:
        return {};
    }
}

QVariant FlareHistoryModel::foreground(const FlareLogRow &row) const
{
    const QString color = history_row_color(row.flare_class);
    if (color.isEmpty())
        return {}; // the style sheet's text colour
    const QChar letter = row.flare_class.front();
    // "M5.2" takes brush 1; a coloured class starting with neither X nor M takes brush 2.
    return m_class_brushes[letter == u'X' ? 0 : letter == u'M' ? 1 : 2];
}

QVariant FlareHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf16(HISTORY_COLUMNS[std::size_t(section)].title);
}

Qt::ItemFlags FlareHistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FlareHistoryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    const auto text = [this, column](qsizetype i) -> const QString & { return history_cell_text(m_rows.at(i), column); };
    const auto before = [&](qsizetype a, qsizetype b) {
        // Descending swaps the operands instead of negating the result: equal cells must compare
        // false both ways, as the sort requires.
        return order == Qt::AscendingOrder ? text(a) < text(b) : text(b) < text(a);
    };
    // The usual case, the log's own order under the default sort, is sorted already.
    if (std::is_sorted(m_order.begin(), m_order.end(), before))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qsizetype> old_order = m_order;
    // Stable, so rows with equal cells keep the sequence of the previous sort.
    std::stable_sort(m_order.begin(), m_order.end(), before);

    // Keep the current row and the selection on the same log rows.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        // The inverse of m_order, from log row to new view row. If {0, 1, 2} became {2, 0, 1},
        // this holds {1, 2, 0}, and a selection on row 0 moves to row 1. Log rows not shown keep
        // -1 and are never looked up, since old_order holds the same numbers as m_order.
        std::vector<int> new_row_of(std::size_t(m_rows.size()), -1);
        for (std::size_t r = 0; r < m_order.size(); ++r)
            new_row_of[std::size_t(m_order[r])] = int(r);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex &index : persistent) {
            const int row = new_row_of[std::size_t(old_order[std::size_t(index.row())])];
            moved.append(this->index(row, index.column()));
        }
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vantrel
