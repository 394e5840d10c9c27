#pragma once

#include "core/flare/flarerowwriter.h"
#include "core/flare/fluxreading.h"
#include "log/flarelogrow.h"
#include "log/flarelogtable.h"
#include "platform/platform.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

// The flare log: a CSV file that only ever grows, one row per class change
// and per flare phase event. It is the user's only history, so a write either
// appends one whole line or leaves the file exactly as it was.

namespace vantrel {

inline constexpr char FLARE_LOG_HEADER[] = "logged_at_local,event_time_utc,satellite,flux,class,note";

// Where a read of the log ended: the file's size then and its last bytes, by
// which a later read tells a log that only grew from one changed otherwise.
struct FlareLogReadPoint
{
    qint64 size = -1; // -1: nothing read
    QByteArray tail;
};

// The local wall clock the writer stamps rows with; tests replace it.
using LocalClock = std::function<QDateTime()>;

class FlareLog final : public FlareRowWriter
{
public:
    explicit FlareLog(QString path, LocalClock clock = {});

    const QString &path() const { return m_path; }

    // Appends one row for the reading, with the header first when the file is
    // missing or empty, and a line end first when the last line has none, so
    // the row never joins the line before it. Existing bytes are never
    // rewritten. The log is only ever a regular file of this user, opened
    // without following a link or waiting on a pipe; anything else is refused.
    // A row that cannot be written (a full disk, a read-only or refused file)
    // leaves the file as it was and waits, in order, with the rows before it,
    // for the next row or retry_waiting(); at most FLARE_LOG_MAX_WAITING_ROWS
    // wait, the oldest given up first. Each new reason is said once on
    // standard error. A row equal in its five data fields to the row before
    // it is not written again.
    void log_flare_event(const FluxReading &entry, const QString &note = {}) override;
    void retry_waiting() override;
    RowBacklog backlog() const override;
    std::optional<LogAppend> take_appended() override;
    // One last try at the end of the run; what still waits is said lost.
    void give_up_waiting();

    // Asked between the chunks of a read: true gives the read up.
    using ReadStop = std::function<bool()>;

    // The rows in file order; empty when the file is missing or unreadable.
    // Bytes that are not UTF-8 read as U+FFFD, so only their own line is
    // touched. A byte-order mark before the first line is skipped. With
    // `point`, also where the read ended, for read_appended. A read that
    // `stop` ends gives no rows and no point.
    FlareLogTable read_rows(FlareLogReadPoint *point = nullptr, const ReadStop &stop = {}) const;

    // What read_appended found.
    enum class Growth {
        None,     // the file is as it was read
        Appended, // complete lines were added to the table
        Changed,  // not just grown (shrunk, edited, replaced): read it whole again
    };
    // Adds to `table`, read from this log up to `point`, the complete lines
    // the file has gained since, reading only those (decoded as read_rows
    // decodes), and moves `point` past them. Only a file that grew, with the
    // bytes before `point` unchanged at their end, counts as appended to.
    Growth read_appended(FlareLogTable &table, FlareLogReadPoint &point) const;

    // Creates the file holding the header line when it does not exist yet;
    // an existing file is left as it is.
    void ensure_exists() const;

    // Writes the header and the rows to `path`, replacing it. Returns false
    // with the system's message in `error` when the file cannot be written.
    // Never writes to this log, whatever name leads to it.
    bool export_rows(const QString &path, const FlareLogRows &rows, QString *error) const;
    // The same for the rows `rows` of `table`, in that order.
    bool export_rows(const QString &path, const FlareLogTable &table, const std::vector<qsizetype> &rows,
                     QString *error) const;

private:
    void write_waiting();
    // Appends the rows (whole lines) in one write, noted in `appended`; why
    // not, when it fails.
    QString append_lines(const std::deque<QByteArray> &rows, LogAppend &appended) const;
    void note_appended(LogAppend appended);
    // One line on standard error about this log.
    void say(const QString &what) const;

    QString m_path;
    LocalClock m_clock;
    std::deque<QByteArray> m_waiting; // rows not written yet, oldest first
    QString m_failure;                // why the last write failed
    qsizetype m_dropped = 0;
    std::optional<LogAppend> m_appended; // since the last take_appended
};

// Adds to `table`, read from a log up to `point`, the lines `append` wrote
// there, without reading the file, when they were written right where
// `point` ends and onto the bytes it ends with, and moves `point` past them.
// False, with both unchanged, when not: FlareLog::read_appended then reads
// what the file gained.
bool take_appended_rows(FlareLogTable &table, FlareLogReadPoint &point, const LogAppend &append);

// Parses the text of a log: header skipped when the first line starts with
// "logged_at" (any case), lines of fewer than five fields skipped.
FlareLogTable parse_flare_log_text(QStringView text);

// The row as a line of the log, without the terminator.
QString format_flare_log_line(const FlareLogRow &row);

} // namespace vantrel
