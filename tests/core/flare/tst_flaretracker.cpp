// The tracking decisions of the poll cycle: label texts and colours, the
// status line, peak memory, the rise-onset flag, the flare-log rows in their
// order and the sound of each class change.

#include "core/flare/flaretracker.h"
#include "log/flarelog.h"
#include "tests/support/textlook.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

using OptRate = std::optional<double>;
using OptSound = std::optional<AlertSound>;

const QString LOGGED_AT = u"2026-08-12 10:55:00"_s;
const QString TIME_TAG = u"2026-08-12T08:55:00Z"_s;

// One poll: the newest flux and the rate the series gives (none: a single sample).
struct Poll
{
    double flux;
    OptRate rate;
};
using Polls = QList<Poll>;

// The newest sample carries `flux`; with a rate, one sample a second earlier
// makes the two-point slope equal to it.
FluxSeries series_for(const Poll &poll)
{
    const UtcTime newest = *parse_time_tag(TIME_TAG);
    FluxSeries series;
    if (poll.rate)
        series.push_back({newest - std::chrono::seconds(1), poll.flux - *poll.rate, {16.0, {}}});
    series.push_back({newest, poll.flux, {16.0, {}}});
    return series;
}

FluxReading reading_with_class(const QString &flare_class)
{
    FluxReading reading = FluxReading::from_sample(series_for({1e-06, {}}).back());
    reading.flare_class = FlareClass::parse(flare_class);
    return reading;
}

TrackingState state_of(FlarePhase phase, bool rise_alerted, const std::optional<QString> &last_class = {})
{
    TrackingState state;
    state._phase = phase;
    state._rise_alerted = rise_alerted;
    if (last_class)
        state.last_class = FlareClass::parse(*last_class);
    return state;
}

// A tracker that writes into a temporary flare log with a fixed clock, and
// runs whole polls the way the poll cycle does.
class Harness final
{
public:
    explicit Harness(TrackingState start = {})
        : m_log(m_dir.filePath(u"flares.csv"_s), [] { return QDateTime::fromString(LOGGED_AT, u"yyyy-MM-dd HH:mm:ss"_s); })
        , m_tracker(&m_log, std::move(start))
    {
    }

    struct Result
    {
        PhaseStageOutcome phase;
        ClassChangeOutcome change;
    };

    Result poll(const Poll &poll)
    {
        const FluxSeries series = series_for(poll);
        const FluxReading reading = FluxReading::from_sample(series.back());
        Result result{m_tracker.track_phase(reading, series), m_tracker.check_class_change(reading)};
        m_tracker.remember_class(reading);
        return result;
    }

    // One poll of a feed whose series holds every sample up to the newest.
    Result poll_series(const FluxSeries &series)
    {
        const FluxReading reading = FluxReading::from_sample(series.back());
        Result result{m_tracker.track_phase(reading, series), m_tracker.check_class_change(reading)};
        m_tracker.remember_class(reading);
        return result;
    }

    QStringList notes() const
    {
        QStringList notes;
        for (const FlareLogRow &row : m_log.read_rows().to_list())
            notes.append(row.note);
        return notes;
    }

    FlareLogRows rows() const { return m_log.read_rows().to_list(); }
    const TrackingState &state() const { return m_tracker.state(); }

private:
    QTemporaryDir m_dir;
    FlareLog m_log;
    FlareTracker m_tracker;
};

// One sample a minute from 08:00 (at most an hour of them), tagged as the feed tags them.
FluxSeries minute_series(const QList<double> &fluxes)
{
    FluxSeries series;
    for (qsizetype minute = 0; minute < fluxes.size(); ++minute) {
        const QString tag = u"2026-08-12T08:%1:00Z"_s.arg(minute, 2, 10, QChar(u'0'));
        series.push_back({*parse_time_tag(tag), fluxes[minute], {16.0, {}}});
    }
    return series;
}

