// The feed's time tags and the UTC display text.

#include "core/text/timetag.h"

#include <QtTest/QTest>

#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace std::chrono;

namespace {

// Microseconds since the epoch, or -1 for "no time point", so rows stay plain numbers.
qint64 micros_or_none(std::optional<UtcTime> time)
{
    // The instant one microsecond before the epoch would also give -1, so rows that expect a time
    // must lie at or after 1970.
    return time ? qint64(time->time_since_epoch().count()) : -1;
}

// Builds the expected instant with chrono alone, without the parser under test. Every field is
// taken as UTC, and `us` counts microseconds: 7.25 s is passed as s = 7, us = 250000.
qint64 utc_micros(int y, unsigned mo, unsigned d, int h, int mi, int s, int us = 0)
{
    // year_month_day does not check the date on conversion, so callers must pass days that exist.
    const UtcTime time = sys_days(year_month_day{year(y), month(mo), day(d)}) + hours(h)
        + minutes(mi) + seconds(s) + microseconds(us);
    return qint64(time.time_since_epoch().count());
}

} // namespace

// Qt Test runs a slot once for each row that its partner ending in _data adds, and once in all
// when it has no such partner, as with parse_time_tag_from_qt_text(). The parsing rows go through
// both the byte and the Qt text overload; the formatting rows start from microsecond counts and
// compare whole strings.
class TestTimeTag final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_time_tag_data();
    void parse_time_tag();
    void parse_time_tag_from_qt_text();
    void format_time_point_data();
    void format_time_point();
    void format_text_data();
    void format_text();
    void clock_minutes_data();
    void clock_minutes();
    void time_pieces_data();
    void time_pieces();
};

void TestTimeTag::parse_time_tag_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<qint64>("expected"); // -1: no time point

    // One instant shared by the rows that only spell it differently, so they prove that the forms
    // are equivalent.
    const qint64 feed_minute = utc_micros(2026, 8, 12, 8, 55, 0);
    QTest::newRow("feed form with Z") << "2026-08-12T08:55:00Z"_ba << feed_minute;
    QTest::newRow("no zone is UTC") << "2026-08-12T08:55:00"_ba << feed_minute;
    QTest::newRow("hours and minutes only") << "2026-08-12T08:55"_ba << feed_minute;
    QTest::newRow("hours and minutes with Z") << "2026-08-12T08:55Z"_ba << feed_minute;
    QTest::newRow("fractional seconds")
        << "2026-08-12T08:55:07.25Z"_ba << utc_micros(2026, 8, 12, 8, 55, 7, 250000);
    // The seventh digit is cut: .1234567 gives 123456 microseconds, where rounding would give
    // 123457.
    QTest::newRow("fraction beyond microseconds")
        << "2026-08-12T08:55:07.1234567"_ba << utc_micros(2026, 8, 12, 8, 55, 7, 123456);
    QTest::newRow("space instead of T") << "2026-08-12 08:55:00"_ba << feed_minute;
    QTest::newRow("date only is midnight") << "2026-08-12"_ba << utc_micros(2026, 8, 12, 0, 0, 0);
    // The offset is subtracted to reach UTC: 10:55 at +02:00 is 08:55.
    QTest::newRow("numeric offset converted")
        << "2026-08-12T10:55:00+02:00"_ba << feed_minute;
    // Subtracting -09:00 adds nine hours, so 23:55 on the 11th becomes 08:55 on the 12th; the date
    // has to move along with the hour.
    QTest::newRow("offset across midnight")
        << "2026-08-11T23:55:00-09:00"_ba << feed_minute;
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z"_ba << utc_micros(2024, 2, 29, 0, 0, 0);

    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("letters") << "abcdefghij"_ba << qint64(-1);
    QTest::newRow("month 13") << "2026-13-12T08:55:00Z"_ba << qint64(-1);
    // February 30 has a day number that is fine for other months, so the day must be checked
    // against its own month and year; the leap day row above is the accepted counterpart.
    QTest::newRow("no such day") << "2026-02-30T08:55:00Z"_ba << qint64(-1);
    // This row and the next sit one past the last valid hour and second. They are refused, not
    // carried over into the next day or minute.
    QTest::newRow("hour 24") << "2026-08-12T24:00:00Z"_ba << qint64(-1);
    QTest::newRow("second 60") << "2026-08-12T08:55:60Z"_ba << qint64(-1);
    QTest::newRow("hours alone") << "2026-08-12T08"_ba << qint64(-1);
    QTest::newRow("single-digit month") << "2026-8-12T08:55:00Z"_ba << qint64(-1);
    QTest::newRow("trailing text") << "2026-08-12T08:55:00Zjunk"_ba << qint64(-1);
    QTest::newRow("Z twice") << "2026-08-12T08:55:00ZZ"_ba << qint64(-1);
    QTest::newRow("dot without fraction") << "2026-08-12T08:55:00.Z"_ba << qint64(-1);
    QTest::newRow("leading space") << " 2026-08-12T08:55:00Z"_ba << qint64(-1);
}

void TestTimeTag::parse_time_tag()
{
    QFETCH(QByteArray, tag);
    QFETCH(qint64, expected);
    // The view gets its length from the array, so the whole tag is parsed, including the empty
    // one. The namespace is needed because this slot hides the function of the same name.
    QCOMPARE(micros_or_none(vantrel::parse_time_tag(std::string_view(tag.constData(), std::size_t(tag.size())))),
             expected);
    // The Qt text form reads the same.
    QCOMPARE(micros_or_none(vantrel::parse_time_tag(QStringView(QString::fromLatin1(tag)))), expected);
}

