// SWPC's flare list: the parse of a busy week's body, its size on the wire,
// and the matching of the list with a year of flare-log rows, as History
// does at every refresh while it has a list.

#include "core/flarelist/flarelistmatch.h"
#include "feeds/flarelistfeed.h"
#include "log/flarelog.h"
#include "log/flarelogevents.h"
#include "tools/feedsim/gzip.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <chrono>

namespace {

constexpr int BUSY_WEEK_FLARES = 150;
constexpr int YEAR_OF_ROWS = 300000;

const QDateTime WEEK_START(QDate(2026, 12, 9), QTime(0, 0), Qt::UTC);

QByteArray tag(const QDateTime &time)
{
    return time.toString(Qt::ISODate).toLatin1();
}

// A week of flares in the list's own shape, one every 67 minutes, as a very
// active week of the solar maximum has them; the newest still in progress.
QByteArray busy_week()
{
    QByteArray body = "[";
    for (int i = 0; i < BUSY_WEEK_FLARES; ++i) {
        const QDateTime begin = WEEK_START.addSecs(i * 67 * 60);
        if (i > 0)
            body += ", ";
        const bool going = i == BUSY_WEEK_FLARES - 1;
        const QByteArray peak = going ? "\"Unk\"" : '"' + tag(begin.addSecs(9 * 60)) + '"';
        const QByteArray end = going ? "\"Unk\"" : '"' + tag(begin.addSecs(24 * 60)) + '"';
        body += "{\"time_tag\": \"" + tag(begin) + "\", \"begin_time\": \"" + tag(begin) +
                "\", \"begin_class\": \"C1.4\", \"max_time\": " + peak +
                ", \"max_class\": " + (going ? "null" : "\"M2.5\"") +
                ", \"max_xrlong\": " + (going ? "null" : "2.53e-05") + ", \"max_ratio_time\": " + peak +
                ", \"max_ratio\": 0.0213, \"current_int_xrlong\": 0.0187" + ", \"end_time\": " + end +
                ", \"end_class\": " + (going ? "null" : "\"C4.1\"") + ", \"satellite\": 16}";
    }
    return body + "]";
}

void BM_ParseFlareList(benchmark::State &state)
{
    const QByteArray body = busy_week();
    std::size_t flares = 0;
    for (auto _ : state) {
        const std::optional<vantrel::FlareList> list = vantrel::parse_flare_list(body);
        flares = list ? list->flares.size() : 0;
        benchmark::DoNotOptimize(flares);
    }
    state.counters["flares"] = double(flares);
    state.counters["bytes"] = double(body.size());
    state.counters["gzip_bytes"] = double(vantrel::feedsim::gzip(body, 6).size());
}
BENCHMARK(BM_ParseFlareList)->Unit(benchmark::kMicrosecond);

// A year of log rows, one a minute, the last week of them in the list's week.
QByteArray year_of_log()
{
    QByteArray text = QByteArray(vantrel::FLARE_LOG_HEADER) + '\n';
    text.reserve(90 * YEAR_OF_ROWS);
    const QDateTime first = WEEK_START.addSecs(qint64(7 * 24 * 60 - YEAR_OF_ROWS) * 60);
    for (int i = 0; i < YEAR_OF_ROWS; ++i) {
        const QDateTime event = first.addSecs(qint64(i) * 60);
        const bool peak = i % 97 == 0;
        text += "2026-01-01 00:00:00," + tag(event) + ",16,2.400e-05,M2.4," +
                (peak ? QByteArray("peak:M2.4:2.400e-05") : QByteArray("class_change")) + '\n';
    }
    return text;
}

void BM_MatchFlareListWithYearOfLog(benchmark::State &state)
{
    const vantrel::FlareLogTable rows = vantrel::FlareLogTable::parse(year_of_log());
    vantrel::FlareList list = *vantrel::parse_flare_list(busy_week());
    list.fetched_at = *vantrel::parse_time_tag(std::string_view("2026-12-16T00:00:00Z"));
    std::size_t unlisted = 0;
    for (auto _ : state) {
        const std::vector<vantrel::LoggedEvent> events =
            vantrel::logged_events(rows, vantrel::flare_list_earliest(list));
        const vantrel::FlareListMatch match =
            vantrel::match_flare_list(list.flares, events, vantrel::flare_list_coverage(list));
        unlisted = match.unlisted_rows.size();
        benchmark::DoNotOptimize(unlisted);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["unlisted"] = double(unlisted);
}
BENCHMARK(BM_MatchFlareListWithYearOfLog)->Unit(benchmark::kMillisecond);

} // namespace
