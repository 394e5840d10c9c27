#pragma once

#include <QList>
#include <QString>

namespace vantrel {

// One data line of the flare log, fields trimmed; `note` holds every field
// from the sixth on, joined back with ",".
struct FlareLogRow
{
    QString logged;
    QString event_time;
    QString sat;
    QString flux;
    QString flare_class;
    QString note;

    friend bool operator==(const FlareLogRow &, const FlareLogRow &) = default;
};

using FlareLogRows = QList<FlareLogRow>;

} // namespace vantrel
