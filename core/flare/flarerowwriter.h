#pragma once

#include "core/flare/fluxreading.h"

#include <QString>

// Where the poll cycle's flare-log rows go. The flare log implements it; the
// poll cycle knows nothing of files.

namespace vantrel {

class FlareRowWriter
{
public:
    virtual ~FlareRowWriter() = default;

    // Appends one row for the reading with `note`. A row that cannot be
    // written is lost silently; the caller carries on.
    virtual void log_flare_event(const FluxReading &entry, const QString &note) = 0;

protected:
    FlareRowWriter() = default;
    FlareRowWriter(const FlareRowWriter &) = default;
    FlareRowWriter &operator=(const FlareRowWriter &) = default;
};

} // namespace vantrel
