// The space-weather notifications without a bus: a proton event from S1 and
// a storm from G3, one notification each, updated as the level rises, closed
// once the event has ended, none while "Off", with SWPC's alert codes.

#include "core/notify/spaceweathernotifier.h"
#include "core/tuning.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// Expected body texts are worked out from this instant: a sample 10 minutes after it reads
// 12:10:00, one 3 hours after it 15:00:00. The parse result is dereferenced unchecked, so the tag
// must stay valid.
const UtcTime START = *parse_time_tag(std::string_view("2026-10-15T12:00:00Z"));

// Each series holds a single sample, so rises, falls and waiting times are judged from what the
// notifier keeps between calls.
ProtonSeries protons_at(std::chrono::minutes after, double pfu)
{
    return {{{START + after, pfu}}, u"18"_s, 0};
}

// The code goes both into its own field and into the message text. A negative offset puts the
// alert before START.
SpaceAlert alert(const char *code, std::chrono::minutes after)
{
    return {u"P"_s, QString::fromLatin1(code), START + after,
            u"Space Weather Message Code: "_s + QLatin1StringView(code)};
}

} // namespace

// QTest runs the private slots as tests and feeds codes() from codes_data(), which it finds by the
// name's suffix.
class TestSpaceWeatherNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proton_event_rises_and_ends();
    void storm_from_g3_with_its_watch();
    void nothing_new_while_off();
    void codes_data();
    void codes();
};

void TestSpaceWeatherNotifier::proton_event_rises_and_ends()
{
    SpaceWeatherNotifier notifier;
    QCOMPARE(notifier.on_protons(protons_at(0min, 9.5), nullptr), std::nullopt);

    // Only two of the four reach the body: ALTK05 is no proton code, and SUMPX1, though one, was
    // issued 25 hours before START.
    const SpaceAlerts alerts{
        {alert("WARPX1", 5min), alert("ALTK05", 6min), alert("ALTPX1", 10min), alert("SUMPX1", -25h)}, 0};
    const auto first = notifier.on_protons(protons_at(10min, 12.4), &alerts);
    QVERIFY(first);
    QCOMPARE(first->action, NotificationAction::notify);
    QCOMPARE(first->summary, u"S1 Minor solar radiation storm - \u226510 MeV protons at 12 pfu"_s);
    QCOMPARE(first->body,
             u"Proton flux (\u226510 MeV): 12 pfu at 2026-10-15 12:10:00 UTC\nSWPC: WARPX1, ALTPX1"_s);
    QVERIFY(!first->critical);
    QVERIFY(first->key < 0);

    // The same level again tells nothing; the next one updates in place.
    QCOMPARE(notifier.on_protons(protons_at(15min, 60.0), &alerts), std::nullopt);
    // 60 pfu was still S1, while 140 pfu passes the 100 pfu of S2, so the notification is replaced
    // under the same key.
    const auto s2 = notifier.on_protons(protons_at(20min, 140.0), &alerts);
    QVERIFY(s2);
    QCOMPARE(s2->action, NotificationAction::update);
    QCOMPARE(s2->key, first->key);
    QVERIFY(s2->summary.startsWith(u"S2 Moderate"_s));
    // Falling back within the event tells nothing.
    QCOMPARE(notifier.on_protons(protons_at(25min, 40.0), &alerts), std::nullopt);

    // Below S1: ended only once it has stayed there PROTON_EVENT_SETTLE.
    QCOMPARE(notifier.on_protons(protons_at(30min, 8.0), &alerts), std::nullopt);
    QCOMPARE(notifier.on_protons(protons_at(55min, 7.0), &alerts), std::nullopt);
    // The flux first fell below S1 at 30 minutes. At 55 it had been there 25 minutes and nothing
    // came; at 60 it makes 30 and the event closes.
    const auto closed = notifier.on_protons(protons_at(60min, 6.0), &alerts);
    QVERIFY(closed);
    QCOMPARE(closed->action, NotificationAction::close);
    QCOMPARE(closed->key, first->key);

    // A new event is a new notification.
    const auto again = notifier.on_protons(protons_at(90min, 11.0), nullptr);
    QVERIFY(again);
    QCOMPARE(again->action, NotificationAction::notify);
    QVERIFY(again->key != first->key);
    QVERIFY(!again->body.contains(u"SWPC:"_s));
}

