// vantrel-replay: serves a recorded X-ray feed on 127.0.0.1 as if it were
// live, advancing one minute of data every 60/N seconds, so the monitor can
// be rehearsed on a real or synthetic flare.

#include "tools/feedsim/feedserver.h"
#include "tools/feedsim/issuedfiles.h"
#include "tools/feedsim/recording.h"
#include "tools/feedsim/replayclock.h"
#include "tools/feedsim/satellitepair.h"

#include "feeds/flarelistfeed.h"
#include "feeds/regionfeed.h"
#include "feeds/spaceweatherfeed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace vantrel::feedsim;

namespace {

// The recording's minutes an option names, as "HH:MM" on its first day.
struct MinuteSpan
{
    // Both ends are minutes since the epoch, not of the day: span_of has already added the day's
    // start.
    std::int64_t first;
    std::int64_t last;
};

void print_line(FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stream);
    // Flushed at once: into a pipe stdout is buffered in blocks, and a script waiting for the URL
    // line could wait until the replay ends.
    std::fflush(stream);
}

// Does not return, so main may use the value it has just checked without an else. Exit code 2
// marks a wrong command line; main returns 1 when a recording does not load or the port does not
// open.
[[noreturn]] void fail_usage(const QString &message)
{
    print_line(stderr, message + QStringLiteral("\n(vantrel-replay --help lists the options)"));
    std::exit(2);
}

