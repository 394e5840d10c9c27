#include "log/flarelog.h"

#include "core/flare/flareclass.h"
#include "platform/platform.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

// How much of the log's end a read point keeps: enough to tell an edited log
// from a grown one. Past READ_APPENDED_MOST new bytes a whole read is as quick.
constexpr qsizetype READ_POINT_TAIL = 256;
constexpr qint64 READ_APPENDED_MOST = 4 * 1024 * 1024;

constexpr QByteArrayView BYTE_ORDER_MARK("\xEF\xBB\xBF");

QByteArray header_line()
{
    return QByteArray(FLARE_LOG_HEADER) + platform::LINE_TERMINATOR;
}

// What must go before the next row so that it starts a line of its own under
// the header: the header for a missing or empty log (a byte-order mark alone
// counts as empty), a line end after a last line that has none (a write torn
// by a power loss, an editor's save). Nothing when the file cannot be looked at.
QByteArray lead_in(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return header_line();
    QFile file(path);
    // Only a plain file is read: opening a pipe for reading would wait for a writer.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size == 0 || (size == BYTE_ORDER_MARK.size() && file.read(size) == BYTE_ORDER_MARK))
        return header_line();
    char last = 0;
    if (!file.seek(size - 1) || !file.getChar(&last) || last == '\n' || last == '\r')
        return {};
    return platform::LINE_TERMINATOR;
}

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
                         + format_flux(entry.flux) + u',' + feed_field(entry.flare_class.text()) + u','
                         + note_field(note);
    return line.toUtf8() + platform::LINE_TERMINATOR;
}

// Calls fn(begin, end) for each run of non-ASCII bytes of `text`, ASCII
// stretches skipped a word at a time: a log is almost all ASCII, and a
// byte-by-byte check alone costs a quarter of a year of log's read. No byte of
// a multi-byte sequence is ASCII, so the text is valid UTF-8 when each run is.
template<typename Fn>
void for_each_non_ascii_run(QByteArrayView text, Fn &&fn)
{
    constexpr quint64 high_bits = 0x8080808080808080ULL;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        quint64 word = 0;
        if (end - at >= qsizetype(sizeof word)) {
            std::memcpy(&word, at, sizeof word);
            if ((word & high_bits) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (uchar(*at) < 0x80) {
            ++at;
            continue;
        }
        const char *run_end = at;
        while (run_end < end && uchar(*run_end) >= 0x80)
            ++run_end;
        fn(at, run_end);
        at = run_end;
    }
}

// `text` with each run that is not valid UTF-8 decoded with U+FFFD for its bad
// bytes, so a line an editor saved in Latin-1 costs that line its odd
// characters, not the whole history. Valid text comes back as it is.
QByteArray with_bad_utf8_replaced(QByteArray text)
{
    QByteArray fixed;
    const char *copied = text.constData();
    for_each_non_ascii_run(text, [&](const char *begin, const char *end) {
        if (QUtf8StringView(begin, end).isValidUtf8())
            return;
        if (fixed.isEmpty())
            fixed.reserve(text.size() + 16);
        fixed.append(copied, begin - copied);
        // Stateless: a sequence cut short at the run's end is replaced, not
        // kept for more input. A byte-order mark in the run is text to keep.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        fixed.append(QString(decoder.decode(QByteArrayView(begin, end))).toUtf8());
        copied = end;
    });
    if (copied == text.constData())
        return text;
    fixed.append(copied, text.constData() + text.size() - copied);
    return fixed;
}

// The whole file, or nothing when it cannot be read. Read through one small
// buffer and copied from there: on virtual machines, pages that a large
// read() fills directly were measured slow to touch afterwards (a 24 MB log:
// 130 ms to read and scan once directly, 80 ms through 256 KB chunks).
std::optional<QByteArray> read_whole_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(file.size());
    constexpr qint64 chunk_size = 256 * 1024;
    const auto chunk = std::make_unique<char[]>(std::size_t(chunk_size));
    for (;;) {
        const qint64 got = file.read(chunk.get(), chunk_size);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(chunk.get(), qsizetype(got));
    }
}

