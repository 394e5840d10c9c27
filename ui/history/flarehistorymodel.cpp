/*
 * Presents a flare log as a Qt table without copying it: the order vector lists the log row
 * numbers on view, and cell texts are read from the table on demand. Flux and Class sort by
 * numbers cached per log row, NaN standing for a cell without a value; other columns get their
 * sort keys built when a comparison needs them. A table is set first, which empties the view, and
 * an order follows. The remembered sort must describe that order, because later insertions find
 * their place by binary search.
 */
#include "ui/history/flarehistorymodel.h"

#include "core/display/classcolours.h"
#include "ui/history/historyfilter.h"
#include "ui/history/historysortkey.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vantrel {

namespace {

// The per-row keys of a column sorted by value (Flux, Class); null for the others.
const std::vector<double> *value_keys(const HistoryValueKeys &keys, int column)
{
    switch (FlareLogField(column)) {
    case FlareLogField::Flux:
        return &keys.flux;
    case FlareLogField::FlareClass:
        return &keys.flare_class;
    default:
        return nullptr;
    }
}

// Ascending order of two rows of a value column: values first, by value;
// then the cells that read as none, as text.
bool value_less(const FlareLogTable &rows, FlareLogField column, double key_a, qsizetype a, double key_b,
                qsizetype b)
{
    // NaN has to be sorted out before any comparison by value: it compares false with everything,
    // which would make it equal to all numbers and break the ordering the sort relies on.
    const bool a_has_value = !std::isnan(key_a);
    if (a_has_value != !std::isnan(key_b))
        return a_has_value;
    if (a_has_value)
        return key_a < key_b;
    return rows.field(a, column) < rows.field(b, column);
}

std::vector<qsizetype> sorted_by_value(const FlareLogTable &rows, const std::vector<double> &keys,
                                       const std::vector<qsizetype> &shown, HistorySort sort)
{
    // Key and row side by side: the sort reads memory in order instead of
    // looking each row's key up at every comparison.
    struct Entry
    {
        double key;
        qsizetype row;
    };
    std::vector<Entry> entries;
    entries.reserve(shown.size());
    for (const qsizetype row : shown)
        entries.push_back({keys[std::size_t(row)], row});
    const auto column = FlareLogField(sort.column);
    // Descending swaps the arguments instead of negating the result, so equal rows are still
    // before each other in neither direction and the stable sort keeps their order. The swap also
    // turns the cells without a value round: last when ascending, first when descending.
    const auto before = [&](const Entry &a, const Entry &b) {
        return sort.order == Qt::AscendingOrder ? value_less(rows, column, a.key, a.row, b.key, b.row)
                                                : value_less(rows, column, b.key, b.row, a.key, a.row);
    };
    std::vector<qsizetype> sorted;
    sorted.reserve(entries.size());
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    for (const Entry &entry : entries)
        sorted.push_back(entry.row);
    return sorted;
}

std::vector<qsizetype> sorted_by_key(const FlareLogTable &rows, std::vector<qsizetype> shown, HistorySort sort)
{
    // Each shown row's key made once, not once per comparison; text keys
    // compare as bytes, in code-point order, without being decoded.
    const auto column = FlareLogField(sort.column);
    // Sized for the whole table, not for the shown rows, because it is indexed by log row number;
    // rows that are not shown keep an unused default key.
    std::vector<HistorySortKey> keys(std::size_t(rows.size()));
    for (const qsizetype row : shown)
        keys[std::size_t(row)] = history_sort_key(column, rows.field(row, column));
    const auto before = [&](qsizetype a, qsizetype b) {
        const HistorySortKey &key_a = keys[std::size_t(a)];
        const HistorySortKey &key_b = keys[std::size_t(b)];
        return sort.order == Qt::AscendingOrder ? history_key_less(key_a, key_b) : history_key_less(key_b, key_a);
    };
    // The usual case, the log's own order under the default sort, is sorted already.
    if (!std::is_sorted(shown.begin(), shown.end(), before))
        std::stable_sort(shown.begin(), shown.end(), before);
    return shown;
}

} // namespace

// Brings the cached keys up to the table's length. It starts at the first row without a key, so
// with 100 keys and 103 rows only rows 100 to 102 are read, and a repeated call adds nothing. Keys
// already made are not refreshed, so this suits a table that grows at its end. Both vectors grow
// together, which is why the length of one serves for both.
void add_history_value_keys(const FlareLogTable &rows, HistoryValueKeys &keys)
{
    const auto value_of = [&rows](qsizetype row, FlareLogField column) {
        const HistorySortKey key = history_sort_key(column, rows.field(row, column));
        return key.has_value ? key.value : std::numeric_limits<double>::quiet_NaN();
    };
    const auto size = std::size_t(rows.size());
    keys.flux.reserve(size);
    keys.flare_class.reserve(size);
    for (auto row = qsizetype(keys.flux.size()); row < rows.size(); ++row) {
        keys.flux.push_back(value_of(row, FlareLogField::Flux));
        keys.flare_class.push_back(value_of(row, FlareLogField::FlareClass));
    }
}

