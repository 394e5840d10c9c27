/*
 * Reads time tags into UTC instants and writes instants back as text. Parsing moves a Cursor from
 * left to right over date, clock, fraction and zone, and gives up at the first piece that does not
 * fit. The QStringView overload narrows its text to char and passes it on. Writing goes through
 * UtcParts, which splits an instant once into day, calendar date and clock; the format functions
 * then pick the pieces they need.
 */
#include "core/text/timetag.h"

namespace vantrel {

namespace {

using namespace std::chrono;

// A small cursor over ASCII text; every read checks the bounds.
class Cursor
{
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool at_end() const { return m_pos == m_text.size(); }
    // The '\0' at the end matches no digit or punctuation mark the parsers ask for, so a read
    // there fails without a check of its own.
    char peek() const { return at_end() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` decimal digits.
    bool digits(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            // On failure the digits already taken stay consumed and `value` holds a partial
            // number. The cursor cannot go back, so a caller has to give up on false, as the ones
            // here do.
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            ++m_pos;
        }
        return true;
    }

private:
    // A view, not a copy: the text has to outlive the cursor.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool read_fraction(Cursor &in, microseconds &fraction)
{
    int scale = 100000;
    int micros = 0;
    int count = 0;
    while (in.peek() >= '0' && in.peek() <= '9') {
        // The first digit is worth 100000 microseconds. After six digits scale has dropped to 0,
        // and further ones are consumed but not counted: ".1234567" gives 123456, cut off and not
        // rounded.
        if (scale > 0) {
            micros += (in.peek() - '0') * scale;
            scale /= 10;
        }
        in.take(in.peek());
        ++count;
    }
    fraction = microseconds(micros);
    // A point or comma with no digit after it is refused.
    return count > 0;
}

// "Z", "+HH:MM", "+HHMM", "+HH" (or "-"); absent means UTC.
bool read_zone(Cursor &in, minutes &offset)
{
    offset = minutes(0);
    if (in.at_end() || in.take('Z') || in.take('z'))
        return true;
    const char sign = in.peek();
    if (sign != '+' && sign != '-')
        return false;
    in.take(sign);
    int hours = 0;
    int mins = 0;
    if (!in.digits(2, hours))
        return false;
    if (!in.at_end()) {
        // The colon is optional, so the result is ignored: "+05:30" and "+0530" both give 330
        // minutes, while "+05:" fails on the missing digits.
        in.take(':');
        if (!in.digits(2, mins))
            return false;
    }
    if (hours > 23 || mins > 59)
        return false;
    offset = minutes(hours * 60 + mins);
    if (sign == '-')
        offset = -offset;
    return true;
}

// The calendar and clock fields of an instant, UTC, written zero-padded: the
// one place the program's time texts are put together.
struct UtcParts
{
    // Flooring rounds towards the past, where a plain cast would round towards 1970, so an earlier
    // instant still gets its own day and a clock that is not negative. Fractions of a second are
    // dropped.
    explicit UtcParts(UtcTime time)
        : day(floor<days>(time))
        , date(day)
        , clock(floor<seconds>(time - day))
    {
    }

    static QString two(long long value) { return QString::number(value).rightJustified(2, u'0'); }

    QString year() const { return QString::number(int(date.year())).rightJustified(4, u'0'); }
    QString month_day() const { return two(unsigned(date.month())) + u'-' + two(unsigned(date.day())); }
    QString clock_minutes() const { return two(clock.hours().count()) + u':' + two(clock.minutes().count()); }
    QString clock_seconds() const { return clock_minutes() + u':' + two(clock.seconds().count()); }

    // "YYYY-MM-DD" + `separator` + "HH:MM:SS" in `out`, digit by digit: the
    // feed's thousands of time tags a poll make one allocation each, not one
    // a part. False for a year that is not four digits.
    bool write_date_clock(char separator, char (&out)[19]) const
    {
        const int y = int(date.year());
        if (y < 0 || y > 9999)
            return false;
        // Fills a field from its last digit to its first, which pads it with zeros: 7 in width 2
        // writes '7', then '0' before it. A value wider than its field would lose its leading
        // digits, hence the year check above.
        const auto put = [&out](int at, long long value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10)
                out[at + i] = char('0' + value % 10);
        };
        put(0, y, 4);
        out[4] = '-';
        put(5, unsigned(date.month()), 2);
        out[7] = '-';
        put(8, unsigned(date.day()), 2);
        out[10] = separator;
        put(11, clock.hours().count(), 2);
        out[13] = ':';
        put(14, clock.minutes().count(), 2);
        out[16] = ':';
        put(17, clock.seconds().count(), 2);
        return true;
    }

    // The date, `separator`, the clock to the second and `suffix`.
    QString date_clock(char separator, QLatin1StringView suffix) const
    {
        char text[19];
        // A year outside 0-9999 does not fit the fixed layout and takes the slower way through
        // separate strings.
        if (!write_date_clock(separator, text))
            return year() + u'-' + month_day() + QLatin1Char(separator) + clock_seconds() + suffix;
        // The buffer has no terminating zero, so its length must be given.
        QString made(QLatin1StringView(text, 19));
        made += suffix;
        return made;
    }

    // The order of these three matters: members are initialised as declared, and date and clock
    // are both computed from day.
    sys_days day;
    year_month_day date;
    hh_mm_ss<seconds> clock;
};

} // namespace

std::optional<UtcTime> parse_time_tag(std::string_view tag)
{
    Cursor in(tag);
    int y = 0, mo = 0, d = 0;
    if (!in.digits(4, y) || !in.take('-') || !in.digits(2, mo) || !in.take('-') || !in.digits(2, d))
        return std::nullopt;
    const year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    // Refuses a day the calendar does not have, such as 30 February, before the conversion to
    // sys_days.
    if (!date.ok())
        return std::nullopt;
    UtcTime result = time_point_cast<microseconds>(sys_days(date));
    if (in.at_end())
        return result;

    if (!in.take('T') && !in.take('t') && !in.take(' '))
        return std::nullopt;
    int h = 0, mi = 0, s = 0;
    if (!in.digits(2, h) || !in.take(':') || !in.digits(2, mi))
        return std::nullopt;
    microseconds fraction{0};
    if (in.take(':')) {
        if (!in.digits(2, s))
            return std::nullopt;
        if ((in.take('.') || in.take(',')) && !read_fraction(in, fraction))
            return std::nullopt;
    }
    // digits() lets two-digit values up to 99 through, so the ranges are tested here. A leap
    // second written as 60 is refused too.
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    minutes offset{0};
    // read_zone does not look past the zone; the at_end() test refuses whatever follows it.
    if (!read_zone(in, offset) || !in.at_end())
        return std::nullopt;
    result += hours(h) + minutes(mi) + seconds(s) + fraction;
    // The clock was read as local to the zone, so the offset is taken away: 08:55 at +02:00 is
    // 06:55 UTC.
    return result - offset;
}

std::optional<UtcTime> parse_time_tag(QStringView tag)
{
    // Time tags are short; anything outside Latin-1 cannot be one.
    char buffer[64];
    if (tag.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    for (qsizetype i = 0; i < tag.size(); ++i) {
        const char16_t c = tag[i].unicode();
        // Only ASCII passes, so the cast below keeps each character as it is.
        if (c > 0x7f)
            return std::nullopt;
        buffer[i] = char(c);
    }
    return parse_time_tag(std::string_view(buffer, std::size_t(tag.size())));
}

QString format_time_display(std::optional<UtcTime> time)
{
    if (!time)
        return QStringLiteral("-");
    return UtcParts(*time).date_clock(' ', QLatin1StringView(" UTC"));
}

QString format_time_display(const QString &text)
{
    // The inner call passes an optional, so it reaches the overload above and does not recurse.
    if (const auto time = parse_time_tag(QStringView(text)))
        return format_time_display(time);
    return text;
}

QString format_clock_minutes(UtcTime time)
{
    return UtcParts(time).clock_minutes();
}

QString format_clock_seconds(UtcTime time)
{
    return UtcParts(time).clock_seconds();
}

QString format_month_day(UtcTime time)
{
    return UtcParts(time).month_day();
}

QString format_time_tag(UtcTime time)
{
    return UtcParts(time).date_clock('T', QLatin1StringView("Z"));
}

QString format_file_stamp(UtcTime time)
{
    // Hour and minute are joined without a colon, which Windows file names cannot hold.
    const UtcParts parts(time);
    return parts.year() + u'-' + parts.month_day() + u'-' + parts.two(parts.clock.hours().count()) +
           parts.two(parts.clock.minutes().count());
}

} // namespace vantrel
