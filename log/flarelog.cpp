#include "log/flarelog.h"

#include "core/flare/flareclass.h"
#include "core/tuning.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// How much of the log's end a read point keeps: enough to tell an edited log
// from a grown one. Past READ_APPENDED_MOST new bytes a whole read is as quick.
constexpr qsizetype READ_POINT_TAIL = 256;
constexpr qint64 READ_APPENDED_MOST = 4 * 1024 * 1024;
// How much a whole read takes in at a time.
constexpr qint64 READ_CHUNK = 256 * 1024;

constexpr QByteArrayView BYTE_ORDER_MARK("\xEF\xBB\xBF");

QByteArray header_line()
{
    return QByteArray(FLARE_LOG_HEADER) + platform::LINE_TERMINATOR;
}

// What must go before the next row so that it starts a line of its own under
// the header: the header for an empty log (a byte-order mark alone counts as
// empty), a line end after a last line that has none (a write torn by a power
// loss, an editor's save). `file` is the log, open for reading and appending.
QByteArray lead_in(QFile &file)
{
    const qint64 size = file.size();
    if (size == 0 || (size == BYTE_ORDER_MARK.size() && file.seek(0) && file.read(size) == BYTE_ORDER_MARK))
        return header_line();
    char last = 0;
    if (!file.seek(size - 1) || !file.getChar(&last) || last == '\n' || last == '\r')
        return {};
    return platform::LINE_TERMINATOR;
}

// The log at `path` opened as a regular file of this user's, for `access`;
// `refusal` says why not. A missing file read is an open file of no bytes.
struct OpenedLog
{
    std::unique_ptr<QFile> file; // null when refused or missing
    QString refusal;
};

OpenedLog open_log(const QString &path, platform::OwnFileAccess access)
{
    const platform::OwnFile own = platform::open_own_file(QFile::encodeName(path).toStdString(), access);
    if (!own.refusal.empty())
        return {nullptr, QString::fromStdString(own.refusal)};
    if (own.missing)
        return {};
    auto file = std::make_unique<QFile>();
    const QIODevice::OpenMode mode =
        access == platform::OwnFileAccess::read ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (!file->open(own.descriptor, mode, QFileDevice::AutoCloseHandle)) {
        platform::close_file(own.descriptor);
        return {nullptr, file->errorString()};
    }
    return {std::move(file), {}};
}

// A row's five data fields: the line after its local time, without its end.
QByteArray row_data(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const qsizetype comma = line.indexOf(',');
    return comma < 0 ? QByteArray() : line.sliced(comma + 1).toByteArray();
}

// The log's last bytes: the longest row this program writes, or the whole
// file when it is shorter.
constexpr qint64 LONGEST_ROW = 4096;

QByteArray file_end(QFile &file)
{
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - LONGEST_ROW);
    if (size == 0 || !file.seek(from))
        return {};
    return file.read(size - from);
}

// The data fields of the last line of `end`, the log's last bytes (`whole`:
// the whole file); empty when there is none or it is longer than any row this
// program writes.
QByteArray last_row_data(QByteArray end, bool whole)
{
    while (end.endsWith('\n') || end.endsWith('\r'))
        end.chop(1);
    const qsizetype start = std::max(end.lastIndexOf('\n'), end.lastIndexOf('\r'));
    if (start < 0 && !whole)
        return {};
    return row_data(QByteArrayView(end).sliced(start + 1));
}