// Polls once a minute, each poll seeing the series up to that minute; the last poll's result.
Harness::Result poll_each_minute(Harness &harness, const FluxSeries &series)
{
    Harness::Result last;
    for (std::size_t minute = 1; minute <= series.size(); ++minute)
        last = harness.poll_series(FluxSeries(series.begin(), series.begin() + std::ptrdiff_t(minute)));
    return last;
}

FlareLogRows peak_rows(const FlareLogRows &rows)
{
    FlareLogRows peaks;
    for (const FlareLogRow &row : rows) {
        if (row.note.startsWith(u"peak:"_s))
            peaks.append(row);
    }
    return peaks;
}

constexpr TextLook RED_BOLD = bold_look(palette::X_CLASS);
constexpr TextLook ORANGE_BOLD = bold_look(palette::M_CLASS);
constexpr TextLook CYAN_BOLD = bold_look(palette::LOW_FLUX);

} // namespace

Q_DECLARE_METATYPE(OptRate)
Q_DECLARE_METATYPE(OptSound)
Q_DECLARE_METATYPE(Polls)
Q_DECLARE_METATYPE(std::optional<QString>)

Q_DECLARE_METATYPE(FlarePhase)

class TestFlareTracker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rise_label_data();
    void rise_label();
    void phase_label_data();
    void phase_label();

    void status_line_data();
    void status_line();
    void peak_then_decay_remembers_the_peak();
    void peak_row_describes_the_highest_sample_of_the_rise();
    void second_rise_from_the_decay_starts_a_new_maximum();
    void slow_decline_decays_and_ends_by_the_flare_scale();
    void plateau_near_the_top_stays_at_peak();
    void strong_rise_in_the_decay_measures_a_new_flare();
    void falling_hold_writes_no_rise_onset();

    void quiet_rate_rearms_rise_onset_data();
    void quiet_rate_rearms_rise_onset();
    void class_change_within_b_writes_rise_onset_twice();
    void rising_above_b_writes_no_rise_onset();
    void phase_row_comes_before_class_change_row();

    void class_change_sound_data();
    void class_change_sound();
    void same_class_writes_nothing();
};

void TestFlareTracker::rise_label_data()
{
    QTest::addColumn<OptRate>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextLook>("look");

    QTest::newRow("no rate") << OptRate() << u"Rise Rate: -"_s << plain_look("gray");
    QTest::newRow("exactly 3e-07") << OptRate(3e-07) << u"Rise Rate: +3.00e-07/s"_s << RED_BOLD;
    QTest::newRow("2.9e-07") << OptRate(2.9e-07) << u"Rise Rate: +2.90e-07/s"_s << ORANGE_BOLD;
    QTest::newRow("exactly 5e-08") << OptRate(5e-08) << u"Rise Rate: +5.00e-08/s"_s << ORANGE_BOLD;
    QTest::newRow("1e-09") << OptRate(1e-09) << u"Rise Rate: +1.00e-09/s"_s << plain_look(palette::LOW_FLUX);
    QTest::newRow("zero") << OptRate(0.0) << u"Rise Rate: +0.00e+00/s"_s << plain_look(palette::MUTED);
    QTest::newRow("falling") << OptRate(-3.5e-08) << u"Rise Rate: -3.50e-08/s"_s
                             << plain_look(palette::MUTED);
}

void TestFlareTracker::rise_label()
{
    QFETCH(OptRate, rate);
    QFETCH(QString, text);
    QFETCH(TextLook, look);
    QCOMPARE(rise_label_text(rate), text);
    QCOMPARE(rise_look(rate), look);
}

void TestFlareTracker::phase_label_data()
{
    QTest::addColumn<FlarePhase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextLook>("look");

    QTest::newRow("quiet") << FlarePhase::quiet << u"Phase: QUIET"_s << plain_look(palette::MUTED);
    QTest::newRow("rising") << FlarePhase::rising << u"Phase: RISING"_s << ORANGE_BOLD;
    QTest::newRow("peak") << FlarePhase::peak << u"Phase: PEAK"_s << RED_BOLD;
    QTest::newRow("decay") << FlarePhase::decay << u"Phase: DECAY"_s << CYAN_BOLD;
}