void TestTimeTag::parse_time_tag_from_qt_text()
{
    // Text outside ASCII or longer than any tag is refused, not truncated.
    QVERIFY(!vantrel::parse_time_tag(QStringView(u"2026-08-12T08:55:00\u00a0"_s)));
    // The text is 20 characters plus 100 zeros. Cut short, it would be a well-formed tag with a
    // zero fraction, so only a refusal shows that the length is checked.
    QVERIFY(!vantrel::parse_time_tag(QStringView(u"2026-08-12T08:55:00."_s + QString(100, u'0'))));
}

void TestTimeTag::format_time_point_data()
{
    QTest::addColumn<qint64>("micros"); // -1: absent
    QTest::addColumn<QString>("expected");

    QTest::newRow("absent") << qint64(-1) << u"-"_s;
    QTest::newRow("feed minute") << utc_micros(2026, 8, 12, 8, 55, 0) << u"2026-08-12 08:55:00 UTC"_s;
    // Rounding 08:55:59.999999 would show 08:56:00, a minute that has not begun yet.
    QTest::newRow("fraction is cut, not rounded")
        << utc_micros(2026, 8, 12, 8, 55, 59, 999999) << u"2026-08-12 08:55:59 UTC"_s;
    QTest::newRow("last second of a year")
        << utc_micros(2012, 12, 31, 23, 59, 59) << u"2012-12-31 23:59:59 UTC"_s;
}

void TestTimeTag::format_time_point()
{
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    // Turns the -1 of the "absent" row back into an empty optional, the reverse of
    // micros_or_none().
    const std::optional<UtcTime> time =
        micros < 0 ? std::nullopt : std::optional<UtcTime>(UtcTime(microseconds(micros)));
    QCOMPARE(format_time_display(time), expected);
}

void TestTimeTag::format_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tag with Z") << u"2026-08-12T08:55:00Z"_s << u"2026-08-12 08:55:00 UTC"_s;
    QTest::newRow("tag without Z") << u"2026-08-12T08:55:00"_s << u"2026-08-12 08:55:00 UTC"_s;
    QTest::newRow("tag with offset") << u"2026-08-12T10:55:00+02:00"_s << u"2026-08-12 08:55:00 UTC"_s;
    // When the text cannot be read as a tag, the display falls back to the text itself, so the
    // user still sees what the feed sent.
    QTest::newRow("unreadable comes back unchanged") << u"yesterday noon"_s << u"yesterday noon"_s;
    QTest::newRow("bad date comes back unchanged") << u"2026-02-30T08:55:00Z"_s << u"2026-02-30T08:55:00Z"_s;
}

void TestTimeTag::format_text()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(format_time_display(text), expected);
}

void TestTimeTag::clock_minutes_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("midnight") << utc_micros(2026, 8, 12, 0, 0, 0) << u"00:00"_s;
    // 12:03:59.999999 stays 12:03; the minute changes only once 12:04:00 is reached.
    QTest::newRow("seconds are dropped, not rounded")
        << utc_micros(2026, 8, 12, 12, 3, 59, 999999) << u"12:03"_s;
    QTest::newRow("last minute of the day") << utc_micros(2026, 12, 31, 23, 59, 30) << u"23:59"_s;
}

void TestTimeTag::clock_minutes()
{
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    QCOMPARE(format_clock_minutes(UtcTime(microseconds(micros))), expected);
}

// Every piece zero-padded, from the same instant: the clock with seconds, the
// date as the graph shows it, the feed's own form and the file-name stamp.
void TestTimeTag::time_pieces_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("month_day");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("stamp");
    // Each field after the year has its own value, 1 to 5, so swapped fields such as month and day
    // show up, as does a missing leading zero.
    QTest::newRow("small fields padded") << utc_micros(2026, 1, 2, 3, 4, 5) << u"03:04:05"_s << u"01-02"_s
                                         << u"2026-01-02T03:04:05Z"_s << u"2026-01-02-0304"_s;
    // The latest microsecond of a year: rounding up would change every one of the four texts, the
    // year in the tag and the stamp included.
    QTest::newRow("fractions are dropped, not rounded")
        << utc_micros(2026, 12, 31, 23, 59, 59, 999999) << u"23:59:59"_s << u"12-31"_s
        << u"2026-12-31T23:59:59Z"_s << u"2026-12-31-2359"_s;
    QTest::newRow("midnight") << utc_micros(2026, 8, 12, 0, 0, 0) << u"00:00:00"_s << u"08-12"_s
                              << u"2026-08-12T00:00:00Z"_s << u"2026-08-12-0000"_s;
}

// The round trip at the end compares with the time floored to seconds because the tag has no
// fraction: 23:59:59.999999 is written as 23:59:59 and can only read back as that.
void TestTimeTag::time_pieces()
{
    QFETCH(qint64, micros);
    QFETCH(QString, clock);
    QFETCH(QString, month_day);
    QFETCH(QString, tag);
    QFETCH(QString, stamp);
    const UtcTime time{microseconds(micros)};
    QCOMPARE(format_clock_seconds(time), clock);
    QCOMPARE(format_month_day(time), month_day);
    QCOMPARE(format_time_tag(time), tag);
    QCOMPARE(format_file_stamp(time), stamp);
    // The tag reads back as the same second.
    QCOMPARE(vantrel::parse_time_tag(tag), std::optional(std::chrono::floor<std::chrono::seconds>(time)));
}

QTEST_GUILESS_MAIN(TestTimeTag)
#include "tst_timetag.moc"