bool ends_a_line(QByteArrayView bytes)
{
    return bytes.endsWith('\n') || bytes.endsWith('\r');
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

void FlareLog::log_flare_event(const FluxReading &entry, const QString &note)
{
    m_waiting.push_back(row_line(m_clock(), entry, note));
    if (qsizetype(m_waiting.size()) > FLARE_LOG_MAX_WAITING_ROWS) {
        m_waiting.pop_front();
        if (m_dropped++ == 0)
            say(u"the oldest rows waiting are given up, one for each new row"_s);
    }
    write_waiting();
}

void FlareLog::retry_waiting()
{
    write_waiting();
}

RowBacklog FlareLog::backlog() const
{
    return {m_failure, qsizetype(m_waiting.size()), m_dropped};
}

void FlareLog::give_up_waiting()
{
    write_waiting();
    if (!m_waiting.empty())
        say(u"%1 rows waiting are lost with the end of the run"_s.arg(m_waiting.size()));
    m_waiting.clear();
}

void FlareLog::write_waiting()
{
    if (m_waiting.empty())
        return;
    LogAppend appended;
    const QString failure = append_lines(m_waiting, appended);
    if (failure.isEmpty()) {
        note_appended(std::move(appended));
        m_waiting.clear();
        m_failure.clear();
        m_dropped = 0;
        return;
    }
    if (failure != m_failure)
        say(failure);
    m_failure = failure;
}

void FlareLog::note_appended(LogAppend appended)
{
    // Appends one after another make one; past a reader's follow they are
    // as quickly read from the file.
    if (m_appended && m_appended->offset + m_appended->bytes.size() == appended.offset
        && m_appended->bytes.size() + appended.bytes.size() <= READ_APPENDED_MOST) {
        m_appended->bytes += appended.bytes;
        return;
    }
    m_appended = std::move(appended);
}

std::optional<LogAppend> FlareLog::take_appended()
{
    return std::exchange(m_appended, std::nullopt);
}

QString FlareLog::append_lines(const std::deque<QByteArray> &rows, LogAppend &appended) const
{
    const bool existed = QFileInfo::exists(m_path);
    const OpenedLog opened = open_log(m_path, platform::OwnFileAccess::append);
    if (!opened.file)
        return opened.refusal;
    QFile &file = *opened.file;
    // One write: the lead-in and the rows go down together or not at all. A
    // row that repeats the one before it in all but its local time (a restart
    // on a feed that has not moved, a retry after a write that went down
    // after all) is the same event again, and not written twice.
    const qint64 size_before = file.size();
    QByteArray bytes = lead_in(file);
    QByteArray end = file_end(file);
    QByteArray previous = last_row_data(end, size_before <= LONGEST_ROW);
    for (const QByteArray &row : rows) {
        const QByteArray data = row_data(row);
        if (data != previous)
            bytes += row;
        previous = data;
    }
    if (file.write(bytes) == bytes.size()) {
        appended = {size_before, std::move(end), std::move(bytes)};
        return {};
    }
    // A short write (disk full) would leave half a line: take it back.
    const QString failure = file.errorString();
    file.resize(size_before);
    file.close();
    // A file these rows created is not left behind.
    if (!existed && size_before == 0)
        QFile::remove(m_path);
    return failure;
}

void FlareLog::say(const QString &what) const
{
    const QString line = u"Vantrel: the flare log %1 is not written: %2."_s.arg(QDir::toNativeSeparators(m_path), what);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

FlareLogTable FlareLog::read_rows(FlareLogReadPoint *point, const ReadStop &stop) const
{
    if (point)
        *point = {};
    const OpenedLog opened = open_log(m_path, platform::OwnFileAccess::read);
    if (!opened.file)
        return {};
    QFile &file = *opened.file;
    // Read through one small buffer and copied from there: on virtual
    // machines, pages that a large read() fills directly were measured slow to
    // touch afterwards (a 24 MB log: 130 ms to read and scan once directly,
    // 80 ms through 256 KB chunks). Each chunk's whole lines are decoded and
    // added to the table at once, so a read asked to stop ends within a chunk.
    const auto chunk = std::make_unique<char[]>(std::size_t(READ_CHUNK));
    FlareLogTable table;
    QByteArray pending; // the bytes read since the last whole line
    QByteArray tail;    // the file's last bytes read
    qint64 size = 0;
    bool first = true;
    for (bool at_end = false; !at_end;) {
        if (stop && stop())
            return {};
        const qint64 got = file.read(chunk.get(), READ_CHUNK);
        if (got < 0)
            return {};
        at_end = got == 0;
        size += got;
        pending.append(chunk.get(), qsizetype(got));
        tail.append(chunk.get(), qsizetype(got));
        if (tail.size() > 4 * READ_POINT_TAIL)
            tail = tail.right(READ_POINT_TAIL);
        // A line break is one byte of its own in UTF-8: the lines before it
        // decode apart from what follows.
        const qsizetype whole = at_end ? pending.size()
                                       : std::max(pending.lastIndexOf('\n'), pending.lastIndexOf('\r')) + 1;
        if (whole == 0)
            continue;
        // Bytes that are not UTF-8 read as U+FFFD, only in their own line.
        QByteArray lines = with_bad_utf8_replaced(pending.first(whole));
        pending.remove(0, whole);
        if (first) {
            first = false;
            // A byte-order mark is not part of the first line.
            const qsizetype from = lines.startsWith(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
            table = FlareLogTable::parse(std::move(lines), from);
            table.reserve_text(file.size());
        } else {
            table.append(lines);
        }
    }
    // The point is where the file's bytes ended, whatever their decoding adds.
    if (point)
        *point = FlareLogReadPoint{size, tail.right(READ_POINT_TAIL)};
    if (table.isEmpty())
        return {}; // nor the text kept
    return table;
}

FlareLog::Growth FlareLog::read_appended(FlareLogTable &table, FlareLogReadPoint &point) const
{
    const OpenedLog opened = open_log(m_path, platform::OwnFileAccess::read);
    if (point.size < 0 || table.isEmpty() || !opened.file)
        return Growth::Changed;
    QFile &file = *opened.file;
    const qint64 size = file.size();
    if (size == point.size)
        return Growth::None;
    const QByteArray &tail = point.tail;
    if (size < point.size || size - point.size > READ_APPENDED_MOST || !ends_a_line(tail)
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

bool take_appended_rows(FlareLogTable &table, FlareLogReadPoint &point, const LogAppend &append)
{
    // Where the table ends a line, a header or a line end is never part of an append.
    if (point.size < 0 || table.isEmpty() || append.offset != point.size || !ends_a_line(point.tail)
        || !append.before.endsWith(point.tail) || !ends_a_line(append.bytes))
        return false;
    // Decoded as a read decodes them, whatever wrote them.
    table.append(with_bad_utf8_replaced(append.bytes));
    point.size += append.bytes.size();
    point.tail = (point.tail + append.bytes).right(READ_POINT_TAIL);
    return true;
}

void FlareLog::ensure_exists() const
{
    if (!platform::own_folder_refusal(QFile::encodeName(QFileInfo(m_path).path()).toStdString()).empty())
        return;
    QFile file(m_path);
    // NewOnly: a log that appeared meanwhile, or a link, is never written to here.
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
