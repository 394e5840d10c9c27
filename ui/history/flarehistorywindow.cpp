#include "ui/history/flarehistorywindow.h"

#include "core/display/palette.h"
#include "feeds/backgroundfetch.h"
#include "ui/desktop/appicon.h"
#include "ui/look/darktable.h"
#include "ui/history/flarelistpanel.h"
#include "ui/history/historyfilter.h"
#include "ui/windowing/onclosed.h"
#include "ui/desktop/openlog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>


using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MIN_WIDTH = 980;
constexpr int MIN_HEIGHT = 420;
constexpr int INITIAL_WIDTH = 1100;
constexpr int INITIAL_HEIGHT = 520;
constexpr char16_t LOADING_TEXT[] = u"Flare history - loading\u2026";
// More new rows than this are shown by rebuilding the table, not one by one.
constexpr qsizetype FOLLOW_INSERT_MOST = 64;

QString style_sheet()
{
    using namespace palette;
    return dark_table_style_sheet("QTableView")
        + uR"(QComboBox, QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 5px 10px; }
QPushButton:hover { background: %4; }
QComboBox QAbstractItemView { background: %5; color: %2; selection-background-color: %6; }
)"_s.arg(QLatin1StringView(BUTTON_BG), QLatin1StringView(TEXT), QLatin1StringView(BORDER),
         QLatin1StringView(BUTTON_HOVER), QLatin1StringView(TABLE_BG), QLatin1StringView(SELECTED_ROW))
        + uR"(QTabWidget::pane { border: 1px solid %1; }
QTabBar::tab { background: %2; color: %3; border: 1px solid %1; padding: 5px 12px; }
QTabBar::tab:selected { background: %4; color: %5; }
QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid %6; background: %7; }
QCheckBox::indicator:checked { background: %5; }
QCheckBox:disabled { color: %6; }
)"_s.arg(QLatin1StringView(BORDER), QLatin1StringView(BUTTON_BG), QLatin1StringView(TEXT),
         QLatin1StringView(SELECTED_ROW), QLatin1StringView(ACCENT), QLatin1StringView(MUTED),
         QLatin1StringView(TABLE_BG));
}

// The rows from row `from` on that pass the class and event filters, in file order.
std::vector<qsizetype> rows_passing(const FlareLogTable &rows, int mode, HistoryEvents events, qsizetype from = 0)
{
    std::vector<qsizetype> kept;
    kept.reserve(std::size_t(rows.size() - from));
    for (qsizetype i = from; i < rows.size(); ++i) {
        // The filter's test, on the log's bytes.
        if (history_class_ok_utf8(rows.field(i, FlareLogField::FlareClass), mode)
            && history_event_ok(rows.field(i, FlareLogField::Note), events))
            kept.push_back(i);
    }
    return kept;
}