void TestSpaceWeatherNotifier::storm_from_g3_with_its_watch()
{
    SpaceWeatherNotifier notifier;
    // The watch is still listed in a storm that starts 6 hours after its issue; ALTK06 is a K
    // alert, not a watch, and stays out of the body.
    const SpaceAlerts alerts{{alert("WATA50", -3h), alert("ALTK06", 0min)}, 0};
    QCOMPARE(notifier.on_kp(6.33, START, &alerts), std::nullopt); // G2
    // 20/3 is 6.67, which already counts as G3 although it is below 7.
    const auto g3 = notifier.on_kp(20.0 / 3.0, START + 3h, &alerts);
    QVERIFY(g3);
    QCOMPARE(g3->summary, u"G3 Strong geomagnetic storm - Kp 6.67"_s);
    QCOMPARE(g3->body, u"Planetary K index: 6.67 at 2026-10-15 15:00:00 UTC\nSWPC: WATA50"_s);
    const auto g4 = notifier.on_kp(8.67, START + 6h, &alerts);
    QVERIFY(g4);
    QCOMPARE(g4->action, NotificationAction::update);
    QVERIFY(g4->critical);
    QVERIFY(g4->summary.startsWith(u"G4 Severe"_s));
    // G2 for less than a 3-hour interval is the same storm.
    QCOMPARE(notifier.on_kp(6.0, START + 9h, &alerts), std::nullopt);
    // Kp 7.0 ends the dip begun at 9 h, so the wait starts afresh with the 5.0 at 12 h and is over
    // at 15 h. Had the first dip kept counting, the storm would have closed at 12 h. Being below
    // the G4 already told, 7.0 brings no update either.
    QCOMPARE(notifier.on_kp(7.0, START + 11h, &alerts), std::nullopt);
    QCOMPARE(notifier.on_kp(5.0, START + 12h, &alerts), std::nullopt);
    const auto closed = notifier.on_kp(4.0, START + 15h, &alerts);
    QVERIFY(closed);
    QCOMPARE(closed->action, NotificationAction::close);
    QCOMPARE(closed->key, g3->key);
}

void TestSpaceWeatherNotifier::nothing_new_while_off()
{
    SpaceWeatherNotifier notifier;
    notifier.set_threshold(NotifyFrom::off);
    QCOMPARE(notifier.on_protons(protons_at(0min, 500.0), nullptr), std::nullopt);
    QCOMPARE(notifier.on_kp(9.0, START, nullptr), std::nullopt);
    // Any other choice tells of both.
    notifier.set_threshold(NotifyFrom::x);
    // The event began while the threshold was off, yet it is told now: a level passed over in
    // silence must not be recorded as told.
    QVERIFY(notifier.on_protons(protons_at(5min, 500.0), nullptr));
    QVERIFY(notifier.on_kp(9.0, START, nullptr));
}

void TestSpaceWeatherNotifier::codes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("proton");
    QTest::addColumn<bool>("watch");
    QTest::newRow("proton alert") << u"ALTPX1"_s << true << false;
    QTest::newRow("proton warning") << u"WARPX1"_s << true << false;
    QTest::newRow("proton summary") << u"SUMPX1"_s << true << false;
    QTest::newRow("100 MeV alert") << u"ALTPC0"_s << true << false;
    QTest::newRow("storm watch") << u"WATA50"_s << false << true;
    // Neither predicate accepts a K alert, so a storm's body does not list it.
    QTest::newRow("K alert") << u"ALTK05"_s << false << false;
    QTest::newRow("product id") << u"K05A"_s << false << false;
}

void TestSpaceWeatherNotifier::codes()
{
    QFETCH(QString, code);
    QFETCH(bool, proton);
    QFETCH(bool, watch);
    QCOMPARE(is_proton_event_code(code), proton);
    QCOMPARE(is_storm_watch_code(code), watch);
}

// The guiless main needs no display. The moc output has to be included here because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestSpaceWeatherNotifier)
#include "tst_spaceweathernotifier.moc"
