#pragma once

#include <cstdint>

// When the simulated feed answers with trouble instead of its file. A tick is
// whatever the run counts in: the replay counts feed minutes, the soak polls.

namespace vantrel::feedsim {

enum class Fault {
    none,
    unavailable,  // 503 with an HTML page, as an overloaded server answers
    half_body,    // the first half of the file, as when it is read while being written
    error_object, // a JSON object where the array belongs
    html_page,    // a maintenance page sent as JSON
};

class FaultSchedule final
{
public:
    // No trouble at all.
    FaultSchedule() = default;
    // Unavailable for every tick from `first` to `last`, both included.
    static FaultSchedule outage(std::int64_t first, std::int64_t last);
    // Unavailable on the last tick of every `unavailable_every`, a broken body
    // on the last of every `broken_every`, rotating through the three kinds;
    // where both fall due, unavailable wins.
    static FaultSchedule sprinkled(int unavailable_every, int broken_every);

    Fault at(std::int64_t tick) const;

private:
    std::int64_t m_outage_first = 1;
    std::int64_t m_outage_last = 0;
    int m_unavailable_every = 0;
    int m_broken_every = 0;
};

} // namespace vantrel::feedsim
