// The rise rate over the newest window of the series and the flare phase
// machine, step by step.

#include "core/flare/flareclass.h"
#include "core/flare/flarephase.h"

#include <QtTest/QTest>

#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

using OptRate = std::optional<double>;

// The offset may be fractional or negative: 0.5 lands half a second after the base, -1 one second
// before it. The parse result is dereferenced unchecked because its input is a fixed literal.
UtcTime at_seconds(double seconds)
{
    // 2012-06-01T00:00:00Z plus the offset.
    const UtcTime base = *parse_time_tag(std::string_view("2012-06-01T00:00:00Z"));
    // A duration counted in double does not convert implicitly to whole microseconds, so the
    // rounding is explicit; 40.5 s becomes 40,500,000 µs.
    return base + std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

// A series from (seconds after a base time, flux) pairs.
FluxSeries series_of(const std::vector<std::pair<double, double>> &points)
{
    // Points are appended in the order given, without sorting, so each case lists its samples
    // oldest first.
    FluxSeries series;
    for (const auto &[seconds, flux] : points)
        series.push_back({at_seconds(seconds), flux, {}});
    return series;
}

} // namespace

// The data tables carry these types through Qt's meta-type system, as QTest::addColumn and QFETCH
// need. The macro belongs at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FluxSeries)
Q_DECLARE_METATYPE(OptRate)
Q_DECLARE_METATYPE(PhaseEvent)
Q_DECLARE_METATYPE(FlarePhase)

class TestFlarePhase final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: a slot ending in _data fills the table, then the slot without
    // the suffix runs once per row. Renaming one of a pair means renaming the other.
    void rise_rate_data();
    void rise_rate();
    void rise_rate_uses_given_window();

    void phase_step_data();
    void phase_step();
    void phase_texts_data();
    void phase_texts();
    void phase_step_by_the_flare_scale_data();
    void phase_step_by_the_flare_scale();
    void rising_c_class_peaks_after_two_flat_steps();
    void rising_b_class_gives_up_after_four_falling_steps();
};

void TestFlarePhase::rise_rate_data()
{
    // Column names and types must match the QFETCH calls in rise_rate().
    QTest::addColumn<FluxSeries>("series");
    QTest::addColumn<OptRate>("expected");

    QTest::newRow("empty series") << FluxSeries() << OptRate();
    QTest::newRow("single sample") << series_of({{0, 1e-06}}) << OptRate();
    // The 60 s window reaches back from the newest sample, so the one 90 s older falls out and a
    // single sample is left, which gives no slope.
    QTest::newRow("newest 90 s after the one before") << series_of({{0, 1e-06}, {90, 2e-06}}) << OptRate();
    // The sample at 0 is 61 s old and drops out. The two that remain have no time between them, so
    // there is a flux difference but no span to divide by.
    QTest::newRow("first and last share a time point")
        << series_of({{0, 1e-06}, {61, 3e-06}, {61, 5e-06}}) << OptRate();
    QTest::newRow("one minute apart") << series_of({{0, 1e-06}, {60, 1.6e-06}}) << OptRate(1e-08);
    // The window's old edge is inclusive: (5e-06 - 2e-06) / 60 s = 5e-08.
    QTest::newRow("sample exactly 60 s older is inside")
        << series_of({{0, 2e-06}, {60, 5e-06}}) << OptRate(5e-08);
    // Only the samples at 30 and 60 count: 3e-06 / 30 s = 1e-07. Letting in the one at -1 would
    // give 4e-06 / 61 s, about 6.6e-08.
    QTest::newRow("sample 61 s older is outside")
        << series_of({{-1, 2e-06}, {30, 3e-06}, {60, 6e-06}}) << OptRate(1e-07);
    QTest::newRow("falling flux gives a negative rate")
        << series_of({{0, 4e-06}, {60, 2.2e-06}}) << OptRate(-3e-08);
    // Both ends are 1e-06, so the slope is zero whatever lies between; a fitted line or a
    // step-by-step maximum would not give that.
    QTest::newRow("two-point slope ignores samples between the ends")
        << series_of({{0, 1e-06}, {6, 9e-06}, {12, 1e-08}, {18, 5e-05}, {24, 2e-06},
                      {30, 7e-07}, {36, 4e-06}, {42, 8e-06}, {48, 3e-07}, {54, 1e-06}})
        << OptRate(0.0);
    QTest::newRow("older samples beyond the window do not count")
        << series_of({{0, 9e-05}, {60, 1e-06}, {120, 1.3e-06}}) << OptRate(5e-09);
    // Zero and floor values are the instrument not seeing: not a flux.
    QTest::newRow("eclipse zero at the window's start is skipped")
        << series_of({{0, 0.0}, {30, 2e-06}, {60, 3.5e-06}}) << OptRate(5e-08);
    // The window is anchored at the newest usable sample, here the one at 0, and so reaches back
    // to -60: 6e-07 / 60 s = 1e-08. Anchored at the floor sample it would hold one usable value
    // and give no rate.
    QTest::newRow("floor sample at the newest end is skipped")
        << series_of({{-60, 1e-06}, {0, 1.6e-06}, {60, 1e-09}}) << OptRate(1e-08);
    QTest::newRow("one usable sample beside eclipse zeros gives no rate")
        << series_of({{0, 0.0}, {30, 0.0}, {60, 2e-06}}) << OptRate();
    QTest::newRow("only floor values give no rate") << series_of({{0, 1e-09}, {60, 1e-09}}) << OptRate();
    QTest::newRow("fractional span")
        << series_of({{0.5, 1e-06}, {40.5, 1.4e-06}}) << OptRate(1e-08);
}

