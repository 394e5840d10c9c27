// Which flare-log rows belong to which flare of SWPC's list: rows on the
// edges of a flare, a flare across midnight, flares back to back, a flare in
// progress, the climb and tail of a listed flare, and the flares SWPC did not
// list.

#include "core/flarelist/flarelistmatch.h"
#include "core/flarelist/flarelisttext.h"

#include <QHash>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Turns a literal tag into a time and stops the run on one that does not parse, so that a typing
// slip in a test cannot pass for a matching result. The tag must not be null.
UtcTime at(const char *tag)
{
    const auto time = parse_time_tag(std::string_view(tag));
    if (!time)
        qFatal("bad time tag in the test: %s", tag);
    return *time;
}

// The peak and the end may be null and are then left unset, which is how the tests describe a
// flare in progress. The begin is required, since at() takes no null.
OfficialFlare flare(const char *begin, const char *peak, const char *end, const char *peak_class = "M1.0")
{
    OfficialFlare f;
    f.begin = at(begin);
    if (peak)
        f.peak = at(peak);
    if (end)
        f.end = at(end);
    f.peak_class = QString::fromLatin1(peak_class);
    return f;
}

// A row of the log: its time, class letter rank, flux and whether it is a peak row.
LoggedEvent logged(qsizetype row, const char *time, int rank = 2, double flux = 2e-06, bool peak = false)
{
    // The fields are filled by position: time, row, rank, flux, note. The row is a number the
    // caller picks, not the event's place in the vector, and the matcher reports rows by that
    // number.
    return {at(time), row, rank, flux, peak ? LoggedNote::Peak : LoggedNote::Other};
}

// Rows of the log written "HH:MM CLASS NOTE" on 2026-12-10, e.g.
// "06:41 M2.4 peak"; the flux is the class's.
std::vector<LoggedEvent> log_of(const QStringList &lines)
{
    // Each letter gives the rank and the flux of its class at 1.0. "M2.4" becomes rank 3 and 2.4 *
    // 1e-05 = 2.4e-05.
    static const QHash<QChar, std::pair<int, double>> bands = {
        {u'A', {0, 1e-08}}, {u'B', {1, 1e-07}}, {u'C', {2, 1e-06}}, {u'M', {3, 1e-05}}, {u'X', {4, 1e-04}}};
    // The notes a line may carry; a word not listed here stops the run below. A class change
    // counts as Other, the same as a row made by logged() without a peak.
    static const QHash<QString, LoggedNote> notes = {{u"class_change"_s, LoggedNote::Other},
                                                     {u"rise_onset"_s, LoggedNote::RiseOnset},
                                                     {u"peak"_s, LoggedNote::Peak},
                                                     {u"decay"_s, LoggedNote::Decay}};
    std::vector<LoggedEvent> events;
    for (const QString &line : lines) {
        const QStringList parts = line.split(u' ');
        // The number of parts is checked first, because the other two conditions read parts[1] and
        // parts[2].
        if (parts.size() != 3 || !bands.contains(parts[1].front()) || !notes.contains(parts[2]))
            qFatal("bad log line in the test: %s", qPrintable(line));
        const auto [rank, band] = bands.value(parts[1].front());
        const QByteArray tag = "2026-12-10T" + parts[0].toLatin1() + ":00Z";
        // The row number is the size before the append, so each event's row equals its index.
        // times_of relies on that.
        events.push_back({at(tag.constData()), qsizetype(events.size()), rank,
                          parts[1].mid(1).toDouble() * band, notes.value(parts[2])});
    }
    return events;
}

// The times of the rows, "HH:MM".
QStringList times_of(const std::vector<LoggedEvent> &events, const std::vector<qsizetype> &rows)
{
    // Uses the row numbers as indexes into events, which holds for what log_of returns in its own
    // order but not for events that were reordered or numbered by hand.
    QStringList times;
    for (const qsizetype row : rows)
        times << format_time_display(events[std::size_t(row)].time).mid(11, 5); // "2026-12-10 06:41:00 UTC"
    return times;
}

