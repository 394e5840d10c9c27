#pragma once

#include "core/flarelist/officialflare.h"
#include "log/flarelog.h"
#include "ui/history/flarehistorymodel.h"
#include "ui/history/historyfilter.h"
#include "ui/dialogs/modaldialogs.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTabWidget;

namespace vantrel {

class BackgroundFetch;
class FlareListPanel;

// The browser of the flare log: every row newest first, coloured by class,
// with a class filter, sorting, CSV export of the filtered rows and a jump to
// the flux graph (asked of the monitor window with a signal). Closing it only
// hides it.
class FlareHistoryWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareHistoryWindow)

public:
    using OnClosed = std::function<void()>;

    static constexpr const auto &COLS = HISTORY_COLUMNS;

    // `log_path` is the flare log.
    explicit FlareHistoryWindow(QString log_path, QWidget *parent = nullptr, OnClosed on_closed = {});
    ~FlareHistoryWindow() override;

    // Replaces the save-file dialog and the message boxes (tests answer them).
    void set_dialogs(ModalDialogs dialogs);

    // Re-reads the log off the GUI thread and rebuilds the table with its
    // rows, then says `loaded`. The table is empty and the header says
    // "loading" meanwhile; a refresh during a read starts the read anew. Both
    // keep the current record current (and selected, if it was) while it is
    // still shown.
    void refresh();
    // Shows the rows appended to the log since it was read, while the window
    // is shown: only the new lines are read, and the filter, the sort, the
    // selection and the current row stay. A log changed otherwise is read anew.
    // During a read, the rows are followed once it ends.
    void follow_log();
    // The same for the lines `written` reports: taken as they are, without
    // reading the file, when the rows shown end where they were written.
    void follow_written(const LogAppend &written);
    // Writes the rows shown, in the order shown, to a file the user picks.
    void export_csv();
    // Creates the log empty when missing and hands it to the desktop.
    void open_log_file();
    // Asks for the flux graph with the selected row's event time; without a
    // selected row, asks the user to select one. A double-click on a row does
    // the same.
    void jump_to_graph();

    // The event filter; the user's choice is reported with events_chosen.
    HistoryEvents events_filter() const;
    void set_events_filter(HistoryEvents events);

    // SWPC's flare list, shown in its own tab beside the log and matched with it.
    void set_flare_list(std::shared_ptr<const FlareList> list);
    FlareListPanel *flare_list_panel() const { return m_flare_list; }

    // The rows of the last refresh, in file order; none while it reads.
    const FlareLogTable &rows() const { return m_rows; }
    const QString &log_path() const { return m_log.path(); }

Q_SIGNALS:
    // A refresh has read the log and its rows are shown.
    void loaded();
    // The user wants the flux graph for the event at `event_time` (the row's
    // time tag as stored, possibly empty) of class `flare_class`.
    void graph_jump_requested(const QString &event_time, const QString &flare_class);
    // The user chose another event filter.
    void events_chosen(vantrel::HistoryEvents events);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The record at the table's current index, kept across a rebuild of the
    // table: where it is in the log and its line there.
    struct CurrentRecord
    {
        qsizetype log_row = -1; // -1: no current row
        QByteArray line;
        int column = 0;
        bool selected = false;
    };

    // What decides the rows shown and their order.
    struct RowChoice
    {
        int mode = 0; // the class filter's entry
        HistoryEvents events = HistoryEvents::AllRows;
        HistorySort sort;

        friend bool operator==(const RowChoice &, const RowChoice &) = default;
    };
    // What a read of the log off the GUI thread hands back: the rows, and
    // those to show in their order for `ordered_for`.
    struct ReadLog
    {
        FlareLogTable rows;
        FlareLogReadPoint point;
        HistoryValueKeys keys;
        std::vector<qsizetype> order;
        std::optional<RowChoice> ordered_for;
    };

    // Shows the rows of a finished read.
    void show_read(ReadLog read);
    // follow_log, with the lines a write reports when there are.
    void follow(const LogAppend *written);
    // Rebuilds the table from the rows of the last refresh and the filter.
    void refilter();
    void build_table();
    void build_layout();
    void connect_actions();
    void fix_row_height();
    bool is_flare_log(const QString &path) const;
    CurrentRecord current_record() const;
    // The record's row in the rows of the last refresh; -1 when it is gone.
    qsizetype find_record(const CurrentRecord &record) const;
    // The filters and sort of now; none while "Not in SWPC's list" is on, a
    // filter the SWPC tab's match decides on the GUI thread.
    std::optional<RowChoice> row_choice() const;
    // Rebuilds the table from the rows of the last refresh and the filter;
    // `keep` (a row of those rows) stays current and selected when shown.
    void show_rows(const CurrentRecord &keep);
    // The header and the kept record, once the model holds the rows to show.
    void rows_shown(const CurrentRecord &keep);
    // The rows read from row `from` on that pass the filter, in file order.
    std::vector<qsizetype> filtered_rows(qsizetype from = 0) const;

    // Each named as its member without "m_" (tests find them by these names).
    QLabel *m_hdr = nullptr;
    QComboBox *m_filter_combo = nullptr;
    // "Events:": every row or the flare events only.
    QComboBox *m_events_combo = nullptr;
    QPushButton *m_refresh_btn = nullptr;
    QPushButton *m_export_btn = nullptr;
    QPushButton *m_open_btn = nullptr;
    QPushButton *m_jump_btn = nullptr;
    QTableView *m_table = nullptr;
    // Keeps only the rows of C class and higher that SWPC's list does not cover.
    QCheckBox *m_unlisted_cb = nullptr;
    QTabWidget *m_tabs = nullptr;
    OnClosed m_on_closed;
    FlareLogTable m_rows;
    FlareLog m_log;
    FlareLogReadPoint m_read_point; // where the last read of the log ended
    FlareHistoryModel *m_model = nullptr;
    ModalDialogs m_dialogs;
    bool m_row_height_fixed = false;
    bool m_following = false; // follow_log puts the new rows in place itself
    BackgroundFetch *m_read = nullptr; // the read of the log, while one runs
    bool m_reading = false;
    bool m_follow_after_read = false;
    CurrentRecord m_kept_record; // the record current when the read began
    FlareListPanel *m_flare_list = nullptr;
};

} // namespace vantrel