void TestFlareTracker::phase_label()
{
    QFETCH(FlarePhase, phase);
    QFETCH(QString, text);
    QFETCH(TextLook, look);
    QCOMPARE(phase_label_text(phase), text);
    QCOMPARE(phase_look(phase), look);
}

void TestFlareTracker::status_line_data()
{
    QTest::addColumn<Polls>("polls");
    QTest::addColumn<QString>("status");
    QTest::addColumn<TextLook>("look");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QStringList>("notes");

    const TextLook orange = ORANGE_BOLD;
    QTest::newRow("quiet") << Polls{{2e-06, 0.0}} << u"Status: OK"_s << bold_look("limegreen")
                           << u"Phase: QUIET"_s << QStringList{u"class_change"_s};
    QTest::newRow("strong rise at exactly 3e-07")
        << Polls{{2 * 3e-07, 3e-07}} << u"Status: STRONG RISE - possible flare onset"_s << orange << u"Phase: RISING"_s
        << QStringList{u"rise_onset:+3.00e-07/s"_s, u"class_change"_s};
    QTest::newRow("rise at 2.9e-07")
        << Polls{{2.3e-05, 2.9e-07}} << u"Status: RISING - possible flare onset"_s << orange << u"Phase: RISING"_s
        << QStringList{u"class_change"_s};
    QTest::newRow("rise from quiet at exactly 5e-08")
        << Polls{{2 * 5e-08, 5e-08}} << u"Status: RISING - possible flare onset"_s << orange << u"Phase: RISING"_s
        << QStringList{u"rise_onset:+5.00e-08/s"_s, u"class_change"_s};
    QTest::newRow("rising through a gap in the feed, class B")
        << Polls{{2e-07, 6e-08}, {2e-07, {}}} << u"Status: RISING - possible flare onset"_s << orange
        << u"Phase: RISING"_s
        << QStringList{u"rise_onset:+6.00e-08/s"_s, u"class_change"_s};
    QTest::newRow("rising at M2.3")
        << Polls{{2.3e-05, 4e-07}, {2.3e-05, 1e-07}} << u"Status: RISING - possible flare onset"_s << orange
        << u"Phase: RISING"_s << QStringList{u"class_change"_s};
    // The hold turns the phase to peak; the row waits for the peak's confirmation.
    QTest::newRow("peak event") << Polls{{4.5e-06, 6e-08}, {4.5e-06, 0.0}, {4.5e-06, 0.0}}
                                << u"Status: AT PEAK - C4.5"_s << RED_BOLD << u"Phase: PEAK"_s
                                << QStringList{u"class_change"_s};
    QTest::newRow("at peak shows the highest sample so far")
        << Polls{{4.5e-06, 6e-08}, {4.5e-06, 0.0}, {4.5e-06, 0.0}, {4.6e-06, -1e-08}}
        << u"Status: AT PEAK - C4.6"_s << RED_BOLD << u"Phase: PEAK"_s
        << QStringList{u"class_change"_s, u"class_change"_s};
    QTest::newRow("decay event") << Polls{{4.5e-06, 6e-08}, {4.5e-06, 0.0}, {4.5e-06, 0.0}, {3.1e-06, -5e-08}}
                                 << u"Status: DECAYING (from C4.5 peak 4.500e-06)"_s << CYAN_BOLD
                                 << u"Phase: DECAY"_s
                                 << QStringList{u"class_change"_s, u"peak:C4.5:4.500e-06"_s, u"decay:C3.1"_s,
                                                u"class_change"_s};
    // Risen from 1.5e-06: 3.1e-06 is above the midpoint back to it.
    QTest::newRow("decay in progress")
        << Polls{{4.5e-06, 3e-06}, {4.5e-06, 0.0}, {4.5e-06, 0.0}, {3.1e-06, -5e-08}, {3.1e-06, 0.0}}
        << u"Status: DECAY in progress"_s << CYAN_BOLD << u"Phase: DECAY"_s
        << QStringList{u"class_change"_s, u"peak:C4.5:4.500e-06"_s, u"decay:C3.1"_s, u"class_change"_s};
}

