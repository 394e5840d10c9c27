/*
 * Turns successive polls into requests to open, update or end a flare's notification. Each poll
 * first lets old heights lapse, then looks for the flare's end, and only then weighs whether the
 * class, the radio-blackout level, a strong rise or a peak is worth telling. The heights already
 * told, the previous phase and the key of the shown notification carry over between polls, so
 * polls must arrive in time order.
 */
#include "core/notify/flarenotifier.h"

#include "core/flare/flareclass.h"
#include "core/radio/radioblackout.h"
#include "core/tuning.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The lowest level the user's choice lets through; any X level passes "X".
ClassLevel threshold_level(NotifyFrom from)
{
    switch (from) {
    case NotifyFrom::c:
        return ClassLevel::c;
    case NotifyFrom::m:
        return ClassLevel::m;
    case NotifyFrom::x:
        return ClassLevel::x;
    case NotifyFrom::off: break;
    }
    // Off also lands here, at the lowest level, so on_poll has to test for it separately.
    return ClassLevel::below_c;
}

bool strong(std::optional<double> rate)
{
    return rate && *rate >= RISE_STRONG_THRESHOLD;
}

} // namespace

QString notify_from_text(NotifyFrom from)
{
    switch (from) {
    case NotifyFrom::c: return u"C"_s;
    case NotifyFrom::m: return u"M"_s;
    case NotifyFrom::x: return u"X"_s;
    case NotifyFrom::off: break;
    }
    return u"Off"_s;
}

