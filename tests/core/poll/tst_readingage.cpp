// The staleness rule of the monitor's reading: by the monotonic clock, two
// poll intervals and a minute after the last usable reading arrived.

#include "core/poll/readingage.h"

#include "tests/support/handclock.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;

// Checks when a reading counts as stale and what the user is then told, by driving a ReadingAge
// from a hand-moved clock, so minutes or days pass without waiting. Each scenario reports readings
// through usable_reading, advances the clock and then compares the state and texts. The order
// matters: age runs from the clock's time at the call that brought a newer time tag, not from the
// tag itself. The table-driven tests take their rows from the matching _data slot.
Q_DECLARE_METATYPE(std::chrono::milliseconds)

class TestReadingAge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staleness_data();
    void staleness();
    void no_data_yet_waits_for_the_first_reading();
    void an_old_day_replayed_is_not_stale();
    void the_threshold_follows_the_poll_interval();
    void duration_text_data();
    void duration_text();
};

namespace {

// The time tag of the newest sample `minute` data minutes after the first.
UtcTime tag(int minute)
{
    return twelve_oh_three() + std::chrono::minutes(minute);
}

// Lies outside the data minutes used in the rows, which start at 0, so it can't be mistaken for a
// time tag.
constexpr int NO_READING = -1;

} // namespace