// "HH:MM" as minutes of the day.
std::optional<int> minute_of_day(QStringView text)
{
    // Without a colon this is -1: the hours then come from an empty view and the minutes from the
    // whole text, both within bounds, and the check below turns the input down. "08:55" gives 8 *
    // 60 + 55 = 535.
    const qsizetype colon = text.indexOf(u':');
    bool hours_ok = false;
    bool minutes_ok = false;
    const int hours = text.first(std::max<qsizetype>(colon, 0)).toInt(&hours_ok);
    const int minutes = text.sliced(colon + 1).toInt(&minutes_ok);
    if (colon < 0 || !hours_ok || !minutes_ok || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

// "HH:MM-HH:MM" on the day starting at `first_day` (a minute since the epoch).
std::optional<MinuteSpan> span_of(const QString &text, std::int64_t first_day)
{
    // "08:30" has one end and "08:30-09:00-10:00" has three, and both give nothing. "08:30-09:00"
    // becomes first_day + 510 and first_day + 540.
    const QStringList ends = text.split(u'-');
    const auto from = minute_of_day(ends.value(0));
    const auto to = ends.size() == 2 ? minute_of_day(ends.value(1)) : std::nullopt;
    if (!from || !to)
        return std::nullopt;
    return MinuteSpan{first_day + *from, first_day + *to};
}

// Empty when the file does not read.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-replay"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a recorded X-ray feed on 127.0.0.1 as if it were live and prints\n"
                       "VANTREL_SWPC_URL=... for the monitor; stops after the recording's last minute."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption day({QStringLiteral("day")},
                                 QStringLiteral("The recording (the feed's JSON layout)."),
                                 QStringLiteral("FILE.json"));
    const QCommandLineOption start({QStringLiteral("start")},
                                   QStringLiteral("Where to start, on the recording's first day "
                                                  "(default: its first minute)."),
                                   QStringLiteral("HH:MM"));
    const QCommandLineOption speed({QStringLiteral("speed")},
                                   QStringLiteral("Replayed minutes per real minute (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption port({QStringLiteral("port")},
                                  QStringLiteral("The port to listen on (default: any free one)."),
                                  QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption regions({QStringLiteral("regions")},
                                     QStringLiteral("Also serve this region feed."),
                                     QStringLiteral("FILE.json"));
    const QCommandLineOption flares({QStringLiteral("flares")},
                                    QStringLiteral("Also serve this SWPC flare list."),
                                    QStringLiteral("FILE.json"));
    const QCommandLineOption outage({QStringLiteral("outage")},
                                    QStringLiteral("Answer 503 for these minutes of the first day."),
                                    QStringLiteral("HH:MM-HH:MM"));
    const QCommandLineOption secondary(
        {QStringLiteral("secondary")},
        QStringLiteral("Also serve a secondary satellite's feed, made from the "
                       "recording: satellite N, fluxes a few per cent higher."),
        QStringLiteral("N"));
    const QCommandLineOption eclipse(
        {QStringLiteral("eclipse")},
        QStringLiteral("The primary is in eclipse (fluxes of 0) for these minutes "
                       "of the first day."),
        QStringLiteral("HH:MM-HH:MM"));
    // The space weather beside the X-rays: the proton flux, the 1-minute Kp,
    // the scales and the alerts follow the replayed minute; the 3-hour Kp is
    // served as it is.
    const QCommandLineOption protons({QStringLiteral("protons")},
                                     QStringLiteral("Also serve this recording of the integral proton flux, "
                                                    "up to the minute on the air."),
                                     QStringLiteral("FILE.json"));
    const QCommandLineOption kp_minute(
        {QStringLiteral("kp-minute")},
        QStringLiteral("Also serve this recording of the 1-minute Kp estimate, "
                       "up to the minute on the air."),
        QStringLiteral("FILE.json"));
    const QCommandLineOption kp({QStringLiteral("kp")}, QStringLiteral("Also serve this 3-hour Kp file."),
                                QStringLiteral("FILE.json"));
    const QCommandLineOption scales({QStringLiteral("scales")},
                                    QStringLiteral("Also serve this noaa-scales.json, or an array of them, each "
                                                   "from its \"now\" time on."),
                                    QStringLiteral("FILE.json"));
    const QCommandLineOption alerts({QStringLiteral("alerts")},
                                    QStringLiteral("Also serve this alerts.json, each message from its issue time on."),
                                    QStringLiteral("FILE.json"));
    parser.addOptions({day, start, speed, port, regions, flares, outage, secondary, eclipse, protons,
                       kp_minute, kp, scales, alerts});
    // parse, unlike process, neither prints nor exits on an error, which leaves both to
    // fail_usage. It also leaves --help to the check below, which has to come before the one for
    // --day so that --help works alone.
    if (!parser.parse(QCoreApplication::arguments()))
        fail_usage(parser.errorText());
    if (parser.isSet(help))
        parser.showHelp();
    if (!parser.positionalArguments().isEmpty())
        fail_usage(QStringLiteral("unexpected argument ") + parser.positionalArguments().first());
    if (!parser.isSet(day))
        fail_usage(QStringLiteral("--day is required"));
    bool speed_ok = false;
    const double minutes_per_minute = parser.value(speed).toDouble(&speed_ok);
    // The negated comparison turns down NaN too, which a plain test for <= 0 would let through.
    if (!speed_ok || !(minutes_per_minute > 0))
        fail_usage(QStringLiteral("--speed must be positive"));
    bool port_ok = false;
    const int port_number = parser.value(port).toInt(&port_ok);
    // 0, the default, passes the check: it asks for any free port.
    if (!port_ok || port_number < 0 || port_number > 65535)
        fail_usage(QStringLiteral("--port takes a port number"));

    QString error;
    const QByteArray recorded = read_file(parser.value(day));
    auto recording = Recording::from_json(recorded, error);
    if (!recording) {
        print_line(stderr, QStringLiteral("vantrel-replay: %1: %2").arg(parser.value(day), error));
        return 1;
    }
    // Midnight UTC of the recording's first day, as a minute since the epoch. --start, --eclipse
    // and --outage count from it, not from the first sample: in a recording that begins at 06:00,
    // --start 08:55 is still midnight + 535.
    const std::int64_t first_day = day_of(recording->first_minute()) * MINUTES_PER_DAY;
    std::int64_t start_minute = recording->first_minute();
    if (parser.isSet(start)) {
        const auto offset = minute_of_day(parser.value(start));
        if (!offset)
            fail_usage(QStringLiteral("--start takes HH:MM"));
        start_minute = first_day + *offset;
    }
    std::optional<Recording> second;
    if (parser.isSet(secondary)) {
        bool satellite_ok = false;
        const int satellite = parser.value(secondary).toInt(&satellite_ok);
        if (!satellite_ok || satellite <= 0)
            fail_usage(QStringLiteral("--secondary takes a satellite number"));
        // Made from the bytes as read, not from `recording`, so the eclipse below darkens the
        // primary alone and the secondary keeps its fluxes. Only the satellite number is given;
        // the gain stays at its default of 1.04, which turns a flux of 1e-4 into 1.04e-4.
        second = Recording::from_json(secondary_recording(recorded, {satellite}), error);
    }
    if (parser.isSet(eclipse)) {
        const auto window = span_of(parser.value(eclipse), first_day);
        if (!window)
            fail_usage(QStringLiteral("--eclipse takes HH:MM-HH:MM"));
        // The rewriting leaves the time tags alone, so first_day and start_minute, taken from the
        // recording before this, still fit the new one.
        recording = Recording::from_json(eclipsed_recording(recorded, window->first, window->last), error);
    }
    FaultSchedule faults;
    if (parser.isSet(outage)) {
        const auto window = span_of(parser.value(outage), first_day);
        if (!window)
            fail_usage(QStringLiteral("--outage takes HH:MM-HH:MM"));
        faults = FaultSchedule::outage(window->first, window->last);
    }

    // Replayed time runs from here, so reading the files below uses up some of it. At speed 60 a
    // real second is a replayed minute: 2.5 s after this line the clock stands at start_minute +
    // 2.
    const ReplayClock clock(start_minute, minutes_per_minute);
    // Past its end the recording stays at its last minute.
    FeedServer server([&](std::int64_t minute) { return recording->body_at(minute); },
                      [&] { return std::min(clock.minute_now(), recording->last_minute()); },
                      {FeedServer::Validators::minute_tag, 0});
    // The schedule is captured by value, so the answer does not depend on the local. The
    // recordings and the clock are captured by reference instead; declared before the server, they
    // are destroyed after it.
    server.set_faults([faults](std::int64_t minute) { return faults.at(minute); });
    if (second)
        server.serve_secondary([&](std::int64_t minute) { return second->body_at(minute); });
    // The six-hour files, which the monitor fetches after its first poll.
    server.serve_recent([&](std::int64_t minute) { return recording->body_at(minute, RECENT_SPAN_MINUTES); },
                        second ? FeedServer::Bodies([&](std::int64_t minute) {
                            return second->body_at(minute, RECENT_SPAN_MINUTES);
                        })
                               : FeedServer::Bodies());
    const QByteArray region_feed = parser.isSet(regions) ? read_file(parser.value(regions)) : QByteArray();
    // A file that cannot be read and an option not given both end as an empty array here, and the
    // path is then not set up. The flare list below works the same way.
    if (!region_feed.isEmpty())
        server.serve_json(vantrel::REGIONS_PATH, region_feed);
    const QByteArray flare_list = parser.isSet(flares) ? read_file(parser.value(flares)) : QByteArray();
    if (!flare_list.isEmpty())
        server.serve_json(vantrel::FLARE_LIST_PATH, flare_list);
    if (parser.isSet(kp))
        server.serve_json(vantrel::KP_PATH, read_file(parser.value(kp)));
    // The scales and the alerts as they stood at the minute on the air.
    const IssuedScales issued_scales(parser.isSet(scales) ? read_file(parser.value(scales)) : QByteArray());
    // `issued_scales` is made outside this block, from an empty array without the option, because
    // the answer goes on referring to it after the block ends. The alerts below follow the same
    // pattern.
    if (parser.isSet(scales))
        server.serve_timed_json(vantrel::SCALES_PATH,
                                [&](std::int64_t minute) { return issued_scales.body_at(minute); });
    const IssuedAlerts issued_alerts(parser.isSet(alerts) ? read_file(parser.value(alerts)) : QByteArray());
    if (parser.isSet(alerts))
        server.serve_timed_json(vantrel::ALERTS_PATH,
                                [&](std::int64_t minute) { return issued_alerts.body_at(minute); });
    std::vector<Recording> timed;
    // One place for each option in the loop. A third option needs a larger number: growing the
    // vector would move its recordings and leave the pointers in earlier answers dangling.
    timed.reserve(2);
    for (const auto &[option, path] : {std::pair{&protons, vantrel::PROTONS_PRIMARY_PATH},
                                       std::pair{&kp_minute, vantrel::KP_MINUTE_PATH}}) {
        if (!parser.isSet(*option))
            continue;
        auto file = Recording::from_json(read_file(parser.value(*option)), error);
        if (!file) {
            print_line(stderr, QStringLiteral("vantrel-replay: %1: %2").arg(parser.value(*option), error));
            return 1;
        }
        // `file` ends with this pass of the loop, so the recording moves into the vector, and the
        // answer holds a pointer to the element there.
        timed.push_back(std::move(*file));
        // Reserved above: the recording stays where the server's answers find it.
        server.serve_timed_json(
            path, [file = &timed.back()](std::int64_t minute) { return file->body_at(minute); });
    }
    // Comes after the serve calls, so the first request already finds the paths in place.
    if (!server.start(port_number)) {
        print_line(stderr, QStringLiteral("vantrel-replay: cannot listen on 127.0.0.1:%1").arg(port_number));
        return 1;
    }
    // The address is asked of the server because port_number may be 0. Errors go to stderr, so a
    // script can take this as the first line on stdout.
    print_line(stdout, QStringLiteral("VANTREL_SWPC_URL=") + server.host_url());

    // One replayed minute past the end, so the last sample is polled, then stop.
    while (clock.minute_now() <= recording->last_minute() + 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // With a last minute of 1439 the loop still runs at 1440 and ends at 1441, so the last body is
    // on the air for two replayed minutes, 120 s at speed 1. The stop comes before the return
    // because the issued files and `timed`, declared after the server, are destroyed before it
    // while its answers still refer to them.
    server.stop();
    print_line(stdout, QStringLiteral("vantrel-replay: end of the recording"));
    return 0;
}