FlareNotifier::FlareNotifier(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

std::optional<FlareNotification> FlareNotifier::on_poll(const FluxReading &reading, FlarePhase phase,
                                                        std::optional<double> rise_rate,
                                                        const std::optional<FlarePeak> &peak)
{
    // A flux that is no number names no flare.
    if (!std::isfinite(reading.flux)) {
        // The phase is still recorded, so the next poll compares against the true previous one.
        m_phase = phase;
        return std::nullopt;
    }
    // With a peak, the flare is told by the highest sample of its rise, not
    // by the reading of the poll in which the peak was found.
    FluxReading told = reading;
    if (peak && std::isfinite(peak->flux)) {
        told.flux = peak->flux;
        told.flare_class = peak->flare_class;
        if (peak->time)
            told.dt = peak->time;
    }
    const int rank = told.flare_class.rank();
    const int level = radio_level(told.flux);
    // Runs before the comparisons below, so a height that has just lapsed can count as a new climb
    // in this same poll.
    settle(rank, level);
    if (m_shown && told.flux > m_top.flux)
        m_top = told;
    if (flare_ended(phase)) {
        m_phase = phase;
        m_in_flare = false;
        return ending();
    }
    // Must be worked out before m_phase is overwritten, since it compares the new phase with the
    // previous one.
    const bool strong_onset = starts_new_rise(phase) && strong(rise_rate);
    m_phase = phase;
    const ClassLevel lowest = std::max(threshold_level(m_from), PEAK_MIN_LEVEL);
    // Returning here leaves the told heights alone: with the threshold at M, a C flare records
    // nothing, and its later climb to M still counts as a rise.
    if (m_from == NotifyFrom::off || told.flare_class.level() < lowest)
        return std::nullopt;
    // The peak is told on the flare's notification even at the height it
    // shows, but a lower peak of the same flare takes nothing back.
    const bool peak_of_shown = peak && m_in_flare && m_shown == m_key && told.flux >= m_told_flux;
    if (strong_onset)
        m_in_flare = false; // a strong new rise is a flare of its own
    else if (rank <= m_class_rank && level <= m_radio_level && !peak_of_shown)
        return std::nullopt;
    // A strong new rise can get here below an earlier height, and the maximum keeps it from
    // lowering the record; only settle does that.
    m_class_rank = std::max(m_class_rank, rank);
    m_radio_level = std::max(m_radio_level, level);
    return request(told, phase, rise_rate);
}

// Lowers the told heights once the flux has been under either of them for FLARE_SETTLE_TIME
// without a break. After an M at rank 3, ten minutes at C bring the rank down to 2, so a return to
// M is told again.
void FlareNotifier::settle(int rank, int level)
{
    if (rank >= m_class_rank && level >= m_radio_level) {
        // One poll back at both heights restarts the wait from nothing.
        m_below_since.reset();
        return;
    }
    const auto now = m_clock();
    if (!m_below_since) {
        m_below_since = now;
        return;
    }
    if (now - *m_below_since < FLARE_SETTLE_TIME)
        return;
    m_class_rank = std::min(m_class_rank, rank);
    m_radio_level = std::min(m_radio_level, level);
    m_below_since.reset();
    // The next request then counts as a new flare, though the old notification stays shown until
    // it is closed, updated or ended.
    m_in_flare = false;
}

bool FlareNotifier::flare_ended(FlarePhase phase) const
{
    // Without a shown notification there is nothing to end, and a phase that was already quiet
    // does not end a flare twice.
    return m_shown && phase == FlarePhase::quiet && m_phase != FlarePhase::quiet;
}

bool FlareNotifier::starts_new_rise(FlarePhase phase) const
{
    return phase == FlarePhase::rising
        && (m_phase == FlarePhase::quiet || m_phase == FlarePhase::decay);
}

// Picks the key and action, records what is told, then writes the texts. A flare already told of
// keeps its key and is updated.
FlareNotification FlareNotifier::request(const FluxReading &reading, FlarePhase phase,
                                         std::optional<double> rise_rate)
{
    FlareNotification note;
    note.action = NotificationAction::update;
    if (!m_in_flare) {
        m_in_flare = true;
        const auto now = m_clock();
        // A flare that follows a notification still shown too closely takes its place.
        if (!m_shown || !m_last_new || now - *m_last_new >= NEW_NOTIFICATION_MIN_GAP) {
            ++m_key;
            m_last_new = now;
            note.action = NotificationAction::notify;
            // Keys start at 1, so 0 is free to mean that nothing needs closing.
            note.closes = m_shown.value_or(0);
        }
    }
    // A new notification starts its own maximum, even below the previous flare's; an update can
    // only raise it.
    if (note.action == NotificationAction::notify || reading.flux >= m_top.flux)
        m_top = reading;
    m_shown = m_key;
    m_told_flux = reading.flux;
    const int level = radio_level(reading.flux);
    note.key = m_key;
    note.summary = reading.flare_class.text() + u" flare"_s;
    if (level > 0)
        note.summary += u" - "_s + radio_level_text(level) + u" radio blackout"_s;
    QString phase_text = u"Phase: "_s + phase_shown_text(phase);
    if (phase == FlarePhase::rising && strong(rise_rate))
        phase_text += u" (strong rise)"_s;
    QStringList lines{u"Flux: "_s + format_flux(reading.flux) + u" W/m\u00b2"_s, phase_text,
                      u"Time: "_s + format_time_display(reading.dt)};
    const QString hf = hf_absorbed_text(reading.flux);
    if (!hf.isEmpty())
        lines << hf;
    note.body = lines.join(u'\n');
    note.critical = level >= CRITICAL_RADIO_LEVEL;
    return note;
}

FlareNotification FlareNotifier::ending()
{
    FlareNotification note;
    // Taking the key out also clears m_shown, so the ending is sent once and the next flare gets a
    // new key. The caller must have checked that a key is there, as flare_ended does.
    note.key = *std::exchange(m_shown, std::nullopt);
    note.action = NotificationAction::ended;
    const int level = radio_level(m_top.flux);
    const QString peak_time = m_top.dt ? format_clock_minutes(*m_top.dt) + u" UTC"_s : m_top.time;
    note.summary = m_top.flare_class.text() + u" flare ended - peak "_s + peak_time;
    if (level > 0)
        note.summary += u", R"_s + QString::number(level);
    note.body = QStringList{u"Peak flux: "_s + format_flux(m_top.flux) + u" W/m\u00b2"_s,
                            u"Peak time: "_s + format_time_display(m_top.dt)}
                    .join(u'\n');
    return note;
}

} // namespace vantrel
