// The flare history over a year of logging: 300,000 rows of every class and
// every kind of note. Reading the log, one refresh of the window, a row
// followed as a poll appends it, sorting, and opening it through the
// monitor's toggle. The window reads the log off the GUI thread; the rounds
// that read it time the read up to the rows shown.

#include "bench/benchapplication.h"
#include "app/flareapp.h"
#include "core/flare/flareclass.h"
#include "core/text/timetag.h"
#include "log/flarelog.h"
#include "tests/support/historyparts.h"
#include "tests/support/monitorparts.h"
#include "ui/history/flarehistorywindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int YEAR_OF_ROWS = 300000;

// A log as a year of activity writes it: one row a minute, classes from A to
// X50, and the four kinds of note.
QByteArray year_of_log()
{
    std::mt19937 random(20260812);
    std::uniform_real_distribution<double> exponent(-8.0, -2.6); // A0 to beyond X50
    std::uniform_real_distribution<double> mantissa(1.0, 9.99);
    QDateTime logged(QDate(2025, 8, 1), QTime(0, 0), Qt::UTC);
    QByteArray text = QByteArray(vantrel::FLARE_LOG_HEADER) + vantrel::platform::LINE_TERMINATOR;
    text.reserve(90 * YEAR_OF_ROWS);
    for (int i = 0; i < YEAR_OF_ROWS; ++i) {
        logged = logged.addSecs(60);
        const double flux = mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
        const QString cls = vantrel::flux_to_class(flux);
        const QString flux_text = vantrel::format_flux(flux);
        QString note;
        switch (i % 5) {
        case 0: note = u"peak:%1:%2"_s.arg(cls, flux_text); break;
        case 1: note = u"decay:"_s + cls; break;
        case 2: note = u"rise_onset:+%1/s"_s.arg(1.5e-8 * (i % 17 + 1), 0, 'e', 2); break;
        case 3: note = u"rise_onset:-"_s; break;
        default: note = u"class_change"_s; break;
        }
        const QString line = logged.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u',' + logged.toString(Qt::ISODate)
                             + u",GOES-"_s + (i % 2 ? u"16"_s : u"18"_s) + u',' + flux_text + u',' + cls + u','
                             + note;
        text += line.toUtf8() + vantrel::platform::LINE_TERMINATOR;
    }
    return text;
}

// One data folder with the generated log, shared by every benchmark.
const QTemporaryDir &data_folder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        QFile file(d->filePath(u"flares.csv"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(year_of_log());
        return d;
    }();
    return *dir;
}

QString log_path()
{
    return data_folder().filePath(u"flares.csv"_s);
}

// Times the first round of a benchmark in the process: the one that meets
// memory never touched before, as a user's first opening does. Later rounds
// reuse memory the allocator kept and are much faster on these machines.
class FirstRound final
{
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop()
    {
        if (m_ms < 0)
            m_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }
    void report(benchmark::State &state) const { state.counters["first_ms"] = m_ms; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_ms = -1;
};

// Runs `start` and returns once the window has read the log and shows its rows.
// Runs the event loop until the window has read the log. Its read always
// answers through the event loop, so a read started just before is waited for.
void wait_until_loaded(vantrel::FlareHistoryWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &vantrel::FlareHistoryWindow::loaded, &loop, &QEventLoop::quit);
    loop.exec();
}

void read_by(vantrel::FlareHistoryWindow &window, const std::function<void()> &start)
{
    start();
    wait_until_loaded(window);
}

void report_peak_memory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

void BM_HistoryReadFlareLog(benchmark::State &state)
{
    const vantrel::FlareLog log(log_path());
    vantrel::FlareLogTable rows;
    static FirstRound first; // kept over the runs the library makes
    for (auto _ : state) {
        state.PauseTiming();
        rows = {}; // releasing the previous rows is the caller's cost, not the reader's
        state.ResumeTiming();
        first.start();
        rows = log.read_rows();
        benchmark::DoNotOptimize(rows.size());
        first.stop();
    }
    first.report(state);
    state.counters["rows"] = double(rows.size());
    report_peak_memory(state);
}
BENCHMARK(BM_HistoryReadFlareLog)->Unit(benchmark::kMillisecond);

void BM_HistoryRefresh(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::FlareHistoryWindow window(log_path());
    read_by(window, [&window] { window.show(); }); // its first refresh
    QCoreApplication::processEvents();
    static FirstRound first; // kept over the runs the library makes
    for (auto _ : state) {
        first.start();
        read_by(window, [&window] { window.refresh(); });
        QCoreApplication::processEvents(); // the table lays itself out and paints
        first.stop();
    }
    first.report(state);
    state.counters["rows"] = double(window.rows().size());
    report_peak_memory(state);
}
BENCHMARK(BM_HistoryRefresh)->Unit(benchmark::kMillisecond);

