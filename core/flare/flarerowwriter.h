#pragma once

#include "core/flare/fluxreading.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where the poll cycle's flare-log rows go. The flare log implements it; the
// poll cycle knows nothing of files.

namespace vantrel {

// The rows a writer holds because the log did not take them, and why.
struct RowBacklog
{
    QString reason;        // why the last write failed
    qsizetype waiting = 0; // rows kept, to be written in their order
    qsizetype dropped = 0; // oldest rows given up past the bound
};

// What writes appended to the log's file: `bytes`, whole lines, at byte
// `offset`, after the file's last bytes as the writer found them (`before`),
// by which a reader of the file tells whether its copy ends right there.
struct LogAppend
{
    qint64 offset = 0;
    QByteArray before;
    QByteArray bytes;
};

class FlareRowWriter
{
public:
    virtual ~FlareRowWriter() = default;

    // Appends one row for the reading with `note`. A row that cannot be
    // written waits for the next try; the caller carries on.
    virtual void log_flare_event(const FluxReading &entry, const QString &note) = 0;
    // Tries again to write the rows still waiting.
    virtual void retry_waiting() {}
    // The rows still waiting; none when the log took every row.
    virtual RowBacklog backlog() const { return {}; }
    // What the writes since the last call appended, the latest of them when
    // they do not lie one after another; none when nothing was written.
    virtual std::optional<LogAppend> take_appended() { return std::nullopt; }

protected:
    FlareRowWriter() = default;
    FlareRowWriter(const FlareRowWriter &) = default;
    FlareRowWriter &operator=(const FlareRowWriter &) = default;
};

} // namespace vantrel