void TestFlareTracker::status_line()
{
    QFETCH(Polls, polls);
    QFETCH(QString, status);
    QFETCH(TextLook, look);
    QFETCH(QString, phase);
    QFETCH(QStringList, notes);

    Harness harness;
    Harness::Result last;
    for (const Poll &poll : polls)
        last = harness.poll(poll);
    QCOMPARE(last.phase.status.text, status);
    QCOMPARE(last.phase.status.look, look);
    QCOMPARE(last.phase.phase.text, phase);
    QCOMPARE(harness.notes(), notes);
}

void TestFlareTracker::peak_then_decay_remembers_the_peak()
{
    Harness harness;
    harness.poll({4.5e-06, 6e-08});
    harness.poll({4.5e-06, 0.0});
    const Harness::Result peak = harness.poll({4.5e-06, 0.0});
    QCOMPARE(peak.phase.event, PhaseEvent::peak);
    QVERIFY(peak.phase.row_notes.isEmpty());
    QCOMPARE(harness.state()._peak_class, std::nullopt);

    // A fast fall confirms the peak: its row, then the decay's.
    const Harness::Result decay = harness.poll({3.1e-06, -5e-08});
    QCOMPARE(decay.phase.row_notes, (QStringList{u"peak:C4.5:4.500e-06"_s, u"decay:C3.1"_s}));
    QCOMPARE(harness.state()._peak_class, FlareClass::parse(u"C4.5"));
    QCOMPARE(harness.state()._peak_flux, 4.5e-06);

    // Back to quiet below C, and a new rise: the peak stays remembered.
    harness.poll({9e-07, 0.0});
    QCOMPARE(harness.state()._phase, FlarePhase::quiet);
    harness.poll({9e-07, 1e-07});
    QCOMPARE(harness.state()._phase, FlarePhase::rising);
    QCOMPARE(harness.state()._peak_class, FlareClass::parse(u"C4.5"));
    QCOMPARE(harness.state()._peak_flux, 4.5e-06);
}

void TestFlareTracker::peak_row_describes_the_highest_sample_of_the_rise()
{
    // 08:02 turns rising, 08:03 tops out at M5.0, 08:04 and 08:05 fall and
    // complete the hold at M4.0; 08:06 falls fast and confirms the peak: its
    // row is the 08:03 sample, not the reading of the poll that wrote it.
    Harness harness;
    const Harness::Result peak =
        poll_each_minute(harness, minute_series({1e-06, 1e-06, 2e-05, 5e-05, 4.8e-05, 4e-05}));
    QCOMPARE(peak.phase.event, PhaseEvent::peak);
    QCOMPARE(peak.phase.status.text, u"Status: AT PEAK - M5.0"_s);
    QVERIFY(peak_rows(harness.rows()).isEmpty());

    const FluxSeries whole = minute_series({1e-06, 1e-06, 2e-05, 5e-05, 4.8e-05, 4e-05, 2e-05});
    const Harness::Result decay = harness.poll_series(whole);
    QCOMPARE(decay.phase.status.text, u"Status: DECAYING (from M5.0 peak 5.000e-05)"_s);
    const FlareLogRow expected{LOGGED_AT, u"2026-08-12T08:03:00Z"_s, u"GOES-16"_s, u"5.000e-05"_s, u"M5.0"_s,
                               u"peak:M5.0:5.000e-05"_s};
    QCOMPARE(peak_rows(harness.rows()), FlareLogRows{expected});
    // Written in the poll of 08:06, after the row of 08:05 and before that
    // poll's decay and class change: rows stay in writing order.
    const FlareLogRows rows = harness.rows();
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[4].event_time + u' ' + rows[4].note, u"2026-08-12T08:05:00Z class_change"_s);
    QCOMPARE(rows[5], expected);
    QCOMPARE(rows[6].event_time + u' ' + rows[6].note, u"2026-08-12T08:06:00Z decay:M2.0"_s);
    QCOMPARE(rows[7].event_time + u' ' + rows[7].note, u"2026-08-12T08:06:00Z class_change"_s);
    QCOMPARE(harness.state()._peak_class, FlareClass::parse(u"M5.0"));
    QCOMPARE(harness.state()._peak_flux, 5e-05);
}

