// Real GOES days through the poll cycle, one poll a data minute, each poll
// with the feed up to that minute: the M8.2 of 2024-05-07 and every C flare
// of the quiet days of 2026 (tests/data holds the hours around each), rising
// as NOAA's rule finds them, one peak row at each flare's highest sample,
// then decay and quiet.

#include "core/flare/flareclass.h"
#include "core/flare/flarerowwriter.h"
#include "core/poll/pollcycle.h"
#include "feeds/fluxfeed.h"

#include "tests/support/loopbackserver.h"

#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A row as the poll cycle writes it: the sample it describes and its note,
// and the minute of the poll that wrote it.
struct Row
{
    QString written_at;
    QString time;
    QString note;
};

class RecordingWriter final : public FlareRowWriter
{
public:
    void log_flare_event(const FluxReading &entry, const QString &note) override
    {
        rows.push_back({minute, entry.time.mid(11, 5), note});
    }
    std::vector<Row> rows;
    QString minute;
};

struct Replay
{
    FluxSeries day;
    std::vector<Row> rows;
    QHash<QString, QString> phase_at;  // by "HH:MM", after the minute's last poll
    QHash<QString, QString> begin_at;  // the flare's begin as the tracker has it then
    QHash<QString, QString> status_at; // after the minute's first poll
};

QString minute_of(const FluxSample &sample)
{
    return sample.time_tag().mid(11, 5);
}

Replay replay(const QString &file, int polls_per_minute = 1)
{
    Replay result;
    result.day = parse_flux_feed(read_fixture(source_file(u"tests/data/"_s + file))).series;
    RecordingWriter writer;
    PollCycle cycle(&writer);
    for (std::size_t minute = 0; minute < result.day.size(); ++minute) {
        const FluxSeries seen(result.day.begin(), result.day.begin() + std::ptrdiff_t(minute + 1));
        const auto fetch =
            std::make_shared<const FluxFetch>(FluxFetch{FluxReading::from_sample(seen.back()), seen, {}, {}, {}});
        writer.minute = minute_of(seen.back());
        for (int poll = 0; poll < polls_per_minute; ++poll) {
            const PollOutcome outcome = cycle.run(fetch);
            if (poll == 0)
                result.status_at.insert(writer.minute, outcome.status.text);
        }
        result.phase_at.insert(writer.minute, phase_text(cycle.state()._phase));
        if (cycle.state().m_rise_start)
            result.begin_at.insert(writer.minute, format_clock_minutes(*cycle.state().m_rise_start));
    }
    result.rows = writer.rows;
    return result;
}

// The minute NOAA's rule knows a flare that begins at `begin`: the climb from
// there, strictly increasing a minute at a time, is four samples long or more
// and its newest more than 1.4 times its first.
QString found_by_the_rule(const FluxSeries &day, const QString &begin)
{
    const auto first =
        std::find_if(day.begin(), day.end(), [&](const FluxSample &s) { return minute_of(s) == begin; });
    for (auto it = first; it != day.end() && std::next(it) != day.end(); ++it) {
        const auto next = std::next(it);
        if (!(next->flux > it->flux) || next->time - it->time != std::chrono::minutes(1))
            return {};
        if (next - first >= 3 && next->flux > 1.4 * first->flux && first->flux >= 1e-07)
            return minute_of(*next);
    }
    return {};
}

// The highest sample from `from` to `to`, as a peak row's note and time.
QString highest_between(const FluxSeries &day, const QString &from, const QString &to)
{
    const FluxSample *top = nullptr;
    for (const FluxSample &sample : day) {
        if (minute_of(sample) >= from && minute_of(sample) <= to && (!top || sample.flux > top->flux))
            top = &sample;
    }
    if (!top)
        return {};
    return minute_of(*top) + u" peak:%1:%2"_s.arg(flux_to_class(top->flux), format_flux(top->flux));
}

QStringList rows_between(const Replay &replay, const QString &from, const QString &to, QStringView prefix)
{
    QStringList found;
    for (const Row &row : replay.rows) {
        if (row.written_at >= from && row.written_at <= to && row.note.startsWith(prefix))
            found << row.time + u' ' + row.note;
    }
    return found;
}

// The phases a flare passed through from `from` to `to`, each once, in order.
QStringList phases_between(const Replay &replay, const QString &from, const QString &to)
{
    QStringList phases;
    for (const FluxSample &sample : replay.day) {
        const QString minute = minute_of(sample);
        if (minute < from || minute > to)
            continue;
        const QString phase = replay.phase_at.value(minute);
        if (phases.isEmpty() || phases.last() != phase)
            phases << phase;
    }
    return phases;
}