// Each row: the poll interval, then the polls after a first usable reading
// (time tag minute 0) at 12:03:20 UTC, each `step` later than the one before;
// `tags` gives the data minute of the reading that poll brought, or
// NO_READING (an outage, both satellites blind).
void TestReadingAge::staleness_data()
{
    QTest::addColumn<int>("interval_sec");
    // Must be as long as tags, since staleness() reads both with the same index.
    QTest::addColumn<QList<int>>("poll_ms"); // time of each poll after the one before
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("age_text");
    QTest::addColumn<QString>("tooltip");

    const QString fresh_tip;
    // The parentheses matter: they make a list of that many equal values, where braces would make
    // a list of the two numbers themselves.
    const auto outage = [](qsizetype polls) { return QList<int>(polls, NO_READING); };
    QTest::newRow("fresh") << 10 << QList<int>{10'000} << QList<int>{1} << false << QString() << fresh_tip;
    QTest::newRow("one poll late") << 10 << QList<int>{20'000} << outage(1) << false << QString() << fresh_tip;
    // The limit is 2 x 10 s + 60 s = 80 s, and the comparison is strict: 80,000 ms is still fresh,
    // one millisecond more is stale.
    QTest::newRow("exactly two intervals and a minute: not yet")
        << 10 << QList<int>{80'000} << outage(1) << false << QString() << fresh_tip;
    QTest::newRow("just past") << 10 << QList<int>{80'001} << outage(1) << true << u"(1 min old)"_s
                               << u"Vantrel\nNo data since 12:03 UTC (1 min) - retrying"_s;
    QTest::newRow("outage polls for seven minutes")
        << 10 << QList<int>(42, 10'000) << outage(42) << true << u"(7 min old)"_s
        << u"Vantrel\nNo data since 12:03 UTC (7 min) - retrying"_s;
    // A reading that repeats the known time tag doesn't restart the age, so 42 polls of 10 s add
    // up to 420 s, 7 min, just as in an outage.
    QTest::newRow("frozen: the same newest sample for seven minutes")
        << 10 << QList<int>(42, 10'000) << QList<int>(42, 0) << true << u"(7 min old)"_s
        << u"Vantrel\nNo data since 12:03 UTC (7 min) - retrying"_s;
    QList<int> recovered = outage(42);
    recovered.back() = 7;
    QTest::newRow("recovery: the first good reading clears it")
        << 10 << QList<int>(42, 10'000) << recovered << false << QString() << fresh_tip;
    // Only the last poll brings a newer tag, minute 1 after 0, and that alone resets the age.
    QList<int> thawed(42, 0);
    thawed.back() = 1;
    QTest::newRow("recovery: a frozen feed that moves again")
        << 10 << QList<int>(42, 10'000) << thawed << false << QString() << fresh_tip;
    // At 120 s the limit is 2 x 120 + 60 = 300 s: 240 s passes here, while the next row reaches
    // 301 s.
    QTest::newRow("at 120 s, four minutes off is not stale")
        << 120 << QList<int>{120'000, 120'000} << outage(2) << false << QString() << fresh_tip;
    QTest::newRow("at 120 s, five minutes and a second off is")
        << 120 << QList<int>{120'000, 120'000, 61'000} << outage(3) << true << u"(5 min old)"_s
        << u"Vantrel\nNo data since 12:03 UTC (5 min) - retrying"_s;
    QTest::newRow("a day off") << 10 << QList<int>(25, 3'600'000) << outage(25) << true << u"(1 d 1 h old)"_s
                               << u"Vantrel\nNo data since 12:03 UTC (1 d 1 h) - retrying"_s;
}

void TestReadingAge::staleness()
{
    QFETCH(int, interval_sec);
    QFETCH(QList<int>, poll_ms);
    QFETCH(QList<int>, tags);
    QFETCH(bool, stale);
    QFETCH(QString, age_text);
    QFETCH(QString, tooltip);

    HandClock clock(twelve_oh_three());
    ReadingAge age(std::chrono::seconds(interval_sec), clock.feed_clock());
    age.usable_reading(tag(0));
    for (qsizetype i = 0; i < poll_ms.size(); ++i) {
        // The clock moves first, so a reading arrives at its own poll's time and is zero old when
        // the last poll brings it.
        clock.advance(std::chrono::milliseconds(poll_ms[i]));
        if (tags[i] != NO_READING)
            age.usable_reading(tag(tags[i]));
    }
    QCOMPARE(age.stale(), stale);
    QCOMPARE(age.state(), stale ? ReadingAge::State::stale : ReadingAge::State::fresh);
    QCOMPARE(age.age_text(), age_text);
    QCOMPARE(age.tray_tooltip(), tooltip);
}

void TestReadingAge::no_data_yet_waits_for_the_first_reading()
{
    HandClock clock(twelve_oh_three());
    ReadingAge age(10s, clock.feed_clock());
    // Ten minutes is far past the 80 s limit, yet without a first reading there is nothing to be
    // stale.
    clock.advance(10min);
    QCOMPARE(age.state(), ReadingAge::State::no_data_yet);
    QVERIFY(!age.stale());
    QCOMPARE(age.age(), std::nullopt);
    QCOMPARE(age.age_text(), QString());
    QCOMPARE(age.tray_tooltip(), u"Vantrel\nNo data yet - waiting for the first reading"_s);
    age.usable_reading(tag(0));
    QCOMPARE(age.state(), ReadingAge::State::fresh);
    QCOMPARE(age.tray_tooltip(), QString());
}

// The arrival time is the wall clock's, whatever day the data is from: the
// monotonic clock alone decides, so a replayed day reads as fresh.
void TestReadingAge::an_old_day_replayed_is_not_stale()
{
    using namespace std::chrono;
    const UtcTime old_day = sys_days(year(2012) / 3 / 7) + hours(0) + minutes(24);
    HandClock clock(old_day);
    ReadingAge age(10s, clock.feed_clock());
    for (int poll = 0; poll < 100; ++poll) {
        // The tags start an hour behind the clock and gain a minute per 10 s poll, so they end
        // ahead of it; neither offset may count as age.
        age.usable_reading(old_day - 1h + minutes(poll));
        clock.advance(10s);
        QVERIFY(!age.stale());
    }
    // The last reading came at 00:40:30, after 99 steps of 10 s from 00:24. The loop's final 10 s
    // plus these 75 s make 85 s, past the limit of 80 s.
    clock.advance(75s);
    QCOMPARE(age.status_text(), u"No data since 00:40 UTC (1 min) - retrying"_s);
}

void TestReadingAge::the_threshold_follows_the_poll_interval()
{
    HandClock clock(twelve_oh_three());
    ReadingAge age(60s, clock.feed_clock());
    age.usable_reading(tag(0));
    clock.advance(170s);
    QVERIFY(!age.stale());
    // The new interval applies at once to the reading already held: 170 s is within 180 s at 60 s,
    // but past 80 s at 10 s.
    age.set_poll_interval(10s);
    QVERIFY(age.stale());
}

void TestReadingAge::duration_text_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a minute") << 59 << u"0 min"_s;
    QTest::newRow("7 min 59 s") << 479 << u"7 min"_s;
    QTest::newRow("59 min") << 3599 << u"59 min"_s;
    QTest::newRow("1 h") << 3600 << u"1 h 0 min"_s;
    QTest::newRow("2 h 5 min") << 7500 << u"2 h 5 min"_s;
    // Units are cut off, not rounded: the extra 1800 s vanish, because from one day on only days
    // and hours are shown.
    QTest::newRow("3 d 4 h") << (3 * 24 + 4) * 3600 + 1800 << u"3 d 4 h"_s;
    QTest::newRow("four months") << 120 * 86400 << u"120 d 0 h"_s;
}

void TestReadingAge::duration_text()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(age_duration_text(std::chrono::seconds(seconds)), text);
}

QTEST_GUILESS_MAIN(TestReadingAge)
#include "tst_readingage.moc"
