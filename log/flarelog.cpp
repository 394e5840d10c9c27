#include "log/flarelog.h"

#include "core/flareclass.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUtf8StringView>

#include <array>

namespace vantrel {

namespace {

bool is_line_break(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Text from the feed must not add a column or a line to the log: a comma or a
// line break in it becomes a blank. The note is the last column, so only line
// breaks matter there.
QString feed_field(QString text)
{
    for (QChar &c : text) {
        if (c == u',' || is_line_break(c))
            c = u' ';
    }
    return text;
}

QString note_field(QString text)
{
    for (QChar &c : text) {
        if (is_line_break(c))
            c = u' ';
    }
    return text;
}

QByteArray row_line(const QDateTime &now, const FluxReading &entry, const QString &note)
{
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u',' + feed_field(entry.time)
                         + u',' + QStringLiteral("GOES-") + feed_field(entry.sat.to_text()) + u','
                         + format_flux(entry.flux) + u',' + feed_field(entry.flare_class) + u','
                         + note_field(note);
    return line.toUtf8() + LINE_END;
}

// Splits UTF-8 text at LF, CR LF or CR, as a text file's lines. Neither byte
// occurs inside a multi-byte sequence, so the text need not be decoded first.
template<typename Fn>
void for_each_line(QByteArrayView text, Fn &&fn)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        fn(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        fn(text.sliced(start));
}

QString field_text(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8).trimmed();
}

// The satellite, class and note columns hold a few hundred distinct values
// over a year of rows: equal fields share one string instead of allocating
// one each, which keeps a large log's memory and read time down.
class SharedFields final
{
public:
    QString get(QByteArrayView utf8)
    {
        Slot &slot = m_slots[qHash(utf8) % m_slots.size()];
        if (!slot.filled || QByteArrayView(slot.utf8) != utf8)
            slot = {utf8.toByteArray(), field_text(utf8), true};
        return slot.text;
    }

private:
    struct Slot
    {
        QByteArray utf8;
        QString text;
        bool filled = false;
    };
    std::array<Slot, 256> m_slots;
};

} // namespace

FlareLog::FlareLog(QString path, LocalClock clock)
    : m_path(std::move(path))
    , m_clock(clock ? std::move(clock) : LocalClock([] { return QDateTime::currentDateTime(); }))
{
}

void FlareLog::log_flare_event(const FluxReading &entry, const QString &note) const
{
    const bool existed = QFileInfo::exists(m_path);
    QByteArray bytes;
    if (!existed)
        bytes = QByteArray(FLARE_LOG_HEADER) + LINE_END;
    bytes += row_line(m_clock(), entry, note);

    QFile file(m_path);
    // Unbuffered append: the whole line goes down in one write at the end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const qint64 size_before = file.size();
    if (file.write(bytes) != bytes.size()) {
        // A short write (disk full) would leave half a line: take it back.
        file.resize(size_before);
        file.close();
        // A file this row created would stay behind empty, and the next row
        // would then go in without the header.
        if (!existed && size_before == 0)
            QFile::remove(m_path);
        return;
    }
    file.close();
}

FlareLogRows FlareLog::read_rows() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Validated whole, then parsed from the bytes: a decoded copy of a year
    // of log would be twice its size again.
    if (!QUtf8StringView(bytes).isValidUtf8())
        return {};
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // a byte-order mark is not part of the first line
    return parse_flare_log_utf8(text);
}

void FlareLog::ensure_exists() const
{
    if (QFileInfo::exists(m_path))
        return;
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.close();
}

FlareLogRows parse_flare_log_text(QStringView text)
{
    return parse_flare_log_utf8(text.toUtf8());
}

FlareLogRows parse_flare_log_utf8(QByteArrayView text)
{
    FlareLogRows rows;
    // One row per line at most: no regrowth over a year of rows.
    rows.reserve(text.count('\n') + 1);
    SharedFields sats;
    SharedFields classes;
    SharedFields notes;
    bool first = true;
    for_each_line(text, [&](QByteArrayView line) {
        if (first) {
            first = false;
            constexpr QByteArrayView header_start("logged_at");
            if (line.size() >= header_start.size()
                && qstrnicmp(line.data(), header_start.data(), header_start.size()) == 0)
                return;
        }
        QByteArrayView fields[5];
        qsizetype start = 0;
        int count = 0;
        while (count < 5) {
            const qsizetype comma = line.indexOf(',', start);
            if (comma < 0) {
                if (count == 4) {
                    fields[count++] = line.sliced(start);
                    start = line.size() + 1;
                }
                break;
            }
            fields[count++] = line.sliced(start, comma - start);
            start = comma + 1;
        }
        if (count < 5)
            return;
        const QByteArrayView note = start <= line.size() ? line.sliced(start) : QByteArrayView();
        rows.append({field_text(fields[0]), field_text(fields[1]), sats.get(fields[2]), field_text(fields[3]),
                     classes.get(fields[4]), notes.get(note)});
    });
    return rows;
}

QString format_flare_log_line(const FlareLogRow &row)
{
    return row.logged + u',' + row.event_time + u',' + row.sat + u',' + row.flux + u',' + row.flare_class
           + u',' + row.note;
}

bool export_flare_log(const QString &path, const FlareLogRows &rows, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = QByteArray(FLARE_LOG_HEADER) + LINE_END;
    for (const FlareLogRow &row : rows)
        bytes += format_flare_log_line(row).toUtf8() + LINE_END;
    file.write(bytes);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vantrel