// The stretch of time the list speaks for, from its first instant to the moment it was fetched. A
// row outside it cannot be called unlisted, so the tests keep their rows inside unless this limit
// is what they check.
ListCoverage whole_week()
{
    return {at("2026-12-09T00:00:00Z"), at("2026-12-16T00:00:00Z")};
}

using Counts = QList<qsizetype>;
using Rows = QList<qsizetype>;

// The number of log rows given to each official flare, in the order of the flares. In a
// FlareLogMatch, rows is a count, while summary_row is a row number.
Counts counts_of(const FlareListMatch &match)
{
    Counts counts;
    for (const FlareLogMatch &m : match.flares)
        counts << m.rows;
    return counts;
}

} // namespace

// The tests build official flares and log rows by hand and pass both to match_flare_list. Its
// answer has one entry per official flare, with a count and a summary row, and the list of rows
// that belong to no official flare although SWPC would be expected to have one.
class TestFlareListMatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_on_the_edges_data();
    void rows_on_the_edges();
    void flare_across_midnight();
    void back_to_back_flares_share_no_row();
    void overlapping_flares_give_a_row_to_the_later_one();
    void in_progress_flare_takes_every_later_row();
    void logged_flares_data();
    void logged_flares();
    void unlisted_rows_data();
    void unlisted_rows();
    void summary_prefers_the_highest_peak_row();
    void rows_in_any_order();
    void texts_data();
    void texts();
};

void TestFlareListMatch::rows_on_the_edges_data()
{
    // A lone C-class row is a logged flare of its own that peaks there: it is
    // the official flare's within FLARE_LIST_PEAK_MARGIN of its begin-end.
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("inside");
    // The begin is 06:16 and the end 06:59, so the margin of five minutes reaches from 06:11:00 to
    // 07:04:00. Both limits belong to the flare, and one second beyond either does not.
    QTest::newRow("five minutes and a second before the begin") << u"2026-12-10T06:10:59Z"_s << false;
    QTest::newRow("five minutes before the begin") << u"2026-12-10T06:11:00Z"_s << true;
    QTest::newRow("a second before the begin") << u"2026-12-10T06:15:59Z"_s << true;
    QTest::newRow("exactly at the begin") << u"2026-12-10T06:16:00Z"_s << true;
    QTest::newRow("at the peak") << u"2026-12-10T06:41:00Z"_s << true;
    QTest::newRow("exactly at the end") << u"2026-12-10T06:59:00Z"_s << true;
    QTest::newRow("a second after the end") << u"2026-12-10T06:59:01Z"_s << true;
    QTest::newRow("five minutes after the end") << u"2026-12-10T07:04:00Z"_s << true;
    QTest::newRow("five minutes and a second after the end") << u"2026-12-10T07:04:01Z"_s << false;
}

void TestFlareListMatch::rows_on_the_edges()
{
    QFETCH(QString, time);
    QFETCH(bool, inside);
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z")};
    const QByteArray tag = time.toLatin1();
    // The row is numbered 7 although it stands at index 0, so a matcher that reported the index
    // would fail.
    const std::vector<LoggedEvent> events = {logged(7, tag.constData())};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(match.flares.front().rows, inside ? 1 : 0);
    // A flare without rows has -1 as its summary row.
    QCOMPARE(match.flares.front().summary_row, inside ? 7 : -1);
    // A C-class row outside every flare and its margin is one SWPC's list does not have.
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), inside ? Rows{} : Rows{7});
}

