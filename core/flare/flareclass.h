#pragma once

#include "core/flare/classlevel.h"

#include <QString>
#include <QStringView>

#include <optional>

// The flare class scale and the display texts for flux and rise rates.
// Pure functions: bad input gives a fixed fall-back text, never an error.

namespace vantrel {

// The flux at which a level begins (C 1e-06 ... X50 5e-03); 0 below C.
double level_flux(ClassLevel level);

// A flare class: its text as shown and logged, and what the text says. Built
// once from a flux, or read from a text another program or a log wrote; the
// one place a class text is read.
class FlareClass final
{
public:
    // No class: an empty text.
    FlareClass() = default;

    // "A0.0" below the B band, else the band letter and flux / band base with
    // one decimal ("%.1f"); "OUTAGE" for an absent flux. A mantissa that
    // rounds to 10.0 is the next letter's 1.0 (9.97e-06 is "M1.0"); X has no
    // next letter.
    static FlareClass from_flux(std::optional<double> flux);

    // A text as a log or a feed holds it. Its first character names the
    // letter in either case ("x7" is an X); the rest is the magnitude. The
    // text is kept as given.
    static FlareClass parse(QStringView text);

    const QString &text() const { return m_text; }
    // 'A', 'B', 'C', 'M' or 'X'; 0 for a text that names no class ("OUTAGE").
    char letter() const { return m_letter; }
    // The number after the letter, when it is one.
    std::optional<double> magnitude() const { return m_magnitude; }

    // A 0, B 1, C 2, M 3, X 4; -1 for no class.
    int rank() const;
    // 50, 10, 5 or 1 for an X class by its magnitude (1 when it has none), 0
    // for anything not X.
    int x_level() const;
    ClassLevel level() const;
    bool is_x() const { return m_letter == 'X'; }

    // The flux the text stands for ("M5.0": 5.0e-05; "A0.0": 0); none for no
    // class or a magnitude that is no finite, non-negative number.
    std::optional<double> flux() const;

    friend bool operator==(const FlareClass &a, const FlareClass &b) { return a.m_text == b.m_text; }

private:
    FlareClass(QString text, char letter, std::optional<double> magnitude);

    QString m_text;
    char m_letter = 0;
    std::optional<double> m_magnitude;
};

// FlareClass::from_flux(flux).text().
QString flux_to_class(std::optional<double> flux);

// The flux the class text stands for (4.96e-05 shows "M5.0": 5.0e-05), so
// that what reacts to a level agrees with the text at every boundary. Below
// the B band, and for a value that is not finite, the flux itself.
std::optional<double> shown_class_flux(std::optional<double> flux);

// The flux as "%.3e" ("2.300e-05"); "N/A" for an absent or NaN value.
QString format_flux(std::optional<double> flux);

// "+4.00e-07/s" style ("%.2e", "+" for zero and positive); "-" when absent.
QString format_rise_rate(std::optional<double> rate);

} // namespace vantrel
