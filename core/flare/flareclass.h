#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The flare class scale and the display texts for flux and rise rates.
// Pure functions: bad input gives a fixed fall-back text, never an error.

namespace vantrel {

// "A0.0" below the B band, else the band letter and flux / band base with one
// decimal ("%.1f"); "OUTAGE" for an absent flux. A mantissa that rounds to
// 10.0 is the next letter's 1.0 (9.97e-06 is "M1.0"); X has no next letter.
QString flux_to_class(std::optional<double> flux);

// The flux the class text stands for (4.96e-05 shows "M5.0": 5.0e-05), so
// that what reacts to a level agrees with the text at every boundary. Below
// the B band, and for a value that is not finite, the flux itself.
std::optional<double> shown_class_flux(std::optional<double> flux);

// 50, 10, 5 or 1 for X-class texts by their number, 0 for anything not X.
int _x_level(QStringView flare_class);

// A 0, B 1, C 2, M 3, X 4 by the first letter (any case); -1 otherwise.
int class_rank(QStringView flare_class);

// The flux as "%.3e" ("2.300e-05"); "N/A" for an absent or NaN value.
QString format_flux(std::optional<double> flux);

// "+4.00e-07/s" style ("%.2e", "+" for zero and positive); "-" when absent.
QString format_rise_rate(std::optional<double> rate);

} // namespace vantrel