// When the generated log's last row happened.
QDateTime last_logged()
{
    return QDateTime(QDate(2025, 8, 1), QTime(0, 0), Qt::UTC).addSecs(60 * qint64(YEAR_OF_ROWS));
}

// SWPC's list fetched a minute after the log's last row: a busy week of 150
// flares, one every 67 minutes, the newest still in progress.
std::shared_ptr<const vantrel::FlareList> busy_week_list()
{
    auto list = std::make_shared<vantrel::FlareList>();
    const auto fetched = vantrel::parse_time_tag(last_logged().addSecs(60).toString(Qt::ISODate));
    list->fetched_at = *fetched;
    const auto week_start = list->fetched_at - std::chrono::days(7);
    constexpr int FLARES = 150;
    for (int i = 0; i < FLARES; ++i) {
        vantrel::OfficialFlare flare;
        flare.begin = week_start + std::chrono::minutes(67 * i);
        flare.begin_class = u"C1.4"_s;
        if (i < FLARES - 1) {
            flare.peak = flare.begin + std::chrono::minutes(9);
            flare.end = flare.begin + std::chrono::minutes(24);
            flare.peak_class = u"M2.5"_s;
            flare.peak_flux = 2.53e-05;
        }
        list->flares.push_back(flare);
    }
    return list;
}

// One row appended as a poll appends it, then shown by the open window: the
// written line is taken as the writer reports it, the row goes where the sort
// puts it, and nothing copies the log. With argument 1 the window also has SWPC's list of the
// log's last week in its other tab, as History fetches it while open, and
// the new row is matched with it. Budget 1 ms for both (scripts/bench). The
// repaint that follows costs the same at any length of log: it is reported
// apart (repaint_ms), not timed.
void BM_HistoryFollowAppendedRow(benchmark::State &state)
{
    ensure_bench_application();
    QTemporaryDir dir; // rows are added: a log of its own
    const QString path = dir.filePath(u"flares.csv"_s);
    QFile::copy(log_path(), path);
    vantrel::FlareLog log(path);
    vantrel::FlareHistoryWindow window(path);
    read_by(window, [&window] { window.show(); });
    if (state.range(0) == 1)
        window.set_flare_list(busy_week_list());
    history_table(window)->sortByColumn(3, Qt::AscendingOrder); // by flux: a binary search per row
    QCoreApplication::processEvents();
    vantrel::FluxReading reading;
    reading.outage = false;
    reading.sat.number = 16;
    reading.flux = 2.3e-04;
    reading.flare_class = vantrel::FlareClass::from_flux(reading.flux);
    double repaint_ms = 0;
    int minute = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A minute of its own each: a row repeating the last is not written.
        reading.time = last_logged().addSecs(60 * ++minute).toString(Qt::ISODate);
        log.log_flare_event(reading, u"class_change"_s);
        const std::optional<vantrel::LogAppend> written = log.take_appended();
        state.ResumeTiming();
        window.follow_written(*written); // as the monitor hands a poll's rows on
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        repaint_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["repaint_ms"] =
        repaint_ms / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["rows"] = double(window.rows().size());
    report_peak_memory(state);
}
BENCHMARK(BM_HistoryFollowAppendedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on a column header, over a year of rows, alternating the direction:
// the flux by value (3), the event time in time order (1), the class by value
// (4). Budget 50 ms for flux and class (scripts/bench): the GUI thread is
// held for all of it.
void BM_HistorySortByColumn(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::FlareHistoryWindow window(log_path());
    read_by(window, [&window] { window.show(); });
    QCoreApplication::processEvents();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        history_table(window)->sortByColumn(int(state.range(0)), order);
        QCoreApplication::processEvents();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["rows"] = double(window.rows().size());
}
BENCHMARK(BM_HistorySortByColumn)->Arg(3)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_HistoryOpenThroughToggle(benchmark::State &state)
{
    ensure_bench_application();
    vantrel::Settings settings;
    // Nothing listens there: the monitor's first poll fails at once.
    settings.set_host(vantrel::Host::SwpcData, u"http://127.0.0.1:9"_s);
    vantrel::FlareApp monitor({vantrel::DataPaths::in_folder(data_folder().path()), settings});
    poll_timer(monitor)->stop();
    static FirstRound first; // kept over the runs the library makes
    for (auto _ : state) {
        first.start();
        // The first click also makes the monitor's windows, which come after its first paint.
        button(monitor, "toggle_history_btn")->click();
        wait_until_loaded(*history_window());
        QCoreApplication::processEvents();
        first.stop();
        state.PauseTiming();
        button(monitor, "toggle_history_btn")->click(); // hide again for the next round
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    first.report(state);
    state.counters["rows"] = double(history_window()->rows().size());
    report_peak_memory(state);
}
BENCHMARK(BM_HistoryOpenThroughToggle)->Unit(benchmark::kMillisecond);

} // namespace
