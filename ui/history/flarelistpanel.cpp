/*
 * Joins a fetched flare list with the flare log and shows the result as a table, newest flare on
 * top. Log rows from the list's earliest time on are held in m_events in time order, rematch turns
 * list and events into m_match, and fill_table or show_logged writes that into cells. A changed
 * list or log therefore goes through events, match and table in that order. Entries of
 * m_match.flares share their index with the list's flares, while table rows run the other way.
 * Appended log rows take a shorter path that reads just the new rows and rewrites just the cells
 * that differ.
 */
#include "ui/history/flarelistpanel.h"

#include "core/flarelist/flarelisttext.h"
#include "core/display/monitortext.h"
#include "core/display/palette.h"
#include "log/flarelogevents.h"
#include "ui/look/darktable.h"
#include "ui/history/historyfilter.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Heading and starting width in pixels of one table column.
struct PanelColumn
{
    const char16_t *title;
    int width;
};

// Indexed by FlareListPanel::Column, so the entries must stand in the enum's order. The array size
// follows ColumnCount, but a forgotten entry would still compile and leave a null title with width
// 0.
constexpr std::array<PanelColumn, FlareListPanel::ColumnCount> COLUMNS = {{
    {u"Begin (UTC)", 110},
    {u"Peak (UTC)", 110},
    {u"End (UTC)", 110},
    {u"Peak class", 90},
    {u"Satellite", 80},
    {u"Duration", 90},
    {u"In the flare log", 260},
}};

// Compares by time alone and strictly, so events of equal time count as equivalent. The stable
// sort in read_events and the upper_bound in log_appended both rely on this to keep such events in
// log order.
bool event_earlier(const LoggedEvent &a, const LoggedEvent &b)
{
    return a.time < b.time;
}

} // namespace

FlareListPanel::FlareListPanel(QWidget *parent)
    : QWidget(parent)
{
    m_header = new QLabel(u"SWPC flare list (7 days) - not fetched yet"_s, this);
    m_jump_btn = new QPushButton(u"Jump to Graph"_s, this);
    m_jump_btn->setToolTip(u"Show the flux graph and the selected flare's peak time."_s);

    m_table = new QTableWidget(0, ColumnCount, this);
    for (int column = 0; column < ColumnCount; ++column) {
        m_table->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromUtf16(COLUMNS[std::size_t(column)].title)));
        m_table->setColumnWidth(column, COLUMNS[std::size_t(column)].width);
    }
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes whatever width is left over, so its 260 is no fixed size.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    set_dark_alternate_rows(m_table);
    m_table->setWordWrap(false);

    auto *top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_jump_btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_table);

    connect(m_jump_btn, &QPushButton::clicked, this, &FlareListPanel::jump_to_graph);
    // The signal's row and column are dropped; jump_to_graph goes by the table's current row, as
    // it does for the button.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &FlareListPanel::jump_to_graph);
}

void FlareListPanel::set_list(std::shared_ptr<const FlareList> list)
{
    // Taken before m_list is replaced: m_events_since describes the rows in m_events only if a
    // list was there already.
    const bool had_list = m_list != nullptr;
    m_list = std::move(list);
    m_fetch_failure.clear();
    if (m_list) {
        // Older rows can match no flare and are not the list's to judge.
        const UtcTime since = flare_list_earliest(*m_list);
        if (had_list && since >= m_events_since) {
            // A newer list reaches back no further: the rows read hold every one it needs.
            std::erase_if(m_events, [since](const LoggedEvent &event) { return event.time < since; });
            m_events_since = since;
        } else {
            // Must be set before read_events, which uses it as the earliest time to read. A list
            // reaching further back than the former one needs log rows that were never kept, hence
            // the full read.
            m_events_since = since;
            read_events();
        }
    } else {
        read_events();
    }
    rematch();
    fill_table();
    Q_EMIT match_changed();
}

// Row numbers in m_match refer to the former table, so events and match are both built anew before
// the cells are filled.
void FlareListPanel::set_log(const FlareLogTable *rows)
{
    m_rows = rows;
    read_events();
    rematch();
    fill_table();
    Q_EMIT match_changed();
}

bool FlareListPanel::log_appended()
{
    // Without a list there is nothing to match, so the rows are merely counted as seen; the first
    // list makes read_events go through the whole table.
    if (!m_rows || !m_list) {
        m_rows_read = m_rows ? m_rows->size() : 0;
        return false;
    }
    // The former row count is both where reading resumes and, below, the border between old and
    // new rows.
    const qsizetype known = m_rows_read;
    m_rows_read = m_rows->size();
    for (const LoggedEvent &event : logged_events(*m_rows, m_events_since, known)) {
        // In time order, log order among equal times; a new row mostly goes last.
        const auto at = std::upper_bound(m_events.begin(), m_events.end(), event, event_earlier);
        m_events.insert(at, event);
    }
    // The old match is set aside because rematch overwrites m_match, and both the cell updates and
    // the return value need the comparison.
    const FlareListMatch before = std::exchange(m_match, {});
    rematch();
    // Only what the log holds for a flare can change: those cells are rewritten.
    if (m_match.flares.size() != before.flares.size()) {
        fill_table();
    } else {
        for (std::size_t i = 0; i < m_match.flares.size(); ++i) {
            if (m_match.flares[i] != before.flares[i])
                show_logged(i);
        }
    }
    Q_EMIT match_changed();
    // unlisted_rows is ascending, so the part before known_end holds just the rows that existed
    // before this append. With known 10, going from {3, 7} to {3, 7, 11} compares {3, 7} with
    // itself and gives false; going to {3, 11} means row 7 has found its flare and gives true.
    const auto known_end =
        std::lower_bound(m_match.unlisted_rows.begin(), m_match.unlisted_rows.end(), known);
    return !std::equal(before.unlisted_rows.begin(), before.unlisted_rows.end(),
                       m_match.unlisted_rows.begin(), known_end);
}

