#include "log/flarelogtable.h"

#include <QChar>

#include <array>
#include <cstring>
#include <limits>

namespace vantrel {

namespace {

constexpr int NOTE_INDEX = int(FlareLogField::Note);

const char *find_byte(const char *from, const char *to, char byte)
{
    return static_cast<const char *>(std::memchr(from, byte, std::size_t(to - from)));
}

// Calls fn(begin, end) for each line of text[from, size) as a text file's
// lines: LF, CR LF and CR end a line. Neither byte occurs inside a multi-byte
// sequence, so the text need not be decoded first.
template<typename Fn>
void for_each_line(QByteArrayView text, qsizetype from, Fn &&fn)
{
    const char *const data = text.data();
    const char *const end = data + text.size();
    const char *start = data + from;
    // The next LF is searched for again only once passed, so a file with CR
    // line ends is not scanned to its end once per line.
    const char *lf = nullptr;
    while (start < end) {
        if (!lf || lf < start) {
            lf = find_byte(start, end, '\n');
            if (!lf)
                lf = end;
        }
        const char *stop = lf;
        if (const char *cr = find_byte(start, lf, '\r'))
            stop = cr;
        fn(start - data, stop - data);
        start = stop + 1;
        if (stop < end && *stop == '\r' && start < end && *start == '\n')
            ++start;
    }
}

qsizetype count_byte(QByteArrayView text, char byte)
{
    qsizetype count = 0;
    const char *const end = text.data() + text.size();
    for (const char *at = find_byte(text.data(), end, byte); at; at = find_byte(at + 1, end, byte))
        ++count;
    return count;
}

bool is_header(QByteArrayView line)
{
    constexpr QByteArrayView header_start("logged_at");
    return line.size() >= header_start.size()
           && qstrnicmp(line.data(), header_start.data(), header_start.size()) == 0;
}

bool has_five_fields(QByteArrayView line)
{
    const char *at = line.data();
    const char *const end = at + line.size();
    for (int commas = 0; commas < 4; ++commas) {
        at = find_byte(at, end, ',');
        if (!at)
            return false;
        ++at;
    }
    return true;
}

// The six untrimmed fields of a line with at least four commas; the note is
// everything after the fifth comma, commas included.
std::array<QByteArrayView, FLARE_LOG_FIELD_COUNT> split_line(QByteArrayView line)
{
    std::array<QByteArrayView, FLARE_LOG_FIELD_COUNT> fields;
    const char *at = line.data();
    const char *const end = at + line.size();
    for (int i = 0; i < NOTE_INDEX; ++i) {
        const char *comma = find_byte(at, end, ',');
        if (!comma) {
            fields[std::size_t(i)] = QByteArrayView(at, end);
            return fields; // five fields: the note is empty
        }
        fields[std::size_t(i)] = QByteArrayView(at, comma);
        at = comma + 1;
    }
    fields[NOTE_INDEX] = QByteArrayView(at, end);
    return fields;
}

QByteArrayView raw_field(QByteArrayView line, int index)
{
    const char *at = line.data();
    const char *const end = at + line.size();
    for (int i = 0; i < index; ++i) {
        const char *comma = find_byte(at, end, ',');
        if (!comma)
            return {}; // only the note can be missing
        at = comma + 1;
    }
    if (index == NOTE_INDEX)
        return QByteArrayView(at, end);
    const char *comma = find_byte(at, end, ',');
    return QByteArrayView(at, comma ? comma : end);
}

bool is_continuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the sequence at [at, end), or U+FFFD where it is cut
// short; `length` receives its length in bytes.
char32_t decode_at(const uchar *at, const uchar *end, int *length)
{
    const uchar lead = at[0];
    const int size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    *length = 1;
    if (end - at < size)
        return 0xFFFD;
    char32_t code = lead & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if (!is_continuation(at[i]))
            return 0xFFFD;
        code = (code << 6) | (at[i] & 0x3F);
    }
    *length = size;
    return code;
}

bool is_ascii_space(uchar byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Trims what QString::trimmed() trims (QChar::isSpace), on the UTF-8 bytes.
QByteArrayView trimmed(QByteArrayView field)
{
    const auto *begin = reinterpret_cast<const uchar *>(field.data());
    const auto *end = begin + field.size();
    while (begin < end) {
        if (*begin < 0x80) {
            if (!is_ascii_space(*begin))
                break;
            ++begin;
            continue;
        }
        int length = 0;
        if (!QChar::isSpace(decode_at(begin, end, &length)))
            break;
        begin += length;
    }
    while (end > begin) {
        if (end[-1] < 0x80) {
            if (!is_ascii_space(end[-1]))
                break;
            --end;
            continue;
        }
        const uchar *lead = end - 1;
        while (lead > begin && end - lead < 4 && is_continuation(*lead))
            --lead;
        int length = 0;
        if (!QChar::isSpace(decode_at(lead, end, &length)) || lead + length != end)
            break;
        end = lead;
    }
    return QByteArrayView(reinterpret_cast<const char *>(begin), end - begin);
}

constexpr QByteArrayView BYTE_ORDER_MARK("\xEF\xBB\xBF");

// A field's text as the log has always read it: a byte-order mark at its very
// start dropped (as QString::fromUtf8 drops it), then trimmed.
QByteArrayView field_bytes(QByteArrayView raw)
{
    return trimmed(raw.startsWith(BYTE_ORDER_MARK) ? raw.sliced(BYTE_ORDER_MARK.size()) : raw);
}

QString decoded(QByteArrayView field)
{
    QString text = QString::fromUtf8(field);
    // Past the field's start a byte-order mark is text, but fromUtf8 would
    // drop it when it comes first here.
    if (field.startsWith(BYTE_ORDER_MARK))
        text.prepend(QChar(0xFEFF));
    return text;
}

} // namespace

FlareLogTable FlareLogTable::parse(QByteArray utf8, qsizetype from)
{
    FlareLogTable table;
    // Rows hold 32-bit offsets; a log of 4 GiB would be some 150 years of rows.
    if (utf8.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return table;
    const QByteArrayView text(utf8);
    // One row per line at most: no regrowth over a year of rows.
    table.m_lines.reserve(count_byte(text.sliced(from), '\n') + 1);
    bool first = true;
    for_each_line(text, from, [&](qsizetype begin, qsizetype end) {
        const QByteArrayView line = text.sliced(begin, end - begin);
        if (first) {
            first = false;
            if (is_header(line))
                return;
        }
        if (has_five_fields(line))
            table.m_lines.append({quint32(begin), quint32(end)});
    });
    table.m_text_size = utf8.size();
    if (!table.m_lines.isEmpty())
        table.m_text = std::move(utf8);
    else
        table.m_lines = {}; // let go of the reserved space
    return table;
}

qsizetype FlareLogTable::append(QByteArrayView more)
{
    if (m_text_size + more.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return 0;
    // A table without rows kept no text: keep the offsets right with blanks
    // where the earlier lines were (none of them was a row).
    if (m_text.size() < m_text_size)
        m_text.append(m_text_size - m_text.size(), ' ');
    const qsizetype from = m_text.size();
    m_text.append(more);
    m_text_size = m_text.size();
    const qsizetype before = m_lines.size();
    const QByteArrayView text(m_text);
    for_each_line(text, from, [&](qsizetype begin, qsizetype end) {
        if (has_five_fields(text.sliced(begin, end - begin)))
            m_lines.append({quint32(begin), quint32(end)});
    });
    return m_lines.size() - before;
}

void FlareLogTable::reserve_text(qsizetype bytes)
{
    if (bytes > m_text.size() && bytes <= qsizetype(std::numeric_limits<quint32>::max()))
        m_text.reserve(bytes);
}

QByteArrayView FlareLogTable::line(qsizetype row) const
{
    const Line &line = m_lines.at(row);
    return QByteArrayView(m_text).sliced(line.begin, line.end - line.begin);
}

QByteArrayView FlareLogTable::field(qsizetype row, FlareLogField field) const
{
    return field_bytes(raw_field(line(row), int(field)));
}

QString FlareLogTable::text(qsizetype row, FlareLogField field) const
{
    return decoded(this->field(row, field));
}

FlareLogRow FlareLogTable::row(qsizetype row) const
{
    const auto fields = split_line(line(row));
    const auto text = [&](int i) { return decoded(field_bytes(fields[std::size_t(i)])); };
    return {text(0), text(1), text(2), text(3), text(4), text(5)};
}

FlareLogRows FlareLogTable::to_list() const
{
    FlareLogRows rows;
    rows.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        rows.append(row(i));
    return rows;
}

void FlareLogTable::append_line(qsizetype row, QByteArray &out) const
{
    const auto fields = split_line(line(row));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out.append(field_bytes(fields[i]));
    }
}

} // namespace vantrel
