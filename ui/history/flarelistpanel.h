#pragma once

#include "core/flarelist/flarelistmatch.h"
#include "core/flarelist/officialflare.h"
#include "log/flarelogtable.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vantrel {

// The History window's view of SWPC's flare list: each official flare's
// begin, peak and end beside what the flare log holds for it, newest first,
// and a jump to the graph at a flare's peak.
class FlareListPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlareListPanel)

public:
    enum Column { Begin, Peak, End, PeakClass, Satellite, Duration, Logged, ColumnCount };

    explicit FlareListPanel(QWidget *parent = nullptr);

    // The list to show (null: none fetched yet).
    void set_list(std::shared_ptr<const FlareList> list);
    // The log rows to match the list with: the caller's table, read through
    // the pointer and never copied (a copy would make each append to the
    // caller's table copy the whole log). It must stay alive until the next
    // set_log or release_log; null: no rows.
    void set_log(const FlareLogTable *rows);
    // The table of set_log gained rows at its end: only those are read. True
    // when rows it had before moved in or out of unlisted_rows (a new peak row
    // settles which flare the rows before it belong to).
    bool log_appended();
    // Lets go of the table until the next set_log (the table on show stays),
    // before its owner replaces or destroys it.
    void release_log();
    // Says in the header, in the outage colour, that a fetch failed and when
    // the next one is; the list on show stays until a good one.
    void show_fetch_failure(const QString &text);

    bool has_list() const { return m_list != nullptr; }
    // Rows of the flares in the log that SWPC did not list, in the list's
    // seven days, ascending; empty without a list.
    const std::vector<qsizetype> &unlisted_rows() const { return m_match.unlisted_rows; }
    // The flare shown at table row `row`.
    const OfficialFlare &flare_at(int row) const;

    // Asks for the graph at the selected flare's peak (its begin while in
    // progress); nothing without a selection.
    void jump_to_graph();

    QLabel *header() const { return m_header; }
    QTableWidget *table() const { return m_table; }
    QPushButton *jump_button() const { return m_jump_btn; }

Q_SIGNALS:
    void graph_jump_requested(const QString &event_time, const QString &flare_class);
    // The unlisted rows may have changed.
    void match_changed();

private:
    // Reads the rows of the table into m_events anew.
    void read_events();
    void rematch();
    void fill_table();
    void show_status();
    // Writes what the log holds for flare `index` of the list into its row.
    void show_logged(std::size_t index);

    std::shared_ptr<const FlareList> m_list;
    const FlareLogTable *m_rows = nullptr;
    // The table's rows from the list's earliest time on, in time order, kept
    // while there is a list so that a follow reads only the rows appended.
    std::vector<LoggedEvent> m_events;
    UtcTime m_events_since;
    qsizetype m_rows_read = 0; // rows of the table read into m_events
    FlareListMatch m_match;
    QString m_fetch_failure; // what the last fetch met; empty after a good one
    QLabel *m_header = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_jump_btn = nullptr;
};

} // namespace vantrel
