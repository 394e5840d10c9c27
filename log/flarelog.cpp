#include "log/flarelog.h"

#include "core/flareclass.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace vantrel {

namespace {

QByteArray row_line(const QDateTime &now, const FluxReading &entry, const QString &note)
{
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u',' + entry.time + u','
                         + QStringLiteral("GOES-") + entry.sat.to_text() + u',' + format_flux(entry.flux)
                         + u',' + entry.flare_class + u',' + note;
    return line.toUtf8() + LINE_END;
}

// Splits at LF, CR LF or CR, as a text file's lines.
template<typename Fn>
void for_each_line(QStringView text, Fn &&fn)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        fn(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        fn(text.sliced(start));
}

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
    }
    file.close();
}

FlareLogRows FlareLog::read_rows() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return parse_flare_log_text(text);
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
    FlareLogRows rows;
    bool first = true;
    for_each_line(text, [&](QStringView line) {
        if (first) {
            first = false;
            if (line.startsWith(u"logged_at", Qt::CaseInsensitive))
                return;
        }
        QStringView fields[5];
        qsizetype start = 0;
        int count = 0;
        while (count < 5) {
            const qsizetype comma = line.indexOf(u',', start);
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
        const QStringView note = start <= line.size() ? line.sliced(start) : QStringView();
        rows.append({fields[0].trimmed().toString(), fields[1].trimmed().toString(),
                     fields[2].trimmed().toString(), fields[3].trimmed().toString(),
                     fields[4].trimmed().toString(), note.trimmed().toString()});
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
