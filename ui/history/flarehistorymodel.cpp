#include "ui/history/flarehistorymodel.h"

#include "ui/history/historyfilter.h"
#include "ui/history/historysortkey.h"
#include "core/display/classcolours.h"

#include <QColor>

#include <algorithm>

namespace vantrel {

FlareHistoryModel::FlareHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (std::size_t level = 0; level < m_class_brushes.size(); ++level)
        m_class_brushes[level] = QBrush(QColor(QLatin1StringView(plot_class_colour(ClassLevel(level)))));
}

void FlareHistoryModel::set_rows(const FlareLogTable *rows, std::vector<qsizetype> order)
{
    beginResetModel();
    m_rows = rows;
    m_order = rows ? std::move(order) : std::vector<qsizetype>{};
    endResetModel();
}

void FlareHistoryModel::insert_rows(const std::vector<qsizetype> &log_rows)
{
    for (const qsizetype log_row : log_rows) {
        // Unsorted, the table is newest first; sorted, the newest of equal rows leads.
        const auto at = m_sort_column < 0
                            ? m_order.begin()
                            : std::lower_bound(m_order.begin(), m_order.end(), log_row,
                                               [this](qsizetype shown, qsizetype added) {
                                                   return sorts_before(shown, added);
                                               });
        const int row = int(at - m_order.begin());
        beginInsertRows({}, row, row);
        m_order.insert(at, log_row);
        endInsertRows();
    }
}

bool FlareHistoryModel::sorts_before(qsizetype a, qsizetype b) const
{
    const auto column = FlareLogField(m_sort_column);
    const HistorySortKey key_a = history_sort_key(column, m_rows->field(a, column));
    const HistorySortKey key_b = history_sort_key(column, m_rows->field(b, column));
    return m_sort_order == Qt::AscendingOrder ? history_key_less(key_a, key_b) : history_key_less(key_b, key_a);
}

FlareLogRow FlareHistoryModel::row_at(int row) const
{
    return m_rows->row(m_order.at(std::size_t(row)));
}

int FlareHistoryModel::table_row_of(qsizetype log_row) const
{
    const auto found = std::find(m_order.begin(), m_order.end(), log_row);
    return found == m_order.end() ? -1 : int(found - m_order.begin());
}

int FlareHistoryModel::rowCount(const QModelIndex &parent) const
{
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
    const qsizetype row = m_order[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return m_rows->text(row, FlareLogField(index.column()));
    case Qt::TextAlignmentRole:
        return int(HISTORY_COLUMNS[std::size_t(index.column())].alignment);
    case Qt::ForegroundRole:
        return foreground(row);
    case Qt::UserRole:
        // The jump to the graph reads the event time from the first cell.
        return index.column() == 0 ? QVariant(m_rows->text(row, FlareLogField::EventTime)) : QVariant();
    default:
        return {};
    }
}

QVariant FlareHistoryModel::foreground(qsizetype log_row) const
{
    const QString flare_class = m_rows->text(log_row, FlareLogField::FlareClass);
    const std::optional<ClassLevel> level = history_row_level(flare_class);
    if (!level)
        return {}; // the style sheet's text colour
    return m_class_brushes[std::size_t(*level)];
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
    m_sort_column = column;
    m_sort_order = order;
    if (!m_rows)
        return;
    // Each shown row's key made once, not once per comparison; text keys
    // compare as bytes, in code-point order, without being decoded.
    std::vector<HistorySortKey> keys(std::size_t(m_rows->size()));
    for (const qsizetype row : m_order)
        keys[std::size_t(row)] = history_sort_key(FlareLogField(column), m_rows->field(row, FlareLogField(column)));
    const auto before = [&](qsizetype a, qsizetype b) {
        const HistorySortKey &key_a = keys[std::size_t(a)];
        const HistorySortKey &key_b = keys[std::size_t(b)];
        return order == Qt::AscendingOrder ? history_key_less(key_a, key_b) : history_key_less(key_b, key_a);
    };
    // The usual case, the log's own order under the default sort, is sorted already.
    if (std::is_sorted(m_order.begin(), m_order.end(), before))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qsizetype> old_order = m_order;
    std::stable_sort(m_order.begin(), m_order.end(), before);

    // Keep the current row and the selection on the same log rows.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        std::vector<int> new_row_of(std::size_t(m_rows->size()), -1);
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