QString minute_before(const Replay &replay, const QString &minute)
{
    const auto at = std::find_if(replay.day.begin(), replay.day.end(),
                                 [&](const FluxSample &s) { return minute_of(s) == minute; });
    return at == replay.day.begin() || at == replay.day.end() ? QString() : minute_of(*std::prev(at));
}

} // namespace

class TestRealFlares final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flares_as_noaa_dates_them_data();
    void flares_as_noaa_dates_them();
    void m8_flare_at_ten_second_polls();
    void rise_onset_from_b_on_a_quiet_day();

private:
    const Replay &day(const QString &file)
    {
        if (!m_days.contains(file))
            m_days.insert(file, replay(file));
        return m_days[file];
    }
    QHash<QString, Replay> m_days;
};

void TestRealFlares::flares_as_noaa_dates_them_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("begin");     // the flare's begin: the first minute of its climb
    QTest::addColumn<QString>("found");     // the minute the phase turns rising
    QTest::addColumn<QStringList>("peaks"); // the flare's peak rows, the last at its highest sample
    QTest::addColumn<QString>("quiet");     // the first minute quiet again

    const auto add = [](const char *day, const char *begin, const char *found, QStringList peaks,
                        const char *quiet) {
        const QString file = QString::fromLatin1(day);
        QTest::addRow("%s %s", file.section(u'-', 2, 4).toLatin1().constData(), begin)
            << file << QString::fromLatin1(begin) << QString::fromLatin1(found) << peaks
            << QString::fromLatin1(quiet);
    };
    const char *const may07 = "goes18-secondary-2024-05-07-1555-1710-1m.json";
    add(may07, "16:21", "16:27", {u"16:30 peak:M8.2:8.189e-05"_s}, "16:35");

    const char *const jul29 = "goes18-primary-2026-07-29-flares-1m.json";
    add(jul29, "17:19", "17:23", {u"17:24 peak:C1.3:1.316e-06"_s}, "17:28");
    // Two hours of slow climb to 20:40; seven minutes without a higher
    // sample confirm that peak, and the plateau climbs again to 21:00.
    add(jul29, "19:51", "20:26", {u"20:40 peak:C1.6:1.613e-06"_s, u"21:00 peak:C1.7:1.666e-06"_s}, "21:31");

    const char *const jul31 = "goes18-primary-2026-07-31-flares-1m.json";
    add(jul31, "01:21", "01:27", {u"01:29 peak:C1.8:1.832e-06"_s}, "01:37");
    add(jul31, "02:27", "02:38", {u"02:39 peak:C2.4:2.356e-06"_s}, "02:49");
    add(jul31, "02:57", "03:11", {u"03:16 peak:C3.1:3.106e-06"_s}, "03:32");
    add(jul31, "06:41", "06:45", {u"06:47 peak:C2.4:2.441e-06"_s}, "07:04");
    add(jul31, "08:28", "08:32", {u"08:34 peak:C1.5:1.479e-06"_s}, "08:40");
    add(jul31, "11:09", "11:12", {u"11:19 peak:C2.4:2.371e-06"_s}, "11:29");
    // Below 90 % of its 11:41 top at 11:43 (a decay, which confirms it), the
    // flux climbs again from there, too soon for another flare, to 11:47.
    add(jul31, "11:36", "11:39", {u"11:41 peak:C2.5:2.516e-06"_s, u"11:47 peak:C4.0:3.999e-06"_s}, "11:57");
    add(jul31, "13:46", "13:54", {u"13:57 peak:C1.7:1.704e-06"_s}, "14:04");
    add(jul31, "17:59", "18:09", {u"18:13 peak:C1.7:1.664e-06"_s}, "18:24");
    // A bump in the decay, 19 minutes after the top, that is no climb of its own.
    add(jul31, "18:54", "19:28", {u"19:50 peak:C1.8:1.755e-06"_s, u"20:13 peak:C1.8:1.840e-06"_s}, "20:25");

    const char *const aug01 = "goes18-primary-2026-08-01-flares-1m.json";
    add(aug01, "20:02", "20:08", {u"20:11 peak:C2.0:2.046e-06"_s}, "20:34");
    add(aug01, "22:18", "22:33", {u"22:40 peak:C2.5:2.504e-06"_s}, "22:49");

    const char *const aug02 = "goes18-primary-2026-08-02-flares-1m.json";
    add(aug02, "00:23", "00:27", {u"00:33 peak:C4.1:4.095e-06"_s}, "00:39");
    add(aug02, "01:55", "01:58", {u"02:02 peak:C1.6:1.643e-06"_s}, "02:16");
    add(aug02, "05:22", "05:27", {u"05:35 peak:C6.4:6.357e-06"_s}, "05:41");
    add(aug02, "14:40", "14:52", {u"14:59 peak:C1.3:1.292e-06"_s}, "15:13");

    add("goes18-primary-2026-08-03-flares-1m.json", "11:28", "11:33", {u"11:33 peak:C1.4:1.404e-06"_s},
        "11:43");

    const char *const aug04 = "goes18-primary-2026-08-04-flares-1m.json";
    add(aug04, "11:52", "11:57", {u"11:58 peak:C1.3:1.294e-06"_s}, "12:02");
    add(aug04, "14:02", "14:07", {u"14:08 peak:C1.1:1.077e-06"_s}, "14:12");
    // One minute at C: the flare's top reached C, wherever the flux falls to.
    add(aug04, "15:22", "15:33", {u"15:34 peak:C1.2:1.184e-06"_s}, "15:38");

    add("goes18-primary-2026-08-05-flares-1m.json", "05:51", "06:02", {u"06:22 peak:C1.7:1.697e-06"_s},
        "06:58");
    add("goes18-primary-2026-08-06-flares-1m.json", "19:21", "19:26", {u"19:29 peak:C1.0:1.018e-06"_s},
        "19:33");
}