void TestFlareListMatch::flare_across_midnight()
{
    // The flare runs over two dates, so matching by time of day or by the date of its begin would
    // lose the rows after 00:00.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-11T23:48:00Z", "2026-12-12T00:05:00Z", "2026-12-12T00:31:00Z")};
    const std::vector<LoggedEvent> events = {
        logged(0, "2026-12-11T23:47:00Z"), logged(1, "2026-12-11T23:50:00Z"),
        logged(2, "2026-12-11T23:59:59Z"), logged(3, "2026-12-12T00:00:00Z"),
        logged(4, "2026-12-12T00:31:00Z"), logged(5, "2026-12-12T00:32:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // The rows a minute before the begin and after the end are its climb and tail.
    QCOMPARE(counts_of(match), Counts{6});
    QVERIFY(match.unlisted_rows.empty());
}

void TestFlareListMatch::back_to_back_flares_share_no_row()
{
    // The X1.3 flare ends the minute the M5.2 one begins.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-13T08:30:00Z", "2026-12-13T08:44:00Z", "2026-12-13T09:02:00Z", "X1.3"),
        flare("2026-12-13T09:02:00Z", "2026-12-13T09:10:00Z", "2026-12-13T09:25:00Z", "M5.2")};
    // Row 1 is one second before the shared minute and row 2 exactly on it, so the two tell which
    // flare owns the boundary.
    const std::vector<LoggedEvent> events = {
        logged(0, "2026-12-13T08:44:00Z", 4, 1.3e-04, true), logged(1, "2026-12-13T09:01:59Z", 3, 4.1e-05),
        logged(2, "2026-12-13T09:02:00Z", 3, 4.0e-05), logged(3, "2026-12-13T09:10:00Z", 3, 5.2e-05, true)};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // The shared minute belongs to the flare that begins there: every row counts once.
    QCOMPARE(counts_of(match), (Counts{2, 2}));
    // Each flare is summed up by its own peak row, which needs the X1.3 peak at 08:44 and the M5.2
    // peak at 09:10 to stay apart.
    QCOMPARE(match.flares[0].summary_row, 0);
    QCOMPARE(match.flares[1].summary_row, 3);
    QVERIFY(match.unlisted_rows.empty());
}

void TestFlareListMatch::overlapping_flares_give_a_row_to_the_later_one()
{
    // The second flare lies wholly within the first. The row at 06:35 fits both and goes to the
    // one that began later; the row at 06:50 comes after the second has ended and returns to the
    // first.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-13T06:00:00Z", "2026-12-13T06:20:00Z", "2026-12-13T07:00:00Z"),
        flare("2026-12-13T06:30:00Z", "2026-12-13T06:35:00Z", "2026-12-13T06:40:00Z")};
    const std::vector<LoggedEvent> events = {logged(0, "2026-12-13T06:10:00Z"),
                                             logged(1, "2026-12-13T06:35:00Z"),
                                             logged(2, "2026-12-13T06:50:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(counts_of(match), (Counts{2, 1}));
    QCOMPARE(match.flares[1].summary_row, 1);
}

void TestFlareListMatch::in_progress_flare_takes_every_later_row()
{
    // Without an end the flare stays open, so the row at 23:00, twelve hours on, is still its own.
    const std::vector<OfficialFlare> flares = {flare("2026-12-15T10:58:00Z", nullptr, nullptr, "")};
    // An earlier flare back under C by 10:45, then the climb from 10:57.
    const std::vector<LoggedEvent> events = {
        logged(0, "2026-12-15T10:40:00Z"), logged(1, "2026-12-15T10:45:00Z", 1, 8e-07),
        logged(2, "2026-12-15T10:57:00Z"), logged(3, "2026-12-15T10:58:00Z"),
        logged(4, "2026-12-15T23:00:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // Rows 2, 3 and 4 are the flare's. Row 1, below C, separates them from row 0, which is left
    // unlisted; row 1 itself is in neither result, being no part of a flare.
    QCOMPARE(counts_of(match), Counts{3});
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), Rows{0});
}

void TestFlareListMatch::logged_flares_data()
{
    // SWPC's M2.5 flare of 06:16-06:59 (peak 06:41) beside the log's rows.
    QTest::addColumn<QStringList>("log");
    // How many rows go to the official flare. Rows found neither in this count nor in the unlisted
    // times belong to no flare at all.
    QTest::addColumn<qsizetype>("official_rows");
    QTest::addColumn<QStringList>("unlisted");
    // Eight of the ten rows count. The rise onset at 06:05 is only B6.0 but leads straight to C
    // and is part of the climb; the B3.0 before it and the B9.0 that closes the tail are left out.
    QTest::newRow("climb before the begin and tail after the end are the flare's")
        << QStringList{u"05:58 B3.0 class_change"_s, u"06:05 B6.0 rise_onset"_s,
                       u"06:08 C1.2 class_change"_s, u"06:12 C3.0 class_change"_s,
                       u"06:30 M1.1 class_change"_s, u"06:41 M2.4 peak"_s,
                       u"06:45 M1.8 decay"_s,        u"07:05 C5.0 class_change"_s,
                       u"07:20 C1.1 class_change"_s, u"07:30 B9.0 class_change"_s}
        << qsizetype(8) << QStringList{};
    // The peak at 07:04 is just within the margin and brings its rise and decay along. The B9.0 at
    // 06:58 counts too, because it lies between the begin and the end; the B5.0 at 07:10 does not.
    QTest::newRow("peak five minutes after the end is the flare's")
        << QStringList{u"06:58 B9.0 class_change"_s, u"07:00 C1.5 class_change"_s, u"07:04 C2.0 peak"_s,
                       u"07:06 C1.2 decay"_s, u"07:10 B5.0 class_change"_s}
        << qsizetype(4) << QStringList{};
    // The B9.0 at 06:14 is nearer the begin than the other rows but is below C and before the
    // flare's hours, so it is not counted.
    QTest::newRow("peak five minutes before the begin is the flare's")
        << QStringList{u"06:05 C1.1 class_change"_s, u"06:11 C2.0 peak"_s, u"06:13 C1.5 decay"_s,
                       u"06:14 B9.0 class_change"_s}
        << qsizetype(3) << QStringList{};
    // The margin is measured at the peak, not row by row: 07:01 and 07:02 are within five minutes
    // of the end, yet follow their peak at 07:05 into the unlisted rows. The decay at B9.5 goes
    // with them, the class change to B8.0 does not.
    QTest::newRow("peak six minutes after the end: unlisted with its rise and decay")
        << QStringList{u"06:58 B9.0 class_change"_s, u"07:01 B5.0 rise_onset"_s, u"07:02 C1.2 class_change"_s,
                       u"07:05 C2.0 peak"_s,         u"07:07 B9.5 decay"_s,      u"07:09 B8.0 class_change"_s}
        << qsizetype(1) << QStringList{u"07:01"_s, u"07:02"_s, u"07:05"_s, u"07:07"_s};
    // From 06:16 on the rows are the official flare's, down to the B9.0 at 06:25, even though the
    // flux has been above C since the earlier peak. The row at 06:14 is inside the margin but goes
    // with the peak at 06:10.
    QTest::newRow("peak six minutes before the begin: unlisted, the official flare keeps its hours")
        << QStringList{u"06:04 C1.1 class_change"_s, u"06:10 C2.0 peak"_s,
                       u"06:14 C1.5 class_change"_s, u"06:16 C1.4 class_change"_s,
                       u"06:20 C1.3 class_change"_s, u"06:25 B9.0 class_change"_s}
        << qsizetype(3) << QStringList{u"06:04"_s, u"06:10"_s, u"06:14"_s};
    // Above C all along: the rows from the lowest one on, rising to the
    // second peak, are its climb; the rest is the listed flare's tail.
    QTest::newRow("a second peak in the tail is a flare of its own")
        << QStringList{u"06:30 M1.1 class_change"_s, u"06:41 M2.4 peak"_s,
                       u"06:45 M1.8 decay"_s,        u"07:05 C3.0 class_change"_s,
                       u"07:10 C2.0 class_change"_s, u"07:20 C2.5 class_change"_s,
                       u"07:30 C4.0 class_change"_s, u"07:35 C5.0 peak"_s,
                       u"07:40 C3.0 decay"_s,        u"08:00 B9.0 class_change"_s}
        << qsizetype(4) << QStringList{u"07:10"_s, u"07:20"_s, u"07:30"_s, u"07:35"_s, u"07:40"_s};
    // The flux drops from B6.0 to B4.0 before it reaches C, so the onset at 07:40 is not the start
    // of the later climb. The unlisted flare begins with its first C row, at 07:50.
    QTest::newRow("a rise that falls back below C leads to no flare")
        << QStringList{u"07:40 B5.0 rise_onset"_s,   u"07:41 B6.0 class_change"_s,
                       u"07:42 B4.0 class_change"_s, u"07:50 C1.5 class_change"_s,
                       u"07:52 C2.0 peak"_s,         u"07:58 B8.0 class_change"_s}
        << qsizetype(0) << QStringList{u"07:50"_s, u"07:52"_s};
}

void TestFlareListMatch::logged_flares()
{
    QFETCH(QStringList, log);
    QFETCH(qsizetype, official_rows);
    QFETCH(QStringList, unlisted);
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z", "M2.5")};
    const std::vector<LoggedEvent> events = log_of(log);
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(match.flares.front().rows, official_rows);
    // The times are looked up in events, where row and index agree; the reversed copy below is
    // compared by row number instead.
    QCOMPARE(times_of(events, match.unlisted_rows), unlisted);
    // The rows in any order give the same.
    std::vector<LoggedEvent> shuffled(events.rbegin(), events.rend());
    // Reversing moves the events but leaves their row numbers alone, so both results can be
    // compared directly, summary rows included.
    const FlareListMatch again = match_flare_list(flares, shuffled, whole_week());
    QCOMPARE(again.flares, match.flares);
    QCOMPARE(again.unlisted_rows, match.unlisted_rows);
}

void TestFlareListMatch::unlisted_rows_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("rank");
    QTest::addColumn<bool>("unlisted");
    QTest::newRow("C row in the week") << u"2026-12-12T12:00:00Z"_s << 2 << true;
    QTest::newRow("X row in the week") << u"2026-12-12T12:00:00Z"_s << 4 << true;
    // C, rank 2, is the lowest class whose absence from the list is reported. A row without a
    // class has rank -1 and falls below that limit as well.
    QTest::newRow("B row: SWPC need not list it") << u"2026-12-12T12:00:00Z"_s << 1 << false;
    QTest::newRow("row without a class") << u"2026-12-12T12:00:00Z"_s << -1 << false;
    // The start of the coverage is part of it: this row is reported, and the one a second earlier,
    // in the next line of the table, is not.
    QTest::newRow("C row on the week's first instant") << u"2026-12-09T00:00:00Z"_s << 2 << true;
    QTest::newRow("C row before the week: the list says nothing") << u"2026-12-08T23:59:59Z"_s << 2 << false;
    QTest::newRow("C row after the fetch") << u"2026-12-16T00:00:01Z"_s << 2 << false;
}

void TestFlareListMatch::unlisted_rows()
{
    QFETCH(QString, time);
    QFETCH(int, rank);
    QFETCH(bool, unlisted);
    const QByteArray tag = time.toLatin1();
    // Only the rank changes between the cases; the flux stays at the default 2e-06, even for the X
    // row.
    const std::vector<LoggedEvent> events = {logged(3, tag.constData(), rank)};
    // With no official flare to claim the row, its rank and the coverage decide alone.
    const FlareListMatch match = match_flare_list({}, events, whole_week());
    QCOMPARE(match.unlisted_rows.size(), std::size_t(unlisted ? 1 : 0));
}

void TestFlareListMatch::summary_prefers_the_highest_peak_row()
{
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z", "M2.5")};
    // The class changes reach M2.5, but the phase machine's peak rows are
    // what the monitor said the peak was.
    std::vector<LoggedEvent> events = {
        logged(0, "2026-12-10T06:20:00Z", 2, 5e-06), logged(1, "2026-12-10T06:30:00Z", 3, 2.2e-05, true),
        logged(2, "2026-12-10T06:34:00Z", 3, 2.4e-05, true), logged(3, "2026-12-10T06:41:00Z", 3, 2.5e-05)};
    FlareListMatch match = match_flare_list(flares, events, whole_week());
    // The fields are the count, the summary row and whether that is a peak row. Among the peak
    // rows 2.4e-05 beats 2.2e-05, so row 2 wins although row 3 is higher at 2.5e-05.
    QCOMPARE(match.flares[0], (FlareLogMatch{4, 2, true}));
    // Without peak rows the highest row stands for the flare.
    for (LoggedEvent &e : events)
        e.note = LoggedNote::Other;
    match = match_flare_list(flares, events, whole_week());
    // Once no row is a peak row, the highest flux of all four decides and the flag turns false.
    // The count stays the same, as the flare still covers each of them.
    QCOMPARE(match.flares[0], (FlareLogMatch{4, 3, false}));
}

void TestFlareListMatch::rows_in_any_order()
{
    // The later flare is listed first, which shows that the result keeps the list's order and does
    // not sort the flares by time.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-13T09:02:00Z", "2026-12-13T09:10:00Z", "2026-12-13T09:25:00Z"),
        flare("2026-12-13T08:30:00Z", "2026-12-13T08:44:00Z", "2026-12-13T09:02:00Z")};
    // The rows are sorted neither by time nor by number, and the numbers are not the indexes.
    const std::vector<LoggedEvent> events = {
        logged(5, "2026-12-13T09:20:00Z"), logged(1, "2026-12-13T08:31:00Z"),
        logged(3, "2026-12-13T12:00:00Z"), logged(2, "2026-12-13T07:00:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // One per flare in the list's own order; unlisted rows ascending.
    QCOMPARE(counts_of(match), (Counts{1, 1}));
    QCOMPARE(match.flares[0].summary_row, 5);
    QCOMPARE(match.flares[1].summary_row, 1);
    // Row 3 comes before row 2 in the input, so this order has to be made by the matcher.
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), (Rows{2, 3}));
}