QString normalised_path(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath(); // empty when the file does not exist
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

FlareHistoryWindow::FlareHistoryWindow(QString log_path, QWidget *parent, OnClosed on_closed)
    : QWidget(parent)
    , m_on_closed(std::move(on_closed))
    , m_log(std::move(log_path))
    , m_dialogs(ModalDialogs::standard())
{
    setWindowFlag(Qt::Window);
    setWindowTitle(u"Flare History"_s);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(style_sheet());

    m_read = new BackgroundFetch(this);
    m_hdr = new QLabel(QString::fromUtf16(LOADING_TEXT), this);
    m_hdr->setObjectName(u"hdr"_s);
    m_filter_combo = new QComboBox(this);
    m_filter_combo->setObjectName(u"filter_combo"_s);
    for (const char16_t *entry : HISTORY_FILTER_ENTRIES)
        m_filter_combo->addItem(QString::fromUtf16(entry));
    m_events_combo = new QComboBox(this);
    m_events_combo->setObjectName(u"events_combo"_s);
    for (const char16_t *entry : HISTORY_EVENTS_ENTRIES)
        m_events_combo->addItem(QString::fromUtf16(entry));
    m_events_combo->setToolTip(u"The class changes of a quiet day hide the flares: show only their peaks, "
                             "decays and rise onsets."_s);
    m_refresh_btn = new QPushButton(u"Refresh"_s, this);
    m_refresh_btn->setObjectName(u"refresh_btn"_s);
    m_export_btn = new QPushButton(u"Export CSV\u2026"_s, this);
    m_export_btn->setObjectName(u"export_btn"_s);
    m_open_btn = new QPushButton(u"Open Log File"_s, this);
    m_open_btn->setObjectName(u"open_btn"_s);
    m_jump_btn = new QPushButton(u"Jump to Graph"_s, this);
    m_jump_btn->setObjectName(u"jump_btn"_s);
    m_jump_btn->setToolTip(u"If the selected event is within the graph window, focus the flux graph."_s);
    m_unlisted_cb = new QCheckBox(u"Not in SWPC's list"_s, this);
    m_unlisted_cb->setObjectName(u"unlisted_cb"_s);
    m_unlisted_cb->setToolTip(u"Only rows of class C and higher that no flare of SWPC's list covers."_s);
    m_unlisted_cb->setEnabled(false);
    m_flare_list = new FlareListPanel(this);

    build_table();
    build_layout();
    connect_actions();
}

void FlareHistoryWindow::build_table()
{
    m_table = new QTableView(this);
    m_table->setObjectName(u"table"_s);
    m_model = new FlareHistoryModel(this);
    m_table->setModel(m_model);

    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    for (std::size_t column = 0; column < COLS.size(); ++column)
        m_table->setColumnWidth(int(column), COLS[column].width);

    // Every row is one line of one font: one fixed height instead of
    // measuring each row's contents.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    set_dark_alternate_rows(m_table);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->setSortingEnabled(true);
}

void FlareHistoryWindow::build_layout()
{
    auto *filter_row = new QHBoxLayout;
    filter_row->addWidget(new QLabel(u"Filter:"_s, this));
    filter_row->addWidget(m_filter_combo);
    auto *events_label = new QLabel(u"&Events:"_s, this);
    events_label->setBuddy(m_events_combo);
    filter_row->addWidget(events_label);
    filter_row->addWidget(m_events_combo);
    filter_row->addWidget(m_unlisted_cb);
    filter_row->addStretch();
    for (QPushButton *button : {m_jump_btn, m_refresh_btn, m_export_btn, m_open_btn})
        filter_row->addWidget(button);

    auto *log_page = new QWidget(this);
    auto *log_layout = new QVBoxLayout(log_page);
    log_layout->setContentsMargins(0, 0, 0, 0);
    log_layout->addLayout(filter_row);
    log_layout->addWidget(m_table);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);
    m_tabs->addTab(log_page, u"Flare log"_s);
    m_tabs->addTab(m_flare_list, u"SWPC flare list (7 days)"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hdr);
    layout->addWidget(m_tabs);
}

void FlareHistoryWindow::connect_actions()
{
    connect(m_filter_combo, &QComboBox::currentIndexChanged, this, &FlareHistoryWindow::refilter);
    connect(m_events_combo, &QComboBox::currentIndexChanged, this, &FlareHistoryWindow::refilter);
    // Only the user's choice is reported, not set_events_filter's.
    connect(m_events_combo, &QComboBox::activated, this, [this] { Q_EMIT events_chosen(events_filter()); });
    connect(m_refresh_btn, &QPushButton::clicked, this, &FlareHistoryWindow::refresh);
    connect(m_export_btn, &QPushButton::clicked, this, &FlareHistoryWindow::export_csv);
    connect(m_open_btn, &QPushButton::clicked, this, &FlareHistoryWindow::open_log_file);
    connect(m_jump_btn, &QPushButton::clicked, this, &FlareHistoryWindow::jump_to_graph);
    connect(m_table, &QTableView::doubleClicked, this, &FlareHistoryWindow::jump_to_graph);
    connect(m_unlisted_cb, &QCheckBox::toggled, this, &FlareHistoryWindow::refilter);
    connect(m_flare_list, &FlareListPanel::graph_jump_requested, this, &FlareHistoryWindow::graph_jump_requested);
    connect(m_flare_list, &FlareListPanel::match_changed, this, [this] {
        m_unlisted_cb->setEnabled(m_flare_list->has_list());
        if (m_unlisted_cb->isChecked() && !m_following)
            refilter();
    });
}

void FlareHistoryWindow::set_flare_list(std::shared_ptr<const FlareList> list)
{
    m_flare_list->set_list(std::move(list));
}