// Clears the events and the read count along with the pointer, but leaves m_match and the cells
// alone, so unlisted_rows still answers from the last match.
void FlareListPanel::release_log()
{
    m_rows = nullptr;
    read_events();
}

// Leaves m_events empty when either the list or the log is absent. The row count is taken even
// without a list, so log_appended knows where new rows start.
void FlareListPanel::read_events()
{
    m_events.clear();
    m_rows_read = m_rows ? m_rows->size() : 0;
    if (m_list && m_rows) {
        m_events = logged_events(*m_rows, m_events_since);
        std::stable_sort(m_events.begin(), m_events.end(), event_earlier);
    }
}

void FlareListPanel::show_fetch_failure(const QString &text)
{
    m_fetch_failure = text;
    show_status();
}

void FlareListPanel::show_status()
{
    // A failed fetch is said until a good one comes, in the monitor's outage style.
    if (!m_fetch_failure.isEmpty()) {
        m_header->setText(m_fetch_failure);
        m_header->setStyleSheet(QLatin1StringView(OUTAGE_STATUS_STYLE));
    } else if (m_list) {
        m_header->setText(flare_list_header_text(*m_list));
        m_header->setStyleSheet({});
    }
}

// Resetting first means that a null list leaves no flares and no unlisted rows behind.
void FlareListPanel::rematch()
{
    m_match = {};
    if (m_list)
        m_match = match_flare_list(m_list->flares, m_events, flare_list_coverage(*m_list));
}

const OfficialFlare &FlareListPanel::flare_at(int row) const
{
    // Newest first: the list's last flare on top.
    return m_list->flares.at(m_list->flares.size() - 1 - std::size_t(row));
}

// Needs a current m_match, since show_logged looks up each flare in it by index.
void FlareListPanel::fill_table()
{
    // The selected flare (known by its begin) stays selected when the list changes around it.
    const QTableWidgetItem *current = m_table->item(m_table->currentRow(), Begin);
    // Read before the rows are removed, because that deletes the items. The begin time is the key
    // since a row number shifts as soon as a newer flare arrives on top.
    const QString selected = current ? current->data(Qt::UserRole).toString() : QString();
    m_table->setRowCount(0);
    if (!m_list)
        return;
    show_status();
    const std::size_t count = m_list->flares.size();
    m_table->setRowCount(int(count));
    for (std::size_t i = 0; i < count; ++i) {
        const int row = int(i);
        const std::size_t index = count - 1 - i;
        const OfficialFlare &flare = m_list->flares[index];
        // Sized by Logged, so it covers the columns before that one; the Logged cell starts empty
        // and is written by show_logged.
        const std::array<QString, Logged> texts = {flare_list_time_text(flare.begin),
                                                   flare_list_time_text(flare.peak),
                                                   flare_list_time_text(flare.end),
                                                   flare_peak_text(flare),
                                                   flare.satellite.isEmpty() ? u"-"_s : flare.satellite,
                                                   flare_duration_text(flare)};
        const QString color = history_row_color(flare.peak_class);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(column == Logged ? QString() : texts[std::size_t(column)]);
            item->setTextAlignment(column == Logged ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            if (!color.isEmpty())
                item->setForeground(QBrush(QColor(color)));
            m_table->setItem(row, column, item);
        }
        // Comes after the column loop because it writes into the item created there.
        show_logged(index);
        const QString begin_tag = format_time_tag(flare.begin);
        m_table->item(row, Begin)->setData(Qt::UserRole, begin_tag);
        if (!selected.isEmpty() && begin_tag == selected)
            m_table->selectRow(row);
    }
}

// Also called on cells already on show, so it must set text and colour for every case rather than
// count on a fresh item.
void FlareListPanel::show_logged(std::size_t index)
{
    const FlareLogMatch &match = m_match.flares[index];
    // Inverse of the order in flare_at: of 5 flares, index 4 lands in row 0 and index 0 in row 4.
    QTableWidgetItem *item = m_table->item(int(m_list->flares.size() - 1 - index), Logged);
    if (match.summary_row >= 0 && m_rows) {
        item->setText(logged_match_text(
            match.rows, match.summary_is_peak, m_rows->text(match.summary_row, FlareLogField::FlareClass),
            parse_time_tag(m_rows->text(match.summary_row, FlareLogField::EventTime))));
    } else {
        item->setText(logged_match_text(0, false, {}, std::nullopt));
    }
    const QString color = history_row_color(m_list->flares[index].peak_class);
    // A flare without log rows is muted whatever its class. Once rows turn up, the muted colour
    // has to be replaced or, for a class without a colour, removed.
    if (match.rows == 0)
        item->setForeground(QBrush(QColor(QLatin1StringView(palette::MUTED))));
    else if (!color.isEmpty())
        item->setForeground(QBrush(QColor(color)));
    else
        item->setData(Qt::ForegroundRole, QVariant()); // the table's own text colour
}

void FlareListPanel::jump_to_graph()
{
    const int row = m_table->currentRow();
    // With no current row, currentRow is -1, which flare_at would turn into an index outside the
    // list.
    if (!m_list || row < 0 || row >= m_table->rowCount())
        return;
    const OfficialFlare &flare = flare_at(row);
    // The peak with its class; a flare in progress at its begin with the class it began with.
    if (flare.peak)
        Q_EMIT graph_jump_requested(format_time_tag(*flare.peak), flare.peak_class);
    else
        Q_EMIT graph_jump_requested(format_time_tag(flare.begin), flare.begin_class);
}

} // namespace vantrel