void TestFlareTracker::second_rise_from_the_decay_starts_a_new_maximum()
{
    // A first flare tops out at M5.0 (08:03) and decays to M1.9; a second rise
    // from there (08:08) tops out lower, at M3.6 (08:09), and completes its
    // hold at M3.3 (08:11) and falls fast (08:12). Its peak row describes
    // its own maximum.
    Harness harness;
    poll_each_minute(harness, minute_series({1e-06, 1e-06, 2e-05, 5e-05, 4.8e-05, 4e-05, 2e-05, 1.9e-05,
                                             3.5e-05, 3.6e-05, 3.4e-05, 3.3e-05, 2e-05}));
    QCOMPARE(harness.state()._phase, FlarePhase::decay);
    const FlareLogRows peaks = peak_rows(harness.rows());
    QCOMPARE(peaks.size(), 2);
    QCOMPARE(peaks[0].note, u"peak:M5.0:5.000e-05"_s);
    const FlareLogRow expected{LOGGED_AT, u"2026-08-12T08:09:00Z"_s, u"GOES-16"_s, u"3.600e-05"_s, u"M3.6"_s,
                               u"peak:M3.6:3.600e-05"_s};
    QCOMPARE(peaks[1], expected);
    QCOMPARE(harness.state()._peak_class, FlareClass::parse(u"M3.6"));
    QCOMPARE(harness.state()._peak_flux, 3.6e-05);
}

namespace {

// An M5.0 flare from a C1.0 background: a rise at 08:03-08:04, then a decline
// of 1.2e-06 W/m² a minute (-2e-08/s, never a decay by the rate) for the
// minutes given, then whatever follows.
QList<double> slow_m_flare(int declining_minutes, const QList<double> &after = {})
{
    QList<double> fluxes{1e-06, 1e-06, 1e-06, 2e-05, 5e-05};
    for (int minute = 1; minute <= declining_minutes; ++minute)
        fluxes.append(5e-05 - minute * 1.2e-06);
    return fluxes + after;
}

// Polls the minutes of `series` from `from` on, once each, as the poll after
// poll_each_minute() up to the minute before would.
Harness::Result poll_minutes_from(Harness &harness, const FluxSeries &series, qsizetype from)
{
    Harness::Result last;
    for (qsizetype minute = from; minute < qsizetype(series.size()); ++minute)
        last = harness.poll_series(FluxSeries(series.begin(), series.begin() + minute + 1));
    return last;
}

} // namespace

void TestFlareTracker::slow_decline_decays_and_ends_by_the_flare_scale()
{
    // The hold completes at 08:06 (4.76e-05). At 08:09 the flux, 4.40e-05,
    // is the first at or below 90 % of the 5.0e-05 top: the decay row. At
    // 08:25, 2.48e-05 is the first at or below the midpoint back to the
    // 1.0e-06 background (2.55e-05): quiet, with no row of its own.
    const FluxSeries flare = minute_series(slow_m_flare(30));
    Harness harness;
    poll_each_minute(harness, FluxSeries(flare.begin(), flare.begin() + 9));
    QCOMPARE(harness.state()._phase, FlarePhase::peak);
    const Harness::Result decay = poll_minutes_from(harness, FluxSeries(flare.begin(), flare.begin() + 10), 9);
    QCOMPARE(decay.phase.event, PhaseEvent::decay);
    QCOMPARE(decay.phase.status.text, u"Status: DECAYING (from M5.0 peak 5.000e-05)"_s);
    QCOMPARE(harness.notes().filter(u"decay:"_s), QStringList{u"decay:M4.4"_s});
    // The turn to decay confirms the peak: its row comes first.
    QCOMPARE(decay.phase.row_notes, (QStringList{u"peak:M5.0:5.000e-05"_s, u"decay:M4.4"_s}));
    QCOMPARE(peak_rows(harness.rows()).first().event_time, u"2026-08-12T08:04:00Z"_s);

    poll_minutes_from(harness, FluxSeries(flare.begin(), flare.begin() + 25), 10);
    QCOMPARE(harness.state()._phase, FlarePhase::decay);
    const qsizetype rows_before = harness.rows().size();
    const Harness::Result quiet = poll_minutes_from(harness, FluxSeries(flare.begin(), flare.begin() + 26), 25);
    QCOMPARE(quiet.phase.phase.text, u"Phase: QUIET"_s);
    QCOMPARE(quiet.phase.status.text, u"Status: OK"_s);
    QVERIFY(quiet.phase.row_notes.isEmpty());
    QCOMPARE(harness.state().m_pre_flare, std::optional(1e-06));
    QCOMPARE(harness.rows().size(), rows_before + 1); // the class change of 08:25 only
}