void TestFlareListMatch::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The texts are made here, while the table is being built, so a failure inside a formatter
    // shows up in this function and not in texts(), which only compares strings.
    const OfficialFlare done =
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z", "M2.5");
    OfficialFlare going = flare("2026-12-15T22:58:00Z", nullptr, nullptr, "");
    // A flare in progress has no peak class yet, so its name further down is built from the class
    // at its begin.
    going.begin_class = u"C1.7"_s;
    // Has an end but no peak, and crosses midnight: from 23:48 to 01:53 is 125 minutes, shown as 2
    // h 05 min with the minutes padded to two digits.
    const OfficialFlare long_one = flare("2026-12-11T23:48:00Z", nullptr, "2026-12-12T01:53:00Z", "M1.0");
    QTest::newRow("peak row") << logged_match_text(3, true, u"M2.4"_s, at("2026-12-10T06:34:00Z"))
                              << u"peak M2.4 at 06:34, 3 rows"_s;
    // The time is 06:20:30 and the text says 06:20, so seconds are cut off. A single row is
    // written without the plural s.
    QTest::newRow("highest row") << logged_match_text(1, false, u"C5.1"_s, at("2026-12-10T06:20:30Z"))
                                 << u"highest C5.1 at 06:20, 1 row"_s;
    // With no rows there is no time to give, so an empty optional is passed and the text names
    // neither class nor time.
    QTest::newRow("no rows") << logged_match_text(0, false, {}, std::nullopt) << u"not logged here"_s;
    QTest::newRow("duration") << flare_duration_text(done) << u"43 min"_s;
    QTest::newRow("duration over an hour") << flare_duration_text(long_one) << u"2 h 05 min"_s;
    QTest::newRow("duration in progress") << flare_duration_text(going) << u"in progress"_s;
    QTest::newRow("peak in progress") << flare_peak_text(going) << u"in progress"_s;
    // An unset time has a text of its own, so the end of a flare in progress can be passed without
    // a check.
    QTest::newRow("unknown time") << flare_list_time_text(going.end) << u"Unk"_s;
    QTest::newRow("time") << flare_list_time_text(done.begin) << u"12-10 06:16"_s;
    // The dereference holds because done was built with a peak.
    QTest::newRow("jump tag") << format_time_tag(*done.peak) << u"2026-12-10T06:41:00Z"_s;
    QTest::newRow("name") << official_flare_name(done) << u"SWPC M2.5 \u00b7 06:16-06:59"_s;
    QTest::newRow("name in progress")
        << official_flare_name(going) << u"SWPC C1.7 \u00b7 22:58- (in progress)"_s;
}

void TestFlareListMatch::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// Gives the test program its main, without a GUI, since the matcher and the texts need no window.
QTEST_GUILESS_MAIN(TestFlareListMatch)
#include "tst_flarelistmatch.moc"
