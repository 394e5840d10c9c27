// The six-hour file merged into the kept series gives, minute for minute,
// what the three-day file gives at the same moment; where it cannot (a gap
// longer than its span, a satellite switch, a body without a time) the merge
// says so and the three-day file is fetched again.

#include "core/flare/fluxmerge.h"
#include "feeds/fluxfeed.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/recording.h"
#include "tools/feedsim/repeatedday.h"
#include "tools/feedsim/satellitepair.h"

#include <QtTest/QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vantrel;
using vantrel::feedsim::FEED_SPAN_MINUTES;
using vantrel::feedsim::RECENT_SPAN_MINUTES;
using vantrel::feedsim::Recording;
using vantrel::feedsim::RepeatedDay;

namespace {

// The recording is read once, at the first call, and each later call hands out the same const
// object. A recording that does not load ends the run in qFatal, so callers need not check for
// failure.
const Recording &real_day()
{
    static const Recording recording = [] {
        QString error;
        auto loaded = Recording::load(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s), error);
        // qFatal does not return, which is what makes the dereference below valid.
        if (!loaded)
            qFatal("the recorded day does not load: %s", qPrintable(error));
        return *loaded;
    }();
    return recording;
}

// Every field the poll cycle and the graph read, sample by sample.
bool same_fetch(const FluxFetch &a, const FluxFetch &b)
{
    // The satellite is compared by its text and the time both as a value and as the tag rebuilt
    // from it, so two samples of equal flux from different satellites still differ.
    const auto same_sample = [](const FluxSample &x, const FluxSample &y) {
        return x.time == y.time && x.flux == y.flux && x.time_tag() == y.time_tag() &&
               x.satellite.to_text() == y.satellite.to_text();
    };
    const auto same_short = [](const ShortBandSample &x, const ShortBandSample &y) {
        return x.time == y.time && x.flux == y.flux;
    };
    // The sizes are compared before each std::equal because its three-iterator form reads as many
    // elements of b as a has, and would run past the end of a shorter b. Fluxes are compared with
    // == and no tolerance: a merge copies samples and has no reason to change a digit.
    return a.reading.outage == b.reading.outage && a.reading.time == b.reading.time &&
           a.reading.flux == b.reading.flux && a.series.size() == b.series.size() &&
           std::equal(a.series.begin(), a.series.end(), b.series.begin(), same_sample) &&
           a.short_series.size() == b.short_series.size() &&
           std::equal(a.short_series.begin(), a.short_series.end(), b.short_series.begin(), same_short) &&
           a.span_last == b.span_last;
}

// One record of the feed. The flux is written with six significant digits, so 2.5e-6 goes out as
// 2.5e-06 and reads back as the same double. The tag and the energy are pasted in unescaped and
// must hold no quotes.
QByteArray object(const char *time_tag, double flux, int satellite = 15, const char *energy = "0.1-0.8nm")
{
    return QByteArrayLiteral(R"({"time_tag":")") + time_tag + R"(","satellite":)" + QByteArray::number(satellite) +
           R"(,"flux":)" + QByteArray::number(flux, 'g', 6) + R"(,"energy":")" + energy + R"("})";
}

// Keeps the records in the order given, which lets a test send a body whose minutes are out of
// order.
FluxFetch parsed(const QList<QByteArray> &objects)
{
    return parse_flux_feed('[' + objects.join(',') + ']');
}

} // namespace

// merge_recent answers with an optional: a value is the merged fetch, an empty one means the short
// file cannot continue the kept series and the whole file is needed.
class TestFluxMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merged_equals_the_three_day_file_data();
    void merged_equals_the_three_day_file();
    void merged_is_trimmed_to_three_days();
    void a_gap_longer_than_the_span_asks_for_the_three_day_file();
    void a_satellite_switch_asks_for_the_three_day_file();
    void a_body_out_of_order_merges_in_time_order();
    void the_newest_answer_wins_each_minute();
    void a_short_file_without_samples_keeps_the_older_reading();
    void a_short_file_without_any_time_cannot_merge();
};