void TestFlarePhase::rise_rate()
{
    QFETCH(FluxSeries, series);
    QFETCH(OptRate, expected);
    const OptRate rate = compute_rise_rate(series, 60);
    // QCOMPARE returns from the test on a mismatch, so past this line rate holds a value whenever
    // expected does, and both can be dereferenced below.
    QCOMPARE(rate.has_value(), expected.has_value());
    // The tolerance is relative, one part in 1e9, because the rates themselves are around 1e-08.
    // For an expected rate of 0 it shrinks to 0 and demands an exact zero.
    if (expected)
        QVERIFY2(std::abs(*rate - *expected) <= 1e-9 * std::abs(*expected),
                 qPrintable(u"%1 vs %2"_s.arg(*rate).arg(*expected)));
}

void TestFlarePhase::rise_rate_uses_given_window()
{
    const FluxSeries series = series_of({{0, 1e-06}, {60, 2e-06}, {120, 4e-06}});
    // Pins the default window to 60 s: both calls must give (4e-06 - 2e-06) / 60 s.
    QCOMPARE(compute_rise_rate(series), compute_rise_rate(series, 60));
    // With 120 s the oldest sample joins in: 3e-06 / 120 s = 2.5e-08, against about 3.3e-08 for
    // the 60 s window.
    const OptRate wide = compute_rise_rate(series, 120);
    QVERIFY(wide);
    QVERIFY(std::abs(*wide - 2.5e-08) < 1e-18);
}

