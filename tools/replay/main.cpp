// vantrel-replay: serves a recorded X-ray feed on 127.0.0.1 as if it were
// live, advancing one minute of data every 60/N seconds, so the monitor can
// be rehearsed on a real or synthetic flare.

#include "replayserver.h"

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace vantrel::replay;
using Clock = std::chrono::steady_clock;

namespace {

struct Options
{
    std::string day_file;
    std::string regions_file;
    std::string start; // HH:MM on the recording's first day
    double speed = 1.0;
    int port = 0;
    std::string outage; // HH:MM-HH:MM: the feed answers 503 for these minutes
};

[[noreturn]] void usage(const char *message)
{
    std::fprintf(stderr,
                 "%s\nusage: vantrel-replay --day FILE.json [--start HH:MM] [--speed N] [--port P]\n"
                 "                      [--regions FILE.json] [--outage HH:MM-HH:MM]\n",
                 message);
    std::exit(2);
}

Options parse_options(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            usage(("missing value for " + name).c_str());
        const std::string value = argv[++i];
        if (name == "--day")
            options.day_file = value;
        else if (name == "--regions")
            options.regions_file = value;
        else if (name == "--start")
            options.start = value;
        else if (name == "--speed")
            options.speed = std::atof(value.c_str());
        else if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--outage")
            options.outage = value;
        else
            usage(("unknown option " + name).c_str());
    }
    if (options.day_file.empty())
        usage("--day is required");
    if (!(options.speed > 0))
        usage("--speed must be positive");
    return options;
}

// "HH:MM" as minutes of the day; -1 when it does not read.
int minute_of_day(const std::string &text)
{
    int hours = 0;
    int minutes = 0;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> hours >> colon >> minutes) || colon != ':' || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse_options(argc, argv);
    std::string error;
    const auto recording = Recording::load(options.day_file, error);
    if (!recording) {
        std::fprintf(stderr, "vantrel-replay: %s: %s\n", options.day_file.c_str(), error.c_str());
        return 1;
    }
    const std::int64_t first_day = recording->first_minute() / 1440 * 1440;
    std::int64_t start = recording->first_minute();
    if (!options.start.empty()) {
        const int offset = minute_of_day(options.start);
        if (offset < 0)
            usage("--start takes HH:MM");
        start = first_day + offset;
    }
    std::int64_t outage_from = 1, outage_to = 0;
    if (!options.outage.empty()) {
        const auto dash = options.outage.find('-');
        const int from = minute_of_day(options.outage.substr(0, dash));
        const int to = dash == std::string::npos ? -1 : minute_of_day(options.outage.substr(dash + 1));
        if (from < 0 || to < 0)
            usage("--outage takes HH:MM-HH:MM");
        outage_from = first_day + from;
        outage_to = first_day + to;
    }
    const std::string regions = options.regions_file.empty() ? std::string() : read_file(options.regions_file);

    const auto started = Clock::now();
    const auto current_minute = [&] { return replay_minute(start, options.speed, Clock::now() - started); };
    std::mutex cache_mutex;
    std::int64_t cached_minute = -1;
    std::string cached_body;

    httplib::Server server;
    server.Get("/json/goes/primary/xrays-3-day.json", [&](const httplib::Request &request, httplib::Response &response) {
        const std::int64_t minute = std::min(current_minute(), recording->last_minute());
        if (minute >= outage_from && minute <= outage_to) {
            response.status = 503;
            response.set_content("replayed outage", "text/plain");
            return;
        }
        // One validator per replayed minute, as a static file server gives.
        const std::string etag = "\"m" + std::to_string(minute) + "\"";
        response.set_header("ETag", etag);
        if (request.get_header_value("If-None-Match") == etag) {
            response.status = 304;
            return;
        }
        std::lock_guard lock(cache_mutex);
        if (cached_minute != minute) {
            cached_body = recording->body_at(minute);
            cached_minute = minute;
        }
        response.set_content(cached_body, "application/json");
    });
    if (!regions.empty()) {
        server.Get("/json/solar_regions.json", [&](const httplib::Request &, httplib::Response &response) {
            response.set_content(regions, "application/json");
        });
    }

    const int port = options.port > 0 ? (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1)
                                      : server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "vantrel-replay: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("VANTREL_SWPC_URL=http://127.0.0.1:%d\n", port);
    std::fflush(stdout);

    std::thread listener([&] { server.listen_after_bind(); });
    // One replayed minute past the end, so the last sample is polled, then stop.
    while (current_minute() <= recording->last_minute() + 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    listener.join();
    std::printf("vantrel-replay: end of the recording\n");
    return 0;
}