void TestFluxMerge::merged_equals_the_three_day_file_data()
{
    QTest::addColumn<int>("kept_at");   // minutes after the recording's first
    QTest::addColumn<int>("merged_at"); // minutes after kept_at
    QTest::newRow("the next minute") << 600 << 1;
    QTest::newRow("the same minute again") << 600 << 0;
    // With a span of 360 minutes the short file ends at minute 959 and starts at 600, the last
    // minute kept: one minute in common.
    QTest::newRow("overlapping by one minute") << 600 << int(RECENT_SPAN_MINUTES) - 1;
    // Here the short file holds minutes 601 to 960 and the kept series ends at 600. They share no
    // minute but leave none out, the furthest apart that still merges.
    QTest::newRow("the span exactly") << 600 << int(RECENT_SPAN_MINUTES);
    QTest::newRow("around the largest flare") << 1355 << 3;
    // The kept series is a single minute, the least that can be merged into.
    QTest::newRow("from the first minute") << 0 << 5;
}

void TestFluxMerge::merged_equals_the_three_day_file()
{
    QFETCH(int, kept_at);
    QFETCH(int, merged_at);
    const std::int64_t first = real_day().first_minute();
    // Both offsets count from the recording's first minute: kept_at 600 and merged_at 1 give a
    // short file ending at minute 601.
    const std::int64_t now = first + kept_at + merged_at;
    const FluxFetch kept = parse_flux_feed(real_day().body_at(first + kept_at));
    const FluxFetch recent = parse_flux_feed(real_day().body_at(now, RECENT_SPAN_MINUTES));

    const std::optional<FluxFetch> merged = merge_recent(kept, recent);

    QVERIFY(merged);
    // The expected value comes from the same parser given the long file at the same moment. The
    // latest moment in the table is minute 1358, inside the first day, so nothing has to be
    // trimmed yet.
    QVERIFY(same_fetch(*merged, parse_flux_feed(real_day().body_at(now))));
}

void TestFluxMerge::merged_is_trimmed_to_three_days()
{
    // Three whole days on the air: each new minute pushes the oldest out.
    const RepeatedDay days(real_day());
    const std::int64_t kept_at = days.first_full_minute() + 30;
    // Seven new minutes arrive on a full window, so the seven oldest kept ones have to go.
    const std::int64_t now = kept_at + 7;
    const FluxFetch kept = parse_flux_feed(days.body_at(kept_at));

    const std::optional<FluxFetch> merged = merge_recent(kept, parse_flux_feed(days.body_at(now, RECENT_SPAN_MINUTES)));

    QVERIFY(merged);
    const FluxFetch full = parse_flux_feed(days.body_at(now));
    // Shows that the window really is full; with a shorter series the comparison below would pass
    // without anything being trimmed.
    QCOMPARE(full.series.size(), std::size_t(FEED_SPAN_MINUTES));
    QVERIFY(same_fetch(*merged, full));
}

void TestFluxMerge::a_gap_longer_than_the_span_asks_for_the_three_day_file()
{
    // The machine slept for six hours and a minute: the minute after the kept
    // series is in neither file the short one is.
    const std::int64_t kept_at = real_day().first_minute() + 600;
    const FluxFetch kept = parse_flux_feed(real_day().body_at(kept_at));
    const std::int64_t woke_at = kept_at + RECENT_SPAN_MINUTES + 1;

    // The two checks pin the limit from both sides. Waking at minute 961 gives a short file from
    // 602, and 601 is lost; at 960 it starts at 601 and joins the kept series without a hole.
    QVERIFY(!merge_recent(kept, parse_flux_feed(real_day().body_at(woke_at, RECENT_SPAN_MINUTES))));
    QVERIFY(merge_recent(kept, parse_flux_feed(real_day().body_at(woke_at - 1, RECENT_SPAN_MINUTES))));
}

void TestFluxMerge::a_satellite_switch_asks_for_the_three_day_file()
{
    const std::int64_t at = real_day().first_minute() + 600;
    const FluxFetch kept = parse_flux_feed(real_day().body_at(at));
    QString error;
    // The second recording is made from the same day, so its minutes line up with the kept ones
    // and the satellite is what sets them apart.
    const auto switched = Recording::from_json(
        feedsim::secondary_recording(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s)),
                                     {13, 1.0}),
        error);
    // Has to come before the dereference below: a failed QVERIFY2 returns from the test.
    QVERIFY2(switched, qPrintable(error));

    // One minute later is well inside the span, so a gap cannot be the cause of the refusal.
    QVERIFY(!merge_recent(kept, parse_flux_feed(switched->body_at(at + 1, RECENT_SPAN_MINUTES))));
}