void TestFlarePhase::phase_step_data()
{
    QTest::addColumn<FlarePhase>("prev");
    QTest::addColumn<OptRate>("rate");
    QTest::addColumn<QString>("flare_class");
    // The hold counter passed into the step; new_counter is the one it must hand back.
    QTest::addColumn<int>("counter");
    QTest::addColumn<FlarePhase>("phase");
    QTest::addColumn<int>("new_counter");
    QTest::addColumn<PhaseEvent>("event");

    const auto none = PhaseEvent::none;
    // No rate: nothing is looked at.
    QTest::newRow("no rate keeps rising and its counter")
        << FlarePhase::rising << OptRate() << u"C5.0"_s << 1 << FlarePhase::rising << 1 << none;
    QTest::newRow("no rate keeps peak") << FlarePhase::peak << OptRate() << u"A0.0"_s << 0 << FlarePhase::peak << 0 << none;

    // quiet
    QTest::newRow("quiet, exactly 5e-08 starts a rise")
        << FlarePhase::quiet << OptRate(5e-08) << u"A0.0"_s << 0 << FlarePhase::rising << 0 << none;
    // The class plays no part in leaving quiet: even at X2.0 a rate just under 5e-08 starts
    // nothing.
    QTest::newRow("quiet, 4.99e-08 stays quiet")
        << FlarePhase::quiet << OptRate(4.99e-08) << u"X2.0"_s << 0 << FlarePhase::quiet << 0 << none;
    QTest::newRow("quiet, falling stays quiet")
        << FlarePhase::quiet << OptRate(-9e-07) << u"M2.0"_s << 0 << FlarePhase::quiet << 0 << none;

    // rising
    QTest::newRow("rising, 1e-09 resets the counter")
        << FlarePhase::rising << OptRate(1e-09) << u"B2.0"_s << 1 << FlarePhase::rising << 0 << none;
    QTest::newRow("rising, exactly 0 counts toward the hold")
        << FlarePhase::rising << OptRate(0.0) << u"C1.0"_s << 0 << FlarePhase::rising << 1 << none;
    // The incoming counter of 1 plus this step makes two without a rise, which at C or above
    // completes the hold. The counter goes back to 0 with the peak event.
    QTest::newRow("rising, second flat step at C1.0 is the peak")
        << FlarePhase::rising << OptRate(0.0) << u"C1.0"_s << 1 << FlarePhase::peak << 0 << PhaseEvent::peak;
    QTest::newRow("rising, falling at M is the peak")
        << FlarePhase::rising << OptRate(-1e-06) << u"M5.0"_s << 1 << FlarePhase::peak << 0 << PhaseEvent::peak;
    // The class letter decides, not the number after it. The step still counts, so the counter
    // moves from 1 to 2 without a peak.
    QTest::newRow("rising, B10.0 is below C: no peak")
        << FlarePhase::rising << OptRate(-1e-08) << u"B10.0"_s << 1 << FlarePhase::rising << 2 << none;
    // Below C the hold runs to four steps rather than two and then ends without any event, so no
    // peak is reported for a small rise.
    QTest::newRow("rising, fourth step below C ends in quiet")
        << FlarePhase::rising << OptRate(-1e-08) << u"B5.0"_s << 3 << FlarePhase::quiet << 0 << none;
    QTest::newRow("rising, OUTAGE class is below C")
        << FlarePhase::rising << OptRate(0.0) << u"OUTAGE"_s << 1 << FlarePhase::rising << 2 << none;
    QTest::newRow("rising, lower-case x counts as X")
        << FlarePhase::rising << OptRate(0.0) << u"x1.0"_s << 1 << FlarePhase::peak << 0 << PhaseEvent::peak;

    // peak
    QTest::newRow("peak, -2e-08 stays peak")
        << FlarePhase::peak << OptRate(-2e-08) << u"C4.5"_s << 0 << FlarePhase::peak << 0 << none;
    // The decay threshold is inclusive, and crossing it is what raises the decay event.
    QTest::newRow("peak, exactly -3e-08 decays")
        << FlarePhase::peak << OptRate(-3e-08) << u"C4.5"_s << 0 << FlarePhase::decay << 0 << PhaseEvent::decay;
    QTest::newRow("peak, 6e-08 rises again")
        << FlarePhase::peak << OptRate(6e-08) << u"C4.5"_s << 0 << FlarePhase::rising << 0 << none;
    QTest::newRow("peak, 4e-08 stays peak")
        << FlarePhase::peak << OptRate(4e-08) << u"C4.5"_s << 0 << FlarePhase::peak << 0 << none;

    // decay
    QTest::newRow("decay, C2.0 flat stays decay")
        << FlarePhase::decay << OptRate(0.0) << u"C2.0"_s << 0 << FlarePhase::decay << 0 << none;
    // Without a flare scale, decay ends only when the class is below C and the rate is flat,
    // strictly between -2.5e-08 and +2.5e-08. The rows around this one break one condition at a
    // time.
    QTest::newRow("decay, B9.9 flat is quiet")
        << FlarePhase::decay << OptRate(0.0) << u"B9.9"_s << 0 << FlarePhase::quiet << 0 << none;
    QTest::newRow("decay, B9.9 at -2.6e-08 stays decay")
        << FlarePhase::decay << OptRate(-2.6e-08) << u"B9.9"_s << 0 << FlarePhase::decay << 0 << none;
    QTest::newRow("decay, exactly -2.5e-08 is not flat")
        << FlarePhase::decay << OptRate(-2.5e-08) << u"A0.0"_s << 0 << FlarePhase::decay << 0 << none;
    QTest::newRow("decay, exactly +2.5e-08 is not flat")
        << FlarePhase::decay << OptRate(2.5e-08) << u"A0.0"_s << 0 << FlarePhase::decay << 0 << none;
    QTest::newRow("decay, 2.49e-08 is flat")
        << FlarePhase::decay << OptRate(2.49e-08) << u"A0.0"_s << 0 << FlarePhase::quiet << 0 << none;
    // The rise threshold is the same 5e-08 as from quiet, and no event marks the new rise.
    QTest::newRow("decay, strong rise rises")
        << FlarePhase::decay << OptRate(5e-08) << u"M1.0"_s << 0 << FlarePhase::rising << 0 << none;
}

