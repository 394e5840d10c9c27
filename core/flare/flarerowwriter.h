#pragma once

#include "core/flare/fluxreading.h"

#include <QString>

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

protected:
    FlareRowWriter() = default;
    FlareRowWriter(const FlareRowWriter &) = default;
    FlareRowWriter &operator=(const FlareRowWriter &) = default;
};

} // namespace vantrel