bool fail_with(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString flare_log_is_the_target()
{
    return QStringLiteral("The flare log itself cannot be the export file.");
}

// Whether `path` leads to the existing file `flare_log`, through symbolic
// links or a roundabout path. The safe replacement follows links, so it would
// replace the log itself.
bool leads_to(const QString &path, const QString &flare_log)
{
    const QString target = QFileInfo(path).canonicalFilePath(); // empty when it does not exist
    return !target.isEmpty() && target == QFileInfo(flare_log).canonicalFilePath();
}

#ifdef Q_OS_UNIX
// Whether the open descriptor `fd` and the name `path` lead to the same file.
bool is_same_file(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return fstat(fd, &opened) == 0 && stat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Writes `bytes` over the existing file at `path` in place, for a folder where
// no file can be created beside it. Opened without truncating, so that a name
// leading to the flare log (a hard link, say) is caught before a byte of the
// log changes; non-blocking, so that a named pipe without a reader fails at
// once instead of hanging.
bool overwrite_in_place(const QString &path, const QByteArray &bytes, const QString &flare_log,
                        QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail_with(error, qt_error_string(errno));
    if (is_same_file(fd, flare_log)) {
        ::close(fd);
        return fail_with(error, flare_log_is_the_target());
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail_with(error, file.errorString());
    }
    if (!file.resize(0) || file.write(bytes) != bytes.size())
        return fail_with(error, file.errorString());
    return true;
}
#endif

bool write_export(const QString &path, const QByteArray &bytes, const QString &flare_log, QString *error)
{
    if (leads_to(path, flare_log))
        return fail_with(error, flare_log_is_the_target());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
#ifdef Q_OS_UNIX
        // The safe replacement needs a new file beside the old one. Where the
        // folder allows none, or the old file cannot be replaced, the existing
        // file is written in place; that also reports the system's own reason
        // when it cannot be written (a folder, a read-only file).
        if (QFileInfo::exists(path))
            return overwrite_in_place(path, bytes, flare_log, error);
#endif
        return fail_with(error, file.errorString());
    }
    file.write(bytes);
    if (!file.commit())
        return fail_with(error, file.errorString());
    return true;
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
    // One write: the lead-in and the row go down together or not at all.
    QByteArray bytes = lead_in(m_path);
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
        // A file this row created is not left behind.
        if (!existed && size_before == 0)
            QFile::remove(m_path);
        return;
    }
    file.close();
}

FlareLogTable FlareLog::read_rows(FlareLogReadPoint *point) const
{
    // Validated whole and kept as it is: the rows point into these bytes and
    // decode a field only when it is asked for.
    std::optional<QByteArray> bytes = read_whole_file(m_path);
    // The point is where the file's bytes ended, whatever their decoding adds.
    if (point)
        *point = bytes ? FlareLogReadPoint{bytes->size(), bytes->right(READ_POINT_TAIL)} : FlareLogReadPoint{};
    if (!bytes)
        return {};
    QByteArray text = with_bad_utf8_replaced(std::move(*bytes));
    // A byte-order mark is not part of the first line.
    const qsizetype from = text.startsWith(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    return FlareLogTable::parse(std::move(text), from);
}

FlareLog::Growth FlareLog::read_appended(FlareLogTable &table, FlareLogReadPoint &point) const
{
    QFile file(m_path);
    if (point.size < 0 || table.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Growth::Changed;
    const qint64 size = file.size();
    if (size == point.size)
        return Growth::None;
    const QByteArray &tail = point.tail;
    const bool ends_a_line = tail.endsWith('\n') || tail.endsWith('\r');
    if (size < point.size || size - point.size > READ_APPENDED_MOST || !ends_a_line
        || !file.seek(point.size - tail.size()))
        return Growth::Changed;
    const QByteArray bytes = file.read(tail.size() + (size - point.size));
    if (bytes.size() <= tail.size() || !bytes.startsWith(tail))
        return Growth::Changed;
    // Only whole lines: a line still being written is read the next time.
    QByteArrayView added = QByteArrayView(bytes).sliced(tail.size());
    const qsizetype last_break = std::max(added.lastIndexOf('\n'), added.lastIndexOf('\r'));
    if (last_break < 0)
        return Growth::None;
    added = added.first(last_break + 1);
    // Decoded as a whole read decodes them: bad bytes read as U+FFFD.
    table.append(with_bad_utf8_replaced(added.toByteArray()));
    point.size += added.size();
    point.tail = bytes.first(tail.size() + added.size()).right(READ_POINT_TAIL);
    return Growth::Appended;
}

void FlareLog::ensure_exists() const
{
    QFile file(m_path);
    // NewOnly: a log that appeared meanwhile is never written to here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return;
    const QByteArray header = header_line();
    if (file.write(header) != header.size()) {
        // Left empty, the first row still brings the header.
        file.resize(0);
    }
}

FlareLogTable parse_flare_log_text(QStringView text)
{
    return FlareLogTable::parse(text.toUtf8());
}

QString format_flare_log_line(const FlareLogRow &row)
{
    return row.logged + u',' + row.event_time + u',' + row.sat + u',' + row.flux + u',' + row.flare_class
           + u',' + row.note;
}

bool FlareLog::export_rows(const QString &path, const FlareLogRows &rows, QString *error) const
{
    QByteArray bytes = QByteArray(FLARE_LOG_HEADER) + platform::LINE_TERMINATOR;
    for (const FlareLogRow &row : rows)
        bytes += format_flare_log_line(row).toUtf8() + platform::LINE_TERMINATOR;
    return write_export(path, bytes, m_path, error);
}

bool FlareLog::export_rows(const QString &path, const FlareLogTable &table,
                           const std::vector<qsizetype> &rows, QString *error) const
{
    QByteArray bytes = QByteArray(FLARE_LOG_HEADER) + platform::LINE_TERMINATOR;
    for (const qsizetype row : rows) {
        table.append_line(row, bytes);
        bytes += platform::LINE_TERMINATOR;
    }
    return write_export(path, bytes, m_path, error);
}

} // namespace vantrel
