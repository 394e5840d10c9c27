/*
 * Holds the history views' decisions as functions without state: whether a row passes the class
 * and event filters, which colour it takes, and how the header and status texts read. Class texts
 * are parsed by FlareClass, and filter and colour work from the parsed result rather than from the
 * string. The UTF-8 variant only widens its input and hands it to the same class filter, so both
 * give one answer.
 */
#include "ui/history/historyfilter.h"

#include "core/display/classcolours.h"
#include "core/flare/flareclass.h"
#include "core/text/timetag.h"
#include "core/display/palette.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

bool history_class_ok(QStringView cls, int mode)
{
    // Tested before the mode, so a row without a class is refused even under AllClasses.
    if (cls.isEmpty())
        return false;
    const FlareClass flare_class = FlareClass::parse(cls);
    const char letter = flare_class.letter();
    const int x_level = flare_class.x_level();
    // The cases overlap on purpose: an x_level of 10 passes XOnly, X10Only and CMX but not X5Only.
    // An index outside the enum matches no case and falls through to false.
    switch (static_cast<HistoryFilter>(mode)) {
    case HistoryFilter::AllClasses: return true;
    case HistoryFilter::COnly: return letter == 'C';
    case HistoryFilter::MOnly: return letter == 'M';
    case HistoryFilter::XOnly: return x_level >= 1;
    case HistoryFilter::X5Only: return x_level == 5;
    case HistoryFilter::X10Only: return x_level == 10;
    case HistoryFilter::X50Only: return x_level >= 50;
    case HistoryFilter::CMX: return letter == 'C' || letter == 'M' || x_level >= 1;
    }
    return false;
}

bool history_event_ok(QByteArrayView note, HistoryEvents events)
{
    // The prefixes below include the colon and are case-sensitive, so a bare "peak" is no flare
    // event.
    if (events == HistoryEvents::AllRows)
        return true;
    // "peak:X2.3:2.300e-04", "decay:M1.0", "rise_onset:+8.00e-08/s".
    return note.startsWith("peak:") || note.startsWith("decay:") || note.startsWith("rise_onset:");
}

bool history_class_ok_utf8(QByteArrayView cls, int mode)
{
    // Class texts are a few ASCII characters: widened on the stack rather than
    // decoded into a string per row of a year of log.
    std::array<char16_t, 16> wide;
    // Checked before the loop writes, since the buffer holds 16 units; longer text is decoded on
    // the heap instead.
    if (cls.size() > qsizetype(wide.size()))
        return history_class_ok(QString::fromUtf8(cls), mode);
    for (qsizetype i = 0; i < cls.size(); ++i) {
        const auto byte = uchar(cls[i]);
        // Widening byte by byte is right for ASCII alone; a multi-byte character needs real
        // decoding.
        if (byte >= 0x80)
            return history_class_ok(QString::fromUtf8(cls), mode);
        wide[std::size_t(i)] = byte;
    }
    return history_class_ok(QStringView(wide.data(), cls.size()), mode);
}

std::optional<ClassLevel> history_row_level(QStringView cls)
{
    const ClassLevel level = FlareClass::parse(cls).level();
    if (level == ClassLevel::below_c)
        return std::nullopt;
    return level;
}

QString history_row_color(QStringView cls)
{
    // The empty string tells callers to leave the text colour as it is.
    const std::optional<ClassLevel> level = history_row_level(cls);
    return level ? QLatin1StringView(plot_class_colour(*level)) : QString();
}

QString history_header_text(qsizetype shown, qsizetype total, const QString &log_path)
{
    // The arguments go in together, so a "%1" inside the log path is not taken for a placeholder.
    return u"Flare history - %1 shown / %2 total  \u00b7  %3"_s.arg(QString::number(shown), QString::number(total), log_path);
}

HistoryJumpStatus history_jump_status(const QString &event_time, int graph_hours)
{
    // A time that does not parse is still quoted in the text, but the status line keeps its look.
    if (event_time.isEmpty() || !parse_time_tag(QStringView(event_time)))
        return {u"Status: History - %1 (open graph)"_s.arg(event_time.isEmpty() ? u"no time"_s : event_time), {}};
    return {u"Status: History focus %1 - graph shows last %2h of live flux"_s.arg(
                event_time, QString::number(graph_hours)),
            bold_look(palette::LOW_FLUX)};
}

} // namespace vantrel