// A column outside the table means unsorted and hands the rows back as they came. The keys must
// already cover every row in the shown list, since they are looked up by log row without a check.
std::vector<qsizetype> sorted_history_rows(const FlareLogTable &rows, const HistoryValueKeys &keys,
                                           std::vector<qsizetype> shown, HistorySort sort)
{
    if (sort.column < 0 || sort.column >= int(HISTORY_COLUMNS.size()))
        return shown;
    if (const std::vector<double> *values = value_keys(keys, sort.column))
        return sorted_by_value(rows, *values, shown, sort);
    return sorted_by_key(rows, std::move(shown), sort);
}

FlareHistoryModel::FlareHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The array position is the class level's number, which is how the foreground lookup finds its
    // brush; making them here saves parsing a colour for each cell painted.
    for (std::size_t level = 0; level < m_class_brushes.size(); ++level)
        m_class_brushes[level] = QBrush(QColor(QLatin1StringView(plot_class_colour(ClassLevel(level)))));
}

// Only the pointer is kept, so the table must outlive its use here. Keys handed in may cover just
// the first rows; the rest are added before the reset ends. Without a table they are dropped, as
// they would belong to no rows.
void FlareHistoryModel::set_table(const FlareLogTable *rows, HistoryValueKeys keys)
{
    beginResetModel();
    m_rows = rows;
    m_order.clear();
    m_keys = rows ? std::move(keys) : HistoryValueKeys{};
    if (m_rows)
        add_history_value_keys(*m_rows, m_keys);
    endResetModel();
}

// Takes the order as given and does not sort it: it must already agree with the current sort.
void FlareHistoryModel::set_rows(std::vector<qsizetype> order)
{
    beginResetModel();
    m_order = m_rows ? std::move(order) : std::vector<qsizetype>{};
    if (m_rows) // the table may have grown
        add_history_value_keys(*m_rows, m_keys);
    endResetModel();
}

void FlareHistoryModel::set_sorted_rows(std::vector<qsizetype> order, HistorySort sort)
{
    m_sort = sort;
    set_rows(std::move(order));
}

void FlareHistoryModel::insert_rows(const std::vector<qsizetype> &log_rows)
{
    // The keys come first: the binary search below looks up the new rows' values by log row
    // number.
    add_history_value_keys(*m_rows, m_keys);
    // Each row is announced on its own, as sorted rows can land far apart. Unsorted, each goes to
    // the top, so passing 7 and then 8 shows 8 above 7.
    for (const qsizetype log_row : log_rows) {
        // Unsorted, the table is newest first; sorted, the newest of equal rows leads.
        const auto at = m_sort.column < 0 ? m_order.begin()
                                          : std::lower_bound(m_order.begin(), m_order.end(), log_row,
                                                             [this](qsizetype shown, qsizetype added) {
                                                                 return sorts_before(shown, added);
                                                             });
        // Worked out before the insertion, which invalidates the iterator.
        const int row = int(at - m_order.begin());
        beginInsertRows({}, row, row);
        m_order.insert(at, log_row);
        endInsertRows();
    }
}

// Must order rows exactly as the full sort does, or the binary search for new rows would miss
// their place. Needs a sort column that is not negative.
bool FlareHistoryModel::sorts_before(qsizetype a, qsizetype b) const
{
    const auto column = FlareLogField(m_sort.column);
    const bool ascending = m_sort.order == Qt::AscendingOrder;
    if (const std::vector<double> *keys = value_keys(m_keys, m_sort.column)) {
        const double key_a = (*keys)[std::size_t(a)];
        const double key_b = (*keys)[std::size_t(b)];
        return ascending ? value_less(*m_rows, column, key_a, a, key_b, b)
                         : value_less(*m_rows, column, key_b, b, key_a, a);
    }
    const HistorySortKey key_a = history_sort_key(column, m_rows->field(a, column));
    const HistorySortKey key_b = history_sort_key(column, m_rows->field(b, column));
    return ascending ? history_key_less(key_a, key_b) : history_key_less(key_b, key_a);
}

FlareLogRow FlareHistoryModel::row_at(int row) const
{
    return m_rows->row(m_order.at(std::size_t(row)));
}

// A linear search; -1 means the log row is not on view.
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
    // A valid row implies a table, because the order is emptied whenever the table is taken away.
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
    case HISTORY_SORT_ROLE:
        if (const std::vector<double> *keys = value_keys(m_keys, index.column());
            keys && !std::isnan((*keys)[std::size_t(row)]))
            return (*keys)[std::size_t(row)];
        return {};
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
    // Remembered even without a table or when nothing moves, so that rows inserted later follow
    // the new sort.
    m_sort = {column, order};
    if (!m_rows)
        return;
    std::vector<qsizetype> sorted = sorted_history_rows(*m_rows, m_keys, m_order, m_sort);
    if (sorted == m_order)
        return;

    // Views and selections save their state on this signal, so it has to go out while the old
    // order is still in place.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<qsizetype> old_order = std::exchange(m_order, std::move(sorted));

    // Keep the current row and the selection on the same log rows.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        // The new order turned inside out, from log row to table row, so each index needs a lookup
        // and no search. If the order 4, 2, 7 becomes 2, 7, 4, an index on row 0 stands for log
        // row 4 and moves to row 2. Sorting only rearranges rows, so no index ends up at -1.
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
