// Which flare-log rows belong to which flare of SWPC's list: rows on the
// edges of a flare, a flare across midnight, flares back to back, a flare in
// progress, and the C-class rows no official flare covers.

#include "core/flarelistmatch.h"
#include "core/flarelisttext.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A mistyped tag ends the program at once with the tag in the message, instead of an empty
// optional being dereferenced and the test going on with a meaningless time.
UtcTime at(const char *tag)
{
    const auto time = parse_time_tag(std::string_view(tag));
    if (!time)
        qFatal("bad time tag in the test: %s", tag);
    return *time;
}

// A null `peak` or `end` leaves that optional empty. An empty end is how the tests describe a
// flare still in progress; `begin` is required.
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
    // The fields are filled by position, and the time comes before the row number here, the other
    // way round from the parameters. The ranks used below are 1 for B, 2 for C, 3 for M and 4 for
    // X, with -1 for no class.
    return {at(time), row, rank, flux, peak};
}

// The span the list can speak for. A row outside it is not reported as unlisted, since the list's
// silence says nothing about that time.
ListCoverage whole_week()
{
    return {at("2026-12-09T00:00:00Z"), at("2026-12-16T00:00:00Z")};
}

using Counts = QList<qsizetype>;
using Rows = QList<qsizetype>;

// Collects the row count of each flare in the order of match.flares, so one comparison checks how
// the rows were shared out among all of them.
Counts counts_of(const FlareListMatch &match)
{
    Counts counts;
    for (const FlareLogMatch &m : match.flares)
        counts << m.rows;
    return counts;
}

} // namespace

// The matching tests build flares with flare() and log rows with logged(), pass both to
// match_flare_list() with whole_week(), and check three results: how many rows each flare got,
// which row stands for it, and which rows were left over as unlisted. The last pair of slots
// checks the texts made from flares and matches.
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
    void unlisted_rows_data();
    void unlisted_rows();
    void summary_prefers_the_highest_peak_row();
    void rows_in_any_order();
    void texts_data();
    void texts();
};

// Both ends of a flare are inclusive: rows at exactly 06:16:00 and 06:59:00 belong to it, while
// one second further out they do not.
void TestFlareListMatch::rows_on_the_edges_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("inside");
    QTest::newRow("a second before the begin") << u"2026-12-10T06:15:59Z"_s << false;
    QTest::newRow("exactly at the begin") << u"2026-12-10T06:16:00Z"_s << true;
    QTest::newRow("at the peak") << u"2026-12-10T06:41:00Z"_s << true;
    QTest::newRow("exactly at the end") << u"2026-12-10T06:59:00Z"_s << true;
    QTest::newRow("a second after the end") << u"2026-12-10T06:59:01Z"_s << false;
}

void TestFlareListMatch::rows_on_the_edges()
{
    QFETCH(QString, time);
    QFETCH(bool, inside);
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z")};
    const QByteArray tag = time.toLatin1();
    // Row 7 is the only event, at position 0, so the checks below can tell the log's row number,
    // which the match must report, from an index into `events`.
    const std::vector<LoggedEvent> events = {logged(7, tag.constData())};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(match.flares.front().rows, inside ? 1 : 0);
    // With no row to stand for the flare, the summary row is -1.
    QCOMPARE(match.flares.front().summary_row, inside ? 7 : -1);
    // A C-class row outside every flare is one SWPC's list does not have.
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), inside ? Rows{} : Rows{7});
}

void TestFlareListMatch::flare_across_midnight()
{
    // Rows 1 to 4 fall inside, on both sides of midnight and up to the exact end. Rows 0 and 5 lie
    // a minute outside and are C-class, so they come back as unlisted.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-11T23:48:00Z", "2026-12-12T00:05:00Z", "2026-12-12T00:31:00Z")};
    const std::vector<LoggedEvent> events = {
        logged(0, "2026-12-11T23:47:00Z"), logged(1, "2026-12-11T23:50:00Z"),
        logged(2, "2026-12-11T23:59:59Z"), logged(3, "2026-12-12T00:00:00Z"),
        logged(4, "2026-12-12T00:31:00Z"), logged(5, "2026-12-12T00:32:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(counts_of(match), Counts{4});
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), (Rows{0, 5}));
}

