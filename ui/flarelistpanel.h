#pragma once

#include "core/flarelistmatch.h"
#include "core/officialflare.h"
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

    // The list to show (null: none fetched yet) and the log rows to match it
    // with; the table shares the rows, it does not copy them.
    void set_list(std::shared_ptr<const FlareList> list);
    void set_log(const FlareLogTable &rows);
    // Says in the header, in the outage colour, that a fetch failed and when
    // the next one is; the list on show stays until a good one.
    void show_fetch_failure(const QString &text);
    // Lets go of the log rows until the next set_log (the table on show stays),
    // so that a re-read of the log does not hold two copies of it.
    void release_log() { m_rows = {}; }

    bool has_list() const { return m_list != nullptr; }
    // Log rows of C class or higher in the list's seven days that no official
    // flare covers, ascending; empty without a list.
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
    void rematch();
    void fill_table();
    void show_status();

    std::shared_ptr<const FlareList> m_list;
    FlareLogTable m_rows;
    FlareListMatch m_match;
    QString m_fetch_failure; // what the last fetch met; empty after a good one
    QLabel *m_header = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_jump_btn = nullptr;
};

} // namespace vantrel