void TestFlarePhase::phase_step()
{
    QFETCH(FlarePhase, prev);
    QFETCH(OptRate, rate);
    QFETCH(QString, flare_class);
    QFETCH(int, counter);
    QFETCH(FlarePhase, phase);
    QFETCH(int, new_counter);
    QFETCH(PhaseEvent, event);

    // No flare scale is passed, so these rows exercise the rules on rate, class and counter alone.
    const PhaseStep step = update_flare_phase(prev, rate, FlareClass::parse(flare_class), counter);
    QCOMPARE(step.phase, phase);
    QCOMPARE(step.peak_hold, new_counter);
    QCOMPARE(step.event, event);
}

void TestFlarePhase::phase_texts_data()
{
    QTest::addColumn<FlarePhase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("quiet") << FlarePhase::quiet << u"quiet"_s << u"QUIET"_s;
    QTest::newRow("rising") << FlarePhase::rising << u"rising"_s << u"RISING"_s;
    QTest::newRow("peak") << FlarePhase::peak << u"peak"_s << u"PEAK"_s;
    QTest::newRow("decay") << FlarePhase::decay << u"decay"_s << u"DECAY"_s;
}

void TestFlarePhase::phase_texts()
{
    QFETCH(FlarePhase, phase);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(phase_text(phase), text);
    QCOMPARE(phase_shown_text(phase), shown);
}