void TestFlareListMatch::back_to_back_flares_share_no_row()
{
    // The X1.3 flare ends the minute the M5.2 one begins.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-13T08:30:00Z", "2026-12-13T08:44:00Z", "2026-12-13T09:02:00Z", "X1.3"),
        flare("2026-12-13T09:02:00Z", "2026-12-13T09:10:00Z", "2026-12-13T09:25:00Z", "M5.2")};
    // Row 1 is one second before the shared minute and stays with the first flare. Row 2 at
    // 09:02:00 fits both, since both ends are inclusive, and must be counted for the second only.
    const std::vector<LoggedEvent> events = {
        logged(0, "2026-12-13T08:44:00Z", 4, 1.3e-04, true), logged(1, "2026-12-13T09:01:59Z", 3, 4.1e-05),
        logged(2, "2026-12-13T09:02:00Z", 3, 4.0e-05), logged(3, "2026-12-13T09:10:00Z", 3, 5.2e-05, true)};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // The shared minute belongs to the flare that begins there: every row counts once.
    QCOMPARE(counts_of(match), (Counts{2, 2}));
    // The summary is a row number of the log: row 0 is the peak row of the first flare and row 3
    // that of the second.
    QCOMPARE(match.flares[0].summary_row, 0);
    QCOMPARE(match.flares[1].summary_row, 3);
    QVERIFY(match.unlisted_rows.empty());
}

void TestFlareListMatch::overlapping_flares_give_a_row_to_the_later_one()
{
    // The second flare lies wholly inside the first. Row 1 at 06:35 fits both and goes to the one
    // that began later. Row 2 at 06:50 comes after the second has ended and must fall back to the
    // first, so looking only at the latest flare to begin is not enough.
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
    // Without an end the flare is open: it takes row 1 at its exact begin and row 2 twelve hours
    // later, while row 0, a minute before the begin, stays unlisted.
    const std::vector<OfficialFlare> flares = {flare("2026-12-15T10:58:00Z", nullptr, nullptr, "")};
    const std::vector<LoggedEvent> events = {logged(0, "2026-12-15T10:57:00Z"),
                                             logged(1, "2026-12-15T10:58:00Z"),
                                             logged(2, "2026-12-15T23:00:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(counts_of(match), Counts{2});
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), Rows{0});
}

// A row counts as unlisted when no flare holds it, its rank is at least 2 (C) and its time lies
// within the coverage. The first instant of the coverage is included; one second before it or one
// second after its end is not.
void TestFlareListMatch::unlisted_rows_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("rank");
    QTest::addColumn<bool>("unlisted");
    QTest::newRow("C row in the week") << u"2026-12-12T12:00:00Z"_s << 2 << true;
    QTest::newRow("X row in the week") << u"2026-12-12T12:00:00Z"_s << 4 << true;
    QTest::newRow("B row: SWPC need not list it") << u"2026-12-12T12:00:00Z"_s << 1 << false;
    QTest::newRow("row without a class") << u"2026-12-12T12:00:00Z"_s << -1 << false;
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
    const std::vector<LoggedEvent> events = {logged(3, tag.constData(), rank)};
    // The empty flare list means that no flare can claim the row, which leaves only its rank and
    // time to decide.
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
    // All four rows belong to the flare. Row 3 has the highest flux, 2.5e-05, but is no peak row,
    // so the choice is between peak rows 1 and 2, and 2.4e-05 beats 2.2e-05. The expected value
    // reads: four rows, summary row 2, and that row is a peak row.
    FlareListMatch match = match_flare_list(flares, events, whole_week());
    QCOMPARE(match.flares[0], (FlareLogMatch{4, 2, true}));
    // Without peak rows the highest row stands for the flare.
    for (LoggedEvent &e : events)
        e.is_peak = false;
    // With the flags cleared the same rows are matched again, and the highest flux alone now picks
    // row 3; the last field turns false to say that it is no peak row.
    match = match_flare_list(flares, events, whole_week());
    QCOMPARE(match.flares[0], (FlareLogMatch{4, 3, false}));
}

