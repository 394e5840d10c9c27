/*
 * Decides when the user's command runs and what it is given, without starting anything itself.
 * EventCommand keeps one slot per event kind; on_event(), start_failed() and ended() update it and
 * return a step holding an event to run, a note to tell, or nothing. The caller must answer a step
 * that has a run with start_failed() or, later, ended(), or the slot stays taken. The free
 * functions find the program and build its arguments and environment.
 */
#include "core/automation/eventcommand.h"

#include "core/flare/flareclass.h"
#include "core/radio/radioblackout.h"
#include "core/text/numbertext.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MAX_VALUE_CHARS = 200;

// Cuts to 200 characters before control characters such as newlines are dropped, so the result may
// be shorter than the limit.
std::string safe_value(const QString &text)
{
    QString value = text.left(MAX_VALUE_CHARS);
    value.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return value.toStdString();
}

std::string name_of(const std::string &entry)
{
    return entry.substr(0, entry.find('='));
}

QString seconds_text(std::chrono::milliseconds span)
{
    return fixed_text(double(span.count()) / 1000.0, 0) + u" s"_s;
}

} // namespace

QStringList command_arguments(const QString &arguments)
{
    return QProcess::splitCommand(arguments);
}

QString resolve_program(const QString &program, const std::vector<std::string> &environment)
{
    const QString name = program.trimmed();
    if (name.isEmpty())
        return {};
    // A path is returned as typed without a lookup, so a wrong one shows up only when it is
    // started.
    if (name.contains(u'/'))
        return name;
    for (const std::string &entry : environment) {
        if (name_of(entry) != "PATH")
            continue;
        const QString path = QString::fromStdString(entry.substr(entry.find('=') + 1));
        for (const QString &folder : path.split(u':', Qt::SkipEmptyParts)) {
            const QFileInfo candidate(QDir(folder), name);
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.absoluteFilePath();
        }
    }
    return {};
}

std::vector<std::string> command_environment(const AutomationEvent &event,
                                             std::vector<std::string> environment)
{
    std::vector<std::pair<std::string, QString>> values = {
        {"VANTREL_EVENT", automation_event_name(event.kind)},
        {"VANTREL_CLASS", event.flare_class},
        {"VANTREL_FLUX", event.flux > 0 ? format_flux(event.flux) : QString()},
        {"VANTREL_PHASE", event.phase},
        {"VANTREL_TIME_UTC", event.time_utc},
        {"VANTREL_SATELLITE", event.satellite},
        {"VANTREL_RADIO_LEVEL", event.radio_level > 0 ? u"R%1"_s.arg(event.radio_level) : u"none"_s},
    };
    if (!event.station_band.isEmpty())
        values.emplace_back("VANTREL_STATION_BAND", event.station_band);
    // Inherited entries of these names go first, so nothing is given twice and an event without a
    // station does not pass on a band from the inherited environment.
    std::erase_if(environment, [](const std::string &entry) {
        const std::string name = name_of(entry);
        return name == "VANTREL_EVENT" || name == "VANTREL_CLASS" || name == "VANTREL_FLUX" ||
               name == "VANTREL_PHASE" || name == "VANTREL_TIME_UTC" || name == "VANTREL_SATELLITE" ||
               name == "VANTREL_RADIO_LEVEL" || name == "VANTREL_STATION_BAND";
    });
    for (const auto &[name, value] : values)
        environment.push_back(name + '=' + safe_value(value));
    return environment;
}

EventCommand::EventCommand(std::chrono::milliseconds hang_after)
    : m_hang_after(hang_after)
{
}

void EventCommand::set_choice(CommandChoice choice)
{
    m_choice = std::move(choice);
    // A new choice makes an already told failure worth telling again; the slots stay, as a command
    // may still be running.
    m_told.clear();
}

bool EventCommand::any_running() const
{
    return std::ranges::any_of(m_slots, &Slot::running);
}

EventCommand::Step EventCommand::on_event(const AutomationEvent &event, Instant now)
{
    if (m_choice.program.trimmed().isEmpty() || !m_choice.runs_on(event.kind) ||
        !reaches_level(event, m_choice.level))
        return {};
    Slot &it = slot(event.kind);
    if (!it.running)
        return start(it, event, now);
    if (!hung(it, now)) {
        it.waiting = event; // the newest waits; an older one waiting is dropped
        return {};
    }
    it.waiting.reset();
    // Only the first event dropped during a hung run yields the note; start() resets the flag for
    // the next run.
    if (std::exchange(it.drop_told, true))
        return {};
    return {std::nullopt,
            u"The command for %1 still runs after %2: left running, %1 events dropped until it ends"_s.arg(
                automation_event_name(event.kind), seconds_text(m_hang_after))};
}

EventCommand::Step EventCommand::start(Slot &slot, const AutomationEvent &event, Instant now)
{
    slot.running = true;
    slot.since = now;
    slot.drop_told = false;
    return {event, {}};
}

EventCommand::Step EventCommand::start_failed(AutomationEventKind kind, const QString &program,
                                              const QString &reason)
{
    Slot &it = slot(kind);
    it.running = false;
    it.waiting.reset();
    // A failure already in m_told yields an empty step, so a missing program is not reported at
    // every event.
    if (!m_told.emplace(program, reason).second)
        return {};
    return {std::nullopt, u"Cannot start the command \"%1\": %2"_s.arg(program, reason)};
}

EventCommand::Step EventCommand::ended(AutomationEventKind kind, Instant now)
{
    Slot &it = slot(kind);
    it.running = false;
    std::optional<AutomationEvent> waiting = std::exchange(it.waiting, std::nullopt);
    // An event that waited on a run which ended only after hanging is dropped: with a limit of 60
    // s, a run of 50 s is followed by the waiting event, one of 70 s is not.
    if (!waiting || hung(it, now))
        return {};
    return start(it, *waiting, now);
}

} // namespace vantrel
