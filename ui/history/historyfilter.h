#pragma once

#include "core/display/palette.h"
#include "core/flare/flareclass.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Decisions of the flare history window that need no widget: which rows a
// filter mode keeps, the colour of a row, and the texts it shows.

namespace vantrel {

// The filter modes, in the order of the window's combo box.
enum class HistoryFilter {
    AllClasses,
    COnly,
    MOnly,
    XOnly,
    X5Only,
    X10Only,
    X50Only,
    CMX,
};

inline constexpr std::array<const char16_t *, 8> HISTORY_FILTER_ENTRIES = {
    u"All classes", u"C only", u"M only", u"X only", u"X5 only", u"X10 only", u"X50 only",
    u"C+M+X+X5+X10+X50",
};

// The event filter, in the order of its combo box: every row, or only the
// rows that tell a flare's course (its peak, its decay, the onset of a rise).
enum class HistoryEvents {
    AllRows,
    FlareEvents,
};

inline constexpr std::array<const char16_t *, 2> HISTORY_EVENTS_ENTRIES = {
    u"all rows",
    u"flare events only (peak, decay, rise onset)",
};

// True when a row with the note `note` (the log's bytes) passes the event
// filter `events`.
bool history_event_ok(QByteArrayView note, HistoryEvents events);

// True when a row with class text `cls` passes the filter at combo index
// `mode`. An empty class passes no mode; an unknown mode keeps nothing.
bool history_class_ok(QStringView cls, int mode);
// The same for the class text as UTF-8 bytes, as the flare log holds it.
bool history_class_ok_utf8(QByteArrayView cls, int mode);

// The level whose plot colour a row takes, as on the graph and its flare
// marks; none below C, which keeps the style sheet's text colour.
std::optional<ClassLevel> history_row_level(QStringView cls);
// That level's colour ("#ffeb3b" C ... "#ff3131" X, "#66FF33" X5 and X10,
// "#ff00ff" X50); empty for none.
QString history_row_color(QStringView cls);

// "Flare history - {shown} shown / {total} total  ·  {log path}"
QString history_header_text(qsizetype shown, qsizetype total, const QString &log_path);

// What the jump to the graph writes on the monitor's status line; an empty
// style leaves the line's style as it was.
struct HistoryJumpStatus
{
    QString text;
    std::optional<TextLook> look; // none: the status line keeps its look
};
HistoryJumpStatus history_jump_status(const QString &event_time, int graph_hours);

} // namespace vantrel