void TestFlareTracker::plateau_near_the_top_stays_at_peak()
{
    // Flat at 95 % of the top for a quarter of an hour: still the peak.
    Harness harness;
    QList<double> fluxes{1e-06, 1e-06, 1e-06, 2e-05, 5e-05};
    for (int minute = 0; minute < 15; ++minute)
        fluxes.append(4.75e-05);
    const Harness::Result last = poll_each_minute(harness, minute_series(fluxes));
    QCOMPARE(last.phase.phase.text, u"Phase: PEAK"_s);
    QCOMPARE(last.phase.status.text, u"Status: AT PEAK - M5.0"_s);
    QVERIFY(harness.notes().filter(u"decay:"_s).isEmpty());
}

void TestFlareTracker::strong_rise_in_the_decay_measures_a_new_flare()
{
    // The M5.0 decays from 08:09 and is at 3.08e-05 at 08:20, above its
    // midpoint; a strong rise at 08:21 starts a new flare whose pre-flare
    // level is the lowest of the 15 minutes before it (08:20), not the first
    // flare's background, and whose top is its own (M9.0 at 08:22).
    const FluxSeries flares = minute_series(slow_m_flare(16, {7e-05, 9e-05, 8.9e-05, 8.8e-05}));
    Harness harness;
    poll_each_minute(harness, FluxSeries(flares.begin(), flares.begin() + 21));
    QCOMPARE(harness.state()._phase, FlarePhase::decay);
    poll_minutes_from(harness, FluxSeries(flares.begin(), flares.begin() + 22), 21);
    QCOMPARE(harness.state()._phase, FlarePhase::rising);
    QCOMPARE(harness.state().m_rise_start, parse_time_tag(u"2026-08-12T08:21:00Z"_s));
    QVERIFY(harness.state().m_pre_flare);
    QCOMPARE(*harness.state().m_pre_flare, flares.at(20).flux);

    const Harness::Result last = poll_minutes_from(harness, flares, 22);
    QCOMPARE(harness.state()._phase, FlarePhase::peak);
    QCOMPARE(harness.state().m_rise_top->flux, 9e-05);
    QCOMPARE(last.phase.status.text, u"Status: AT PEAK - M9.0"_s);
    // The first flare's peak only: the second's is not confirmed yet.
    QCOMPARE(peak_rows(harness.rows()).size(), 1);
}

void TestFlareTracker::falling_hold_writes_no_rise_onset()
{
    // A C7 precursor: a strong rise at 08:02, then the flux falls back into
    // B while the rising phase waits out its hold. Those falling polls are
    // no rise onset.
    Harness harness;
    poll_each_minute(harness, minute_series({2e-07, 2e-07, 7e-06, 6e-07, 5e-07, 4e-07, 3e-07}));
    for (const QString &note : harness.notes())
        QVERIFY2(!note.startsWith(u"rise_onset:-"_s), qPrintable(note));
}

