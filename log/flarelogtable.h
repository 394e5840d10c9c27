#pragma once

#include "log/flarelogrow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vantrel {

// The columns of the flare log, in file order.
enum class FlareLogField { Logged, EventTime, Sat, Flux, FlareClass, Note };
inline constexpr int FLARE_LOG_FIELD_COUNT = 6;

// The rows of a flare log as read: the file's text kept once and, per row,
// where its line lies in it. A year of logging is some 300,000 rows; a string
// per field would need four times the file's size in fresh memory, and fresh
// memory is what makes a large log slow to open. Fields are found and decoded
// only when asked for. Copies share the text and the line table.
class FlareLogTable final
{
public:
    FlareLogTable() = default;

    // The rows of the log text `utf8` (valid UTF-8) from byte `from` on: the
    // first line skipped when it starts with "logged_at" (any case), lines of
    // fewer than five fields skipped. Texts of 4 GiB or more give no rows.
    static FlareLogTable parse(QByteArray utf8, qsizetype from = 0);

    // Appends the lines of `more`, text that follows the text parsed so far
    // (valid UTF-8, starting at a line start), as further rows: lines of
    // fewer than five fields skipped, no header test. Returns the number of
    // rows added; nothing is added when the text would reach 4 GiB.
    qsizetype append(QByteArrayView more);

    // Makes room for a text of `bytes` in all, for appends to come.
    void reserve_text(qsizetype bytes);

    // Whether another table shares this one's text or line table: an append
    // would then copy the whole log first.
    bool shares_storage() const
    {
        return (!m_text.isEmpty() && !m_text.isDetached()) || (!m_lines.isEmpty() && !m_lines.isDetached());
    }

    qsizetype size() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // A field of row `row` (0 <= row < size()) as trimmed UTF-8 bytes; byte
    // order of UTF-8 is code-point order, so these compare as text.
    QByteArrayView field(qsizetype row, FlareLogField field) const;
    // The same field decoded.
    QString text(qsizetype row, FlareLogField field) const;
    // The whole row decoded.
    FlareLogRow row(qsizetype row) const;
    // Every row decoded, in file order.
    FlareLogRows to_list() const;

    // Appends the row as a line of the log (trimmed fields joined with ","),
    // without the terminator.
    void append_line(qsizetype row, QByteArray &out) const;

private:
    // Offsets into the text; the line holds at least four commas.
    struct Line
    {
        quint32 begin;
        quint32 end;
    };

    QByteArrayView line(qsizetype row) const;

    QByteArray m_text;
    QList<Line> m_lines;
    qsizetype m_text_size = 0; // of the text parsed, also when it held no rows
};

} // namespace vantrel
