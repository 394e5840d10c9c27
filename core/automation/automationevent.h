#pragma once

#include <QString>

#include <optional>

// What the poll cycle hands to automation after a poll: a flare's class
// change, its peak and its end, and an outage beginning or ending, with the
// reading they describe. The command, the broker and the voice all act on these.

namespace vantrel {

enum class AutomationEventKind {
    class_change,
    peak,
    flare_end,
    outage_begun,
    outage_ended,
};
inline constexpr int AUTOMATION_EVENT_KINDS = 5;

struct AutomationEvent
{
    AutomationEventKind kind = AutomationEventKind::class_change;
    QString flare_class;  // "M5.2"; the peak's class for a peak; "OUTAGE" while no reading
    double flux = 0.0;    // W/m², the flux the class stands for; 0 in an outage
    QString phase;        // "rising", "peak", "decay", "quiet"; empty in an outage
    QString time_utc;     // the reading's time tag ("2026-06-26T12:34:00Z"); empty in an outage
    QString satellite;    // "GOES-18", with " (secondary)" when the fail-over reads it
    int radio_level = 0;  // 0, or R1-R5 as 1-5
    QString station_band; // "HF up to 22 MHz absorbed" at the user's station; empty without one
    QString station_name; // "JO62qm"; empty without a station
    // The flux the user's level is judged by: the class change's new flux,
    // the peak's, or the flare's highest at its end. None for an outage,
    // which every level reports.
    std::optional<double> level_flux;
};

// The reading as home automation sees it after a successful poll.
struct AutomationReading
{
    QString flare_class;
    double flux = 0.0;
    QString phase;
    QString time_utc;
    QString satellite;
    int radio_level = 0;
    QString station_band; // empty without a station

    friend bool operator==(const AutomationReading &, const AutomationReading &) = default;
};

// "class_change", "peak", "flare_end", "outage_begun", "outage_ended".
QString automation_event_name(AutomationEventKind kind);

// From which class flares are acted upon: the user's choice, in the order of
// the settings table's spellings.
enum class AutomationLevel {
    c1,
    m1,
    m5,
    x1,
};
inline constexpr AutomationLevel DEFAULT_AUTOMATION_LEVEL = AutomationLevel::m1;

// "C1.0", "M1.0", "M5.0", "X1.0".
QString automation_level_text(AutomationLevel level);
// Whether the event is one to act on from `level` up.
bool reaches_level(const AutomationEvent &event, AutomationLevel level);

} // namespace vantrel
