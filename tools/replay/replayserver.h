#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A recording of the X-ray feed, replayed one minute at a time: what the feed
// would have answered at each minute of the recording.

namespace vantrel::replay {

struct Record
{
    std::int64_t minute; // minutes since the epoch, UTC
    std::string json;    // the object, minified
};

class Recording
{
public:
    // Reads a body in the feed's own layout; empty with `error` set on failure.
    static std::optional<Recording> load(const std::string &path, std::string &error);

    std::int64_t first_minute() const { return m_records.front().minute; }
    std::int64_t last_minute() const { return m_records.back().minute; }

    // The feed at `minute`: every record up to it, at most the last three days.
    std::string body_at(std::int64_t minute) const;

private:
    std::vector<Record> m_records; // in time order, feed order within a minute
};

// Which minute of the recording is on the air `elapsed` after the start.
std::int64_t replay_minute(std::int64_t start_minute, double speed, std::chrono::duration<double> elapsed);

} // namespace vantrel::replay
