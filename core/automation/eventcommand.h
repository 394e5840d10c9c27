#pragma once

#include "core/automation/automationevent.h"
#include "core/tuning.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The user's own command on events, decided without processes: which events
// run it, what it is given, and what happens while one still runs. At most
// one runs per event kind. Until it has run COMMAND_HANG_AFTER the newest
// event of its kind waits for it (an older waiting one is dropped); after
// that it is left to run and every event of its kind is dropped until it ends.

namespace vantrel {

struct CommandChoice
{
    QString program;   // a path, or a name looked up on the user's PATH
    QString arguments; // split into words without a shell: double quotes group, nothing expands
    std::array<bool, AUTOMATION_EVENT_KINDS> on{}; // by AutomationEventKind
    AutomationLevel level = DEFAULT_AUTOMATION_LEVEL;

    bool runs_on(AutomationEventKind kind) const { return on[std::size_t(kind)]; }
    friend bool operator==(const CommandChoice &, const CommandChoice &) = default;
};

// The arguments as words; an unmatched quote runs to the end.
QStringList command_arguments(const QString &arguments);

// The program to start: a text holding a '/' as it stands, else the first
// executable file of that name in the PATH of `environment`; empty when
// there is none.
QString resolve_program(const QString &program, const std::vector<std::string> &environment);

// `environment` ("NAME=value") with the reading's variables set:
// VANTREL_EVENT, VANTREL_CLASS, VANTREL_FLUX, VANTREL_PHASE,
// VANTREL_TIME_UTC, VANTREL_SATELLITE, VANTREL_RADIO_LEVEL ("R2", "none")
// and VANTREL_STATION_BAND with a station. Any of these the user had are
// replaced; a value holds no control character.
std::vector<std::string> command_environment(const AutomationEvent &event,
                                             std::vector<std::string> environment);

class EventCommand final
{
public:
    using Instant = std::chrono::steady_clock::time_point;

    explicit EventCommand(std::chrono::milliseconds hang_after = COMMAND_HANG_AFTER);

    // A new choice forgets which failures were told; commands running go on.
    void set_choice(CommandChoice choice);
    const CommandChoice &choice() const { return m_choice; }

    struct Step
    {
        std::optional<AutomationEvent> run; // start the command for this now
        QString note;                       // for the status and standard error; empty for none
    };
    // An event of the poll.
    Step on_event(const AutomationEvent &event, Instant now);
    // The command started for `kind` could not start: it is told (once for a
    // program and a reason) and the kind is free again.
    Step start_failed(AutomationEventKind kind, const QString &program, const QString &reason);
    // The command of `kind` ended: the event that waited for it, if any.
    Step ended(AutomationEventKind kind, Instant now);

    bool running(AutomationEventKind kind) const { return slot(kind).running; }
    bool any_running() const;

private:
    struct Slot
    {
        bool running = false;
        Instant since;
        std::optional<AutomationEvent> waiting;
        bool drop_told = false;
    };
    Slot &slot(AutomationEventKind kind) { return m_slots[std::size_t(kind)]; }
    const Slot &slot(AutomationEventKind kind) const { return m_slots[std::size_t(kind)]; }
    bool hung(const Slot &slot, Instant now) const { return now - slot.since >= m_hang_after; }
    Step start(Slot &slot, const AutomationEvent &event, Instant now);

    std::chrono::milliseconds m_hang_after;
    CommandChoice m_choice;
    std::array<Slot, AUTOMATION_EVENT_KINDS> m_slots{};
    std::set<std::pair<QString, QString>> m_told;
};

} // namespace vantrel