void TestFlareListMatch::rows_in_any_order()
{
    // The list runs from later to earlier here and the events follow no time order, so the
    // matching may not rely on either being sorted.
    const std::vector<OfficialFlare> flares = {
        flare("2026-12-13T09:02:00Z", "2026-12-13T09:10:00Z", "2026-12-13T09:25:00Z"),
        flare("2026-12-13T08:30:00Z", "2026-12-13T08:44:00Z", "2026-12-13T09:02:00Z")};
    const std::vector<LoggedEvent> events = {
        logged(5, "2026-12-13T09:20:00Z"), logged(1, "2026-12-13T08:31:00Z"),
        logged(3, "2026-12-13T12:00:00Z"), logged(2, "2026-12-13T07:00:00Z")};
    const FlareListMatch match = match_flare_list(flares, events, whole_week());
    // One per flare in the list's own order; unlisted rows ascending.
    QCOMPARE(counts_of(match), (Counts{1, 1}));
    // Results stay at the index their flare had in the input: the 09:02 flare is first and holds
    // row 5. Sorting the flares inside the matching must not reorder what comes out.
    QCOMPARE(match.flares[0].summary_row, 5);
    QCOMPARE(match.flares[1].summary_row, 1);
    // Row 3 precedes row 2 in the input, so {2, 3} shows that the unlisted rows are put in order.
    QCOMPARE(Rows(match.unlisted_rows.begin(), match.unlisted_rows.end()), (Rows{2, 3}));
}

// The texts are made here, while the rows are being added, and texts() only compares the two
// columns.
void TestFlareListMatch::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const OfficialFlare done =
        flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z", "M2.5");
    OfficialFlare going = flare("2026-12-15T22:58:00Z", nullptr, nullptr, "");
    // With no peak class yet, the name of a flare in progress uses the class at its begin, hence
    // "SWPC C1.7" in the last row.
    going.begin_class = u"C1.7"_s;
    // From 23:48 to 01:53 the next day is 125 minutes, shown as "2 h 05 min": the duration must
    // come from full times, not clock times, and the minutes are padded to two digits.
    const OfficialFlare long_one = flare("2026-12-11T23:48:00Z", nullptr, "2026-12-12T01:53:00Z", "M1.0");
    QTest::newRow("peak row") << logged_match_text(3, true, u"M2.4"_s, at("2026-12-10T06:34:00Z"))
                              << u"peak M2.4 at 06:34, 3 rows"_s;
    // The time 06:20:30 is shown as 06:20, seconds dropped, and a single row is written "row", not
    // "rows".
    QTest::newRow("highest row") << logged_match_text(1, false, u"C5.1"_s, at("2026-12-10T06:20:30Z"))
                                 << u"highest C5.1 at 06:20, 1 row"_s;
    // With a count of zero neither class nor time appears in the text, so both may be empty.
    QTest::newRow("no rows") << logged_match_text(0, false, {}, std::nullopt) << u"not logged here"_s;
    QTest::newRow("duration") << flare_duration_text(done) << u"43 min"_s;
    QTest::newRow("duration over an hour") << flare_duration_text(long_one) << u"2 h 05 min"_s;
    QTest::newRow("duration in progress") << flare_duration_text(going) << u"in progress"_s;
    QTest::newRow("peak in progress") << flare_peak_text(going) << u"in progress"_s;
    // A missing time gives "Unk" here, whereas flare_peak_text() above reports "in progress" for
    // the same flare.
    QTest::newRow("unknown time") << flare_list_time_text(going.end) << u"Unk"_s;
    QTest::newRow("time") << flare_list_time_text(done.begin) << u"12-10 06:16"_s;
    QTest::newRow("jump tag") << flare_time_tag(*done.peak) << u"2026-12-10T06:41:00Z"_s;
    QTest::newRow("name") << official_flare_name(done) << u"SWPC M2.5 \u00b7 06:16-06:59"_s;
    // The open range ends in a bare dash, with "(in progress)" in place of the end time.
    QTest::newRow("name in progress")
        << official_flare_name(going) << u"SWPC C1.7 \u00b7 22:58- (in progress)"_s;
}

void TestFlareListMatch::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestFlareListMatch)
#include "tst_flarelistmatch.moc"