void TestFlarePhase::phase_step_by_the_flare_scale_data()
{
    QTest::addColumn<FlarePhase>("prev");
    QTest::addColumn<OptRate>("rate");
    QTest::addColumn<OptRate>("pre_flare");
    QTest::addColumn<double>("newest"); // of an M1.0 top, 1e-05
    QTest::addColumn<FlarePhase>("phase");
    QTest::addColumn<PhaseEvent>("event");

    const auto none = PhaseEvent::none;
    // The top is 1e-05, so (1e-05 + 1e-06) / 2 = 5.5e-06 ends a decay, and 90 % of the top, 9e-06,
    // ends a peak.
    const OptRate background(1e-06); // the midpoint back to it is 5.5e-06
    // A rate of -1e-09 is far from the -3e-08 that decays a peak by itself, so only the drop below
    // 9e-06 can cause this decay.
    QTest::newRow("peak, just under 90 % decays")
        << FlarePhase::peak << OptRate(-1e-09) << background << 8.99e-06 << FlarePhase::decay << PhaseEvent::decay;
    QTest::newRow("peak, at 91 % stays peak")
        << FlarePhase::peak << OptRate(-1e-09) << background << 9.1e-06 << FlarePhase::peak << none;
    // The rise test wins over the 90 % rule, although 8e-06 is already below 9e-06.
    QTest::newRow("peak, under 90 % but a rise alert rises")
        << FlarePhase::peak << OptRate(5e-08) << background << 8e-06 << FlarePhase::rising << none;
    // A missing rate stops the step before the scale is looked at.
    QTest::newRow("peak, no rate changes nothing")
        << FlarePhase::peak << OptRate() << background << 8e-06 << FlarePhase::peak << none;
    // The midpoint is inclusive. At 5.5e-06 the class is still C, so the below-C rule could not
    // have ended this decay.
    QTest::newRow("decay, at the midpoint ends")
        << FlarePhase::decay << OptRate(-1e-09) << background << 5.5e-06 << FlarePhase::quiet << none;
    QTest::newRow("decay, above the midpoint stays")
        << FlarePhase::decay << OptRate(-1e-09) << background << 5.6e-06 << FlarePhase::decay << none;
    QTest::newRow("decay, under the midpoint but a rise alert rises")
        << FlarePhase::decay << OptRate(6e-08) << background << 3e-06 << FlarePhase::rising << none;
    // 3e-06 is below the midpoint used in the other rows, but without a pre-flare level there is
    // none to compare with, and class C keeps the other way out closed.
    QTest::newRow("decay, no pre-flare level: no end by the midpoint")
        << FlarePhase::decay << OptRate(-1e-09) << OptRate() << 3e-06 << FlarePhase::decay << none;
    QTest::newRow("quiet ignores the scale")
        << FlarePhase::quiet << OptRate(1e-08) << background << 3e-06 << FlarePhase::quiet << none;
}

void TestFlarePhase::phase_step_by_the_flare_scale()
{
    QFETCH(FlarePhase, prev);
    QFETCH(OptRate, rate);
    QFETCH(OptRate, pre_flare);
    QFETCH(double, newest);
    QFETCH(FlarePhase, phase);
    QFETCH(PhaseEvent, event);

    // The class is derived from the same newest flux that goes into the scale, so the two cannot
    // disagree. The hold counter starts at 0 in each row.
    const PhaseStep step = update_flare_phase(prev, rate, FlareClass::from_flux(newest), 0, FlareScale{1e-05, pre_flare, newest});
    QCOMPARE(step.phase, phase);
    QCOMPARE(step.event, event);
}

void TestFlarePhase::rising_c_class_peaks_after_two_flat_steps()
{
    const FlareClass c1 = FlareClass::from_flux(1e-06);
    const PhaseStep first = update_flare_phase(FlarePhase::rising, 0.0, c1, 0);
    QCOMPARE(first, (PhaseStep{FlarePhase::rising, 1, PhaseEvent::none}));
    // The caller carries the state: phase and counter from the first step are fed into the second.
    // Passing 0 again would restart the hold and never reach the peak.
    const PhaseStep second = update_flare_phase(first.phase, 0.0, c1, first.peak_hold);
    QCOMPARE(second, (PhaseStep{FlarePhase::peak, 0, PhaseEvent::peak}));
    QCOMPARE(phase_event_text(second.event), u"peak"_s);
}

void TestFlarePhase::rising_b_class_gives_up_after_four_falling_steps()
{
    PhaseStep step{FlarePhase::rising, 0, PhaseEvent::none};
    QList<int> counters;
    for (int i = 0; i < 4; ++i) {
        // 5e-07 is B5.0, below C, so two falling steps are not enough to make a peak here.
        step = update_flare_phase(step.phase, -1e-08, FlareClass::from_flux(5e-07), step.peak_hold);
        counters.append(step.peak_hold);
        QCOMPARE(step.event, PhaseEvent::none);
    }
    // The counter climbs to 3, and the fourth step clears it while moving to quiet. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(counters, (QList<int>{1, 2, 3, 0}));
    QCOMPARE(step.phase, FlarePhase::quiet);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFlarePhase)
#include "tst_flarephase.moc"
