#pragma once

#include "core/poll/pollcycle.h"

class QBoxLayout;
class QLabel;
class QWidget;

namespace vantrel {

class ScalesNow;

// The monitor window's reading and state labels, top to bottom: satellite,
// time, flux, class, radio blackout, the NOAA scales, rise rate, phase, status line, then the auto-update
// text; and how a poll's outcome shows on them. The labels are the window's
// own children, in the window's own column.
class ReadingLabels final
{
    Q_DISABLE_COPY_MOVE(ReadingLabels)

public:
    ReadingLabels(QWidget *window, QBoxLayout *column, const QString &autoupdate_text);

    // The reading texts (none on an outage), the rise, phase and status
    // looks and the class colour of the outcome.
    void show_outcome(const PollOutcome &outcome);
    // While `age_text` ("(7 min old)") is not empty the reading is out of
    // date: its lines are dimmed and the time line says how old it is; empty
    // brings back the looks of the last outcome.
    void show_age(const QString &age_text);
    bool dimmed() const { return !m_age_text.isEmpty(); }
    // The "Scales:" line and its outlook tooltip.
    void show_scales(const ScalesNow &scales);

    // The lines the window itself writes to or listens on; each label is
    // also named ("sat_label" ... "autoupdate_label").
    QLabel *scales_label() const { return m_scales_label; }
    QLabel *status_label() const { return m_status_label; }
    QLabel *autoupdate_label() const { return m_autoupdate_label; }

private:
    // The looks of the reading's lines for the age shown now.
    void apply_age();

    QLabel *m_sat_label = nullptr;
    QLabel *m_time_label = nullptr;
    QLabel *m_flux_label = nullptr;
    QLabel *m_class_label = nullptr;
    QLabel *m_radio_label = nullptr;
    QLabel *m_scales_label = nullptr;
    QLabel *m_rise_label = nullptr;
    QLabel *m_phase_label = nullptr;
    QLabel *m_status_label = nullptr;
    QLabel *m_autoupdate_label = nullptr;
    // What the last outcome showed, for when the reading is no longer old.
    QString m_time_text;
    TextLook m_class_look;
    TextLook m_radio_look;
    QString m_age_text;
};

} // namespace vantrel