void FlareHistoryWindow::set_dialogs(ModalDialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

FlareHistoryWindow::~FlareHistoryWindow()
{
    // A read still running gives up within a chunk, and its rows are dropped.
    m_read->cancel();
    // The model and the SWPC tab read the rows without a copy of them; they go first.
    m_model->set_table(nullptr);
    m_flare_list->release_log();
}

void FlareHistoryWindow::refresh()
{
    // Overlapping refreshes keep the record current before the first.
    if (!m_reading)
        m_kept_record = current_record();
    // The model and the SWPC tab read the rows in place: they let go of them
    // while they are replaced. The previous rows go before the log is read
    // again: two copies of a year of log at once would double the peak memory.
    m_model->set_table(nullptr);
    m_flare_list->release_log();
    m_rows = {};
    m_read_point = {};
    m_reading = true;
    m_follow_after_read = false;
    m_hdr->setText(QString::fromUtf16(LOADING_TEXT));
    // A log of a year reads in a fraction of a second, but one on a slow disk
    // or in another encoding takes seconds: never on the GUI thread. So are
    // the rows to show put in order there, for the filter and sort of now.
    m_read->cancel();
    m_read->start<ReadLog>(
        [path = m_log.path(), choice = row_choice()](HttpCancel &cancel) {
            ReadLog read;
            read.rows = FlareLog(path).read_rows(&read.point, [&cancel] { return cancel.is_cancelled(); });
            if (cancel.is_cancelled())
                return read;
            add_history_value_keys(read.rows, read.keys);
            if (choice) {
                std::vector<qsizetype> shown = rows_passing(read.rows, choice->mode, choice->events);
                std::reverse(shown.begin(), shown.end()); // newest first
                read.order = sorted_history_rows(read.rows, read.keys, std::move(shown), choice->sort);
                read.ordered_for = choice;
            }
            return read;
        },
        [this](ReadLog read) { show_read(std::move(read)); });
}

void FlareHistoryWindow::show_read(ReadLog read)
{
    m_reading = false;
    m_rows = std::move(read.rows);
    m_read_point = std::move(read.point);
    m_model->set_table(&m_rows, std::move(read.keys));
    CurrentRecord record = std::exchange(m_kept_record, {});
    record.log_row = find_record(record);
    // The user may have chosen another filter or sort meanwhile.
    if (read.ordered_for && read.ordered_for == row_choice()) {
        m_model->set_sorted_rows(std::move(read.order), read.ordered_for->sort);
        rows_shown(record);
    } else {
        show_rows(record);
    }
    m_flare_list->set_log(&m_rows);
    if (std::exchange(m_follow_after_read, false))
        follow_log();
    if (!m_reading) // the follow may have found the log changed and read it anew
        Q_EMIT loaded();
}

std::optional<FlareHistoryWindow::RowChoice> FlareHistoryWindow::row_choice() const
{
    if (m_unlisted_cb->isChecked())
        return std::nullopt;
    const QHeaderView *header = m_table->horizontalHeader();
    return RowChoice{m_filter_combo->currentIndex(), events_filter(),
                     HistorySort{header->sortIndicatorSection(), header->sortIndicatorOrder()}};
}

void FlareHistoryWindow::follow_log()
{
    follow(nullptr);
}

void FlareHistoryWindow::follow_written(const LogAppend &written)
{
    follow(&written);
}

void FlareHistoryWindow::follow(const LogAppend *written)
{
    if (!isVisible())
        return; // the next show reads the log anyway
    if (m_reading) {
        m_follow_after_read = true; // from the file, once its read is in
        return;
    }
    const qsizetype known = m_rows.size();
    // A poll's rows come as the writer wrote them; where the table does not
    // end right before them (another program appended too), the file says
    // what it gained.
    if (!written || !take_appended_rows(m_rows, m_read_point, *written)) {
        switch (m_log.read_appended(m_rows, m_read_point)) {
        case FlareLog::Growth::None:
            return;
        case FlareLog::Growth::Changed:
            refresh();
            return;
        case FlareLog::Growth::Appended:
            break;
        }
    }
    // The new rows are matched with the official flares before the filter
    // reads them. A new row can settle which flare the rows before it belong
    // to (a peak row takes its climb into a listed flare); only then, with the
    // filter on, do the rows shown change, and the table is rebuilt.
    bool earlier_moved = false;
    {
        const QScopedValueRollback following(m_following, true);
        earlier_moved = m_flare_list->log_appended();
    }
    // A poll adds a row or two, each inserted in place; a burst (another
    // program appending) rebuilds the table once instead.
    if (m_rows.size() - known > FOLLOW_INSERT_MOST || (earlier_moved && m_unlisted_cb->isChecked())) {
        show_rows(current_record());
        return;
    }
    m_model->insert_rows(filtered_rows(known));
    fix_row_height();
    m_hdr->setText(history_header_text(m_model->rowCount(), m_rows.size(), m_log.path()));
}

void FlareHistoryWindow::refilter()
{
    if (m_reading)
        return; // the read's end shows the rows as filtered then
    show_rows(current_record());
}

FlareHistoryWindow::CurrentRecord FlareHistoryWindow::current_record() const
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return {};
    CurrentRecord record;
    record.log_row = m_model->log_row_at(current.row());
    m_rows.append_line(record.log_row, record.line);
    record.column = current.column();
    record.selected = m_table->selectionModel()->isRowSelected(current.row());
    return record;
}