void TestFlareTracker::quiet_rate_rearms_rise_onset_data()
{
    QTest::addColumn<OptRate>("rate");
    QTest::addColumn<bool>("still_alerted");

    QTest::newRow("1.4e-08 clears") << OptRate(1.4e-08) << false;
    QTest::newRow("exactly 1.5e-08 keeps") << OptRate(1.5e-08) << true;
    QTest::newRow("4.9e-08 keeps") << OptRate(4.9e-08) << true;
    QTest::newRow("zero clears") << OptRate(0.0) << false;
    QTest::newRow("falling clears") << OptRate(-2e-08) << false;
    QTest::newRow("no rate keeps") << OptRate() << true;
}

void TestFlareTracker::quiet_rate_rearms_rise_onset()
{
    QFETCH(OptRate, rate);
    QFETCH(bool, still_alerted);

    Harness harness(state_of(FlarePhase::quiet, true, u"A0.0"_s));
    // Both samples real fluxes (a zero or negative one is the instrument not
    // seeing) whose difference is exactly the rate: twice the rate newest,
    // or the fall's size when falling.
    double flux = 1e-08;
    if (rate && *rate != 0.0)
        flux = *rate > 0 ? 2 * *rate : -*rate;
    const Harness::Result result = harness.poll({flux, rate});
    QCOMPARE(result.phase.rise_rate, rate);
    QCOMPARE(result.phase.status.text, u"Status: OK"_s);
    QCOMPARE(harness.state()._rise_alerted, still_alerted);
    QVERIFY(harness.notes().isEmpty());
}

void TestFlareTracker::class_change_within_b_writes_rise_onset_twice()
{
    Harness harness;
    harness.poll({3.0e-07, 0.0});
    QCOMPARE(harness.notes(), QStringList{u"class_change"_s});
    QVERIFY(!harness.state()._rise_alerted);

    // The rise changes the class text in the poll that writes rise_onset: the
    // class change clears the flag at once.
    harness.poll({3.2e-07, 6e-08});
    QCOMPARE(harness.notes().mid(1), (QStringList{u"rise_onset:+6.00e-08/s"_s, u"class_change"_s}));
    QVERIFY(!harness.state()._rise_alerted);

    // The same sample again: still rising at B3.2, so a second rise_onset row.
    harness.poll({3.2e-07, 6e-08});
    QCOMPARE(harness.notes().mid(3), QStringList{u"rise_onset:+6.00e-08/s"_s});
    QVERIFY(harness.state()._rise_alerted);

    // Further polls with that class text write nothing.
    harness.poll({3.2e-07, 6e-08});
    harness.poll({3.2e-07, 2e-08});
    QCOMPARE(harness.notes().size(), 4);
    QVERIFY(harness.state()._rise_alerted);
}

void TestFlareTracker::rising_above_b_writes_no_rise_onset()
{
    // Flag clear, phase rising, class M2.3: no rise_onset row.
    Harness harness(state_of(FlarePhase::rising, false, u"M2.3"_s));
    const Harness::Result result = harness.poll({2.3e-05, 1e-07});
    QVERIFY(result.phase.row_notes.isEmpty());
    QVERIFY(!harness.state()._rise_alerted);
    QVERIFY(harness.notes().isEmpty());
}

void TestFlareTracker::phase_row_comes_before_class_change_row()
{
    Harness harness(state_of(FlarePhase::rising, false, u"C4.4"_s));
    harness.poll({4.5e-06, 0.0});
    harness.poll({4.5e-06, 0.0});
    QCOMPARE(harness.state()._phase, FlarePhase::peak);
    QCOMPARE(harness.notes(), QStringList{u"class_change"_s});

    // Peak to decay while the class text changes: decay row, then class_change,
    // both describing the same reading (a tracker started in the rise has
    // measured no top to confirm).
    harness.poll({3.1e-06, -5e-08});
    const FlareLogRows all = harness.rows();
    QCOMPARE(all.size(), 3);
    const FlareLogRow expected_decay{LOGGED_AT, TIME_TAG, u"GOES-16"_s, u"3.100e-06"_s, u"C3.1"_s, u"decay:C3.1"_s};
    FlareLogRow expected_change = expected_decay;
    expected_change.note = u"class_change"_s;
    QCOMPARE(all[1], expected_decay);
    QCOMPARE(all[2], expected_change);
}

