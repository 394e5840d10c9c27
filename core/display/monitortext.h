#pragma once

#include "core/flare/flareclass.h"
#include "core/flare/flarerowwriter.h"
#include "core/flare/flaretracker.h"
#include "core/flare/fluxreading.h"

#include <QString>
#include <QStringView>

// Texts and label colours of the monitor window, decided without widgets.

namespace vantrel {

struct ReadingTexts
{
    QString satellite; // "Satellite: GOES-16"
    QString time;      // "Time: 2026-08-12 08:55:00 UTC"
    QString flux;      // "Flux: 2.300e-05"
    QString flare_class; // "Class: M2.3"
};

ReadingTexts reading_texts(const FluxReading &reading);

// The radio-blackout line under the class: its text, and the colour of the
// class the flux shows (one scale with the class line: C yellow, M orange,
// X red, X5/X10 and X50 their own), limegreen "no blackout" below C.
LabelLook radio_look(std::optional<double> flux);

// The tray icon's tooltip after a reading: "Vantrel", then the class with
// its radio-blackout level ("M5.2 - R2 Moderate radio blackout", "C4.2 - no
// radio blackout").
QString tray_tooltip_text(const FluxReading &reading);

// The class label's look for a class.
TextLook class_look(const FlareClass &flare_class);

// "auto updates every 10 seconds", "... every 1 minute", "... every 2 minutes".
QString autoupdate_text(int interval_sec);

// "Flare log not written: the disk is full (3 rows waiting)", with how many of
// the oldest were given up when the bound was passed.
QString flare_log_backlog_text(const RowBacklog &backlog);

// The status line from the start until the first poll has answered.
inline constexpr char16_t FIRST_READING_STATUS_TEXT[] = u"Status: Waiting for the first reading\u2026";

// The outage display.
inline constexpr char16_t OUTAGE_STATUS_TEXT[] = u"Status: DATA OUTAGE - auto-retrying\u2026";
inline constexpr TextLook OUTAGE_STATUS_LOOK = bold_look("red");
// The same as a style sheet, for the header lines of the other windows.
inline constexpr char OUTAGE_STATUS_STYLE[] = "color: red; font-weight: bold;";
inline constexpr char16_t DRILL_OVER_STATUS_TEXT[] = u"Status: Drill over - the replay has ended";
inline constexpr TextLook OUTAGE_CLASS_LOOK = bold_look("gray");
// The reading's plain lines while the reading is out of date.
inline constexpr TextLook STALE_READING_LOOK = plain_look("gray");

} // namespace vantrel