qsizetype FlareHistoryWindow::find_record(const CurrentRecord &record) const
{
    // The log only grows, so a record keeps its place in it; a log edited by
    // hand may have moved it, and the selection then goes.
    if (record.log_row < 0 || record.log_row >= m_rows.size())
        return -1;
    QByteArray line;
    m_rows.append_line(record.log_row, line);
    return line == record.line ? record.log_row : -1;
}

void FlareHistoryWindow::show_rows(const CurrentRecord &keep)
{
    std::vector<qsizetype> kept = filtered_rows();
    std::reverse(kept.begin(), kept.end()); // newest first
    m_model->set_rows(std::move(kept));
    // Sorted once, after the rows are in, by the header's current indicator.
    const QHeaderView *header = m_table->horizontalHeader();
    m_model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    rows_shown(keep);
}

void FlareHistoryWindow::rows_shown(const CurrentRecord &keep)
{
    fix_row_height();
    m_hdr->setText(history_header_text(m_model->rowCount(), m_rows.size(), m_log.path()));
    const int row = keep.log_row < 0 ? -1 : m_model->table_row_of(keep.log_row);
    if (row >= 0) {
        const auto how = keep.selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                       : QItemSelectionModel::NoUpdate;
        m_table->selectionModel()->setCurrentIndex(m_model->index(row, keep.column), how);
    }
}

std::vector<qsizetype> FlareHistoryWindow::filtered_rows(qsizetype from) const
{
    std::vector<qsizetype> kept = rows_passing(m_rows, m_filter_combo->currentIndex(), events_filter(), from);
    if (m_unlisted_cb->isChecked()) {
        const std::vector<qsizetype> &unlisted = m_flare_list->unlisted_rows();
        std::erase_if(kept, [&unlisted](qsizetype row) {
            return !std::binary_search(unlisted.begin(), unlisted.end(), row);
        });
    }
    return kept;
}

void FlareHistoryWindow::fix_row_height()
{
    if (m_row_height_fixed || m_model->rowCount() == 0)
        return;
    ensurePolished();
    m_table->ensurePolished();
    const QAbstractItemView *view = m_table; // the m_table's own override is protected
    m_table->verticalHeader()->setDefaultSectionSize(view->sizeHintForRow(0));
    m_row_height_fixed = true;
}

bool FlareHistoryWindow::is_flare_log(const QString &path) const
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    return normalised_path(path).compare(normalised_path(m_log.path()), sensitivity) == 0;
}

void FlareHistoryWindow::export_csv()
{
    const QString path = m_dialogs.save_file_name(this, u"Export flare history"_s, u"flares_export.csv"_s,
                                                  u"CSV (*.csv)"_s);
    if (path.isEmpty())
        return;
    // The log is the user's only history: an export must never replace it.
    if (is_flare_log(path)) {
        m_dialogs.warning(this, u"Export failed"_s,
                          u"The flare log itself cannot be the export file:\n%1\nChoose another file name."_s.arg(path));
        return;
    }
    // What the table shows, as it shows it: filtered and sorted.
    std::vector<qsizetype> selected;
    selected.reserve(std::size_t(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row)
        selected.push_back(m_model->log_row_at(row));
    QString error;
    if (!m_log.export_rows(path, m_rows, selected, &error)) {
        m_dialogs.warning(this, u"Export failed"_s, error);
        return;
    }
    m_dialogs.information(this, u"Export"_s,
                          u"Exported %1 row(s) to:\n%2"_s.arg(QString::number(qsizetype(selected.size())), path));
}

void FlareHistoryWindow::open_log_file()
{
    open_flare_log_file(m_log.path(), this, m_dialogs);
}

void FlareHistoryWindow::jump_to_graph()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        m_dialogs.information(this, u"Jump to Graph"_s, u"Select a history row first."_s);
        return;
    }
    Q_EMIT graph_jump_requested(m_model->index(current.row(), 0).data(Qt::UserRole).toString(),
                                m_model->index(current.row(), int(FlareLogField::FlareClass)).data().toString());
}

HistoryEvents FlareHistoryWindow::events_filter() const
{
    return HistoryEvents(std::max(0, m_events_combo->currentIndex()));
}

void FlareHistoryWindow::set_events_filter(HistoryEvents events)
{
    m_events_combo->setCurrentIndex(int(events));
}

void FlareHistoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void FlareHistoryWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, m_on_closed);
}

} // namespace vantrel