void TestFlareTracker::class_change_sound_data()
{
    QTest::addColumn<std::optional<QString>>("last_class");
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<OptSound>("sound");

    using S = AlertSound;
    QTest::newRow("first poll A0.0") << std::optional<QString>() << u"A0.0"_s << OptSound();
    QTest::newRow("first poll M1.0") << std::optional<QString>() << u"M1.0"_s << OptSound(S::m);
    QTest::newRow("B9.9 to C1.0") << std::optional<QString>(u"B9.9"_s) << u"C1.0"_s << OptSound(S::c);
    QTest::newRow("C1.0 to C1.1") << std::optional<QString>(u"C1.0"_s) << u"C1.1"_s << OptSound(S::c);
    QTest::newRow("M1.2 to C8.0") << std::optional<QString>(u"M1.2"_s) << u"C8.0"_s << OptSound(S::c);
    QTest::newRow("C1.0 to B9.9") << std::optional<QString>(u"C1.0"_s) << u"B9.9"_s << OptSound();
    QTest::newRow("M9.9 to X1.0") << std::optional<QString>(u"M9.9"_s) << u"X1.0"_s << OptSound(S::x);
    QTest::newRow("X4.8 to X4.9") << std::optional<QString>(u"X4.8"_s) << u"X4.9"_s << OptSound(S::x);
    QTest::newRow("X4.9 to X5.0") << std::optional<QString>(u"X4.9"_s) << u"X5.0"_s << OptSound(S::x5);
    QTest::newRow("X9.9 to X10.0") << std::optional<QString>(u"X9.9"_s) << u"X10.0"_s << OptSound(S::x10);
    QTest::newRow("X49.9 to X50.0") << std::optional<QString>(u"X49.9"_s) << u"X50.0"_s << OptSound(S::x50);
    QTest::newRow("X50.0 to X50.1") << std::optional<QString>(u"X50.0"_s) << u"X50.1"_s << OptSound(S::x50);
    QTest::newRow("X1.2 to M9.9") << std::optional<QString>(u"X1.2"_s) << u"M9.9"_s << OptSound(S::m);
    QTest::newRow("M9.9 to M10.0") << std::optional<QString>(u"M9.9"_s) << u"M10.0"_s << OptSound(S::m);
}

void TestFlareTracker::class_change_sound()
{
    QFETCH(std::optional<QString>, last_class);
    QFETCH(QString, flare_class);
    QFETCH(OptSound, sound);

    QTemporaryDir dir;
    FlareLog log(dir.filePath(u"flares.csv"_s));
    FlareTracker tracker(&log, state_of(FlarePhase::quiet, true, last_class));
    const ClassChangeOutcome outcome = tracker.check_class_change(reading_with_class(flare_class));
    QVERIFY(outcome.changed);
    QCOMPARE(outcome.sound, sound);
    QVERIFY(!tracker.state()._rise_alerted);
    const FlareLogRows rows = log.read_rows().to_list();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].note, u"class_change"_s);
    QCOMPARE(rows[0].flare_class, flare_class);
}

void TestFlareTracker::same_class_writes_nothing()
{
    Harness harness;
    for (int i = 0; i < 5; ++i) {
        const Harness::Result result = harness.poll({2.3e-05, 0.0});
        QCOMPARE(result.change.changed, i == 0);
        QCOMPARE(result.change.sound, i == 0 ? OptSound(AlertSound::m) : OptSound());
    }
    QCOMPARE(harness.notes(), QStringList{u"class_change"_s});
    QCOMPARE(harness.state().last_class, FlareClass::parse(u"M2.3"));
}

QTEST_GUILESS_MAIN(TestFlareTracker)
#include "tst_flaretracker.moc"