void TestRealFlares::flares_as_noaa_dates_them()
{
    QFETCH(QString, file);
    QFETCH(QString, begin);
    QFETCH(QString, found);
    QFETCH(QStringList, peaks);
    QFETCH(QString, quiet);
    const Replay &replay = day(file);

    // Rising in the very minute NOAA's rule knows the flare, begun where its climb began.
    QCOMPARE(found_by_the_rule(replay.day, begin), found);
    QCOMPARE(replay.phase_at.value(minute_before(replay, found)), u"quiet"_s);
    QCOMPARE(replay.phase_at.value(found), u"rising"_s);
    QCOMPARE(replay.begin_at.value(found), begin);

    // Rising, peak, decay, quiet; the peak rows written in between, the last
    // one the flare's highest sample.
    QCOMPARE(phases_between(replay, found, quiet),
             (QStringList{u"rising"_s, u"peak"_s, u"decay"_s, u"quiet"_s}));
    QCOMPARE(rows_between(replay, found, quiet, u"peak:"), peaks);
    QCOMPARE(peaks.last(), highest_between(replay.day, begin, quiet));
    QCOMPARE(rows_between(replay, found, quiet, u"decay:").size(), 1);
}

void TestRealFlares::m8_flare_at_ten_second_polls()
{
    // Six polls a minute see the same minutes: the same begin, the same
    // rising minute, the same one peak row, before the decay row.
    const Replay replay = ::replay(u"goes18-secondary-2024-05-07-1555-1710-1m.json"_s, 6);
    QCOMPARE(replay.phase_at.value(u"16:26"_s), u"quiet"_s);
    QCOMPARE(replay.phase_at.value(u"16:27"_s), u"rising"_s);
    QCOMPARE(replay.begin_at.value(u"16:27"_s), u"16:21"_s);
    QCOMPARE(rows_between(replay, u"16:21"_s, u"17:10"_s, u"peak:"),
             QStringList{u"16:30 peak:M8.2:8.189e-05"_s});
    const QStringList phase_rows = rows_between(replay, u"16:21"_s, u"17:10"_s, u"decay:") +
                                   rows_between(replay, u"16:21"_s, u"17:10"_s, u"rise_onset:");
    QCOMPARE(phase_rows, QStringList{u"16:31 decay:M7.5"_s});
    QCOMPARE(replay.status_at.value(u"16:30"_s), u"Status: STRONG RISE - possible flare onset"_s);
    QCOMPARE(replay.phase_at.value(u"16:31"_s), u"decay"_s);
    QCOMPARE(replay.phase_at.value(u"16:36"_s), u"quiet"_s);
}

void TestRealFlares::rise_onset_from_b_on_a_quiet_day()
{
    // The C1.1 of 2026-08-04 climbs from B6.6 at 14:02; the rule finds it at
    // 14:07, still B9.4, and the rise onset is written then, with the rate.
    const Replay &replay = day(u"goes18-primary-2026-08-04-flares-1m.json"_s);
    QCOMPARE(rows_between(replay, u"14:00"_s, u"14:20"_s, u"rise_onset:"),
             QStringList{u"14:07 rise_onset:+1.52e-09/s"_s});
}

QTEST_GUILESS_MAIN(TestRealFlares)
#include "tst_realflares.moc"