void TestFluxMerge::a_body_out_of_order_merges_in_time_order()
{
    const FluxFetch kept = parsed({object("2026-01-01T00:00:00Z", 1e-6), object("2026-01-01T00:01:00Z", 2e-6)});
    // Minute 00:01 is in both bodies and must come out once, which the list of tags below would
    // show as a repeat.
    const FluxFetch recent = parsed({object("2026-01-01T00:03:00Z", 4e-6), object("2026-01-01T00:01:00Z", 2e-6),
                                     object("2026-01-01T00:02:00Z", 3e-6)});

    const std::optional<FluxFetch> merged = merge_recent(kept, recent);

    QVERIFY(merged);
    QStringList tags;
    for (const FluxSample &sample : merged->series)
        tags << sample.time_tag();
    QCOMPARE(tags, QStringList({u"2026-01-01T00:00:00Z"_s, u"2026-01-01T00:01:00Z"_s, u"2026-01-01T00:02:00Z"_s,
                                u"2026-01-01T00:03:00Z"_s}));
    // The reading follows the newest time, not the last record of the body, which is 00:02.
    QCOMPARE(merged->reading.time, u"2026-01-01T00:03:00Z"_s);
}

void TestFluxMerge::the_newest_answer_wins_each_minute()
{
    // A minute the kept series holds is sent again, corrected; another the
    // newer answer no longer carries (its flux now null) is gone from it too.
    const FluxFetch kept = parsed({object("2026-01-01T00:00:00Z", 1e-6), object("2026-01-01T00:01:00Z", 2e-6),
                                   object("2026-01-01T00:02:00Z", 3e-6)});
    const FluxFetch recent = parsed({object("2026-01-01T00:01:00Z", 2.5e-6),
                                     R"({"time_tag":"2026-01-01T00:02:00Z","satellite":15,"flux":null,"energy":"0.1-0.8nm"})",
                                     object("2026-01-01T00:03:00Z", 4e-6)});

    const std::optional<FluxFetch> merged = merge_recent(kept, recent);

    QVERIFY(merged);
    // The minutes left are 00:00, 00:01 and 00:03. 00:00 is older than the short file's first
    // minute, so that file says nothing about it and it stays.
    QCOMPARE(merged->series.size(), std::size_t(3));
    QCOMPARE(merged->series.at(0).flux, 1e-6);
    QCOMPARE(merged->series.at(1).flux, 2.5e-6);
    // The third sample being 00:03 shows that the kept 00:02 was dropped, not carried over.
    QCOMPARE(merged->series.at(2).time_tag(), u"2026-01-01T00:03:00Z"_s);
}

void TestFluxMerge::a_short_file_without_samples_keeps_the_older_reading()
{
    // Six hours of nulls: the three-day file's newest sample is older still.
    const FluxFetch kept = parsed({object("2026-01-01T00:00:00Z", 1e-6), object("2026-01-01T00:01:00Z", 2e-6)});
    // The null record has no flux but does have a time, and that is enough to place the file after
    // the kept series.
    const FluxFetch recent =
        parsed({R"({"time_tag":"2026-01-01T00:02:00Z","satellite":15,"flux":null,"energy":"0.1-0.8nm"})"});
    QVERIFY(recent.reading.outage);

    const std::optional<FluxFetch> merged = merge_recent(kept, recent);

    QVERIFY(merged);
    QCOMPARE(merged->reading.time, u"2026-01-01T00:01:00Z"_s);
    QCOMPARE(merged->series.size(), std::size_t(2));
}

void TestFluxMerge::a_short_file_without_any_time_cannot_merge()
{
    // Neither body below holds a time tag, so nothing tells whether it follows on from the kept
    // minute.
    const FluxFetch kept = parsed({object("2026-01-01T00:00:00Z", 1e-6)});
    QVERIFY(!merge_recent(kept, parse_flux_feed("[]")));
    QVERIFY(!merge_recent(kept, parse_flux_feed("{}")));
}

// The tests need no window, so the generated main does without a GUI application. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFluxMerge)

#include "tst_fluxmerge.moc"
