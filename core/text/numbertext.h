#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

// Numbers as text and text as numbers, the same in every locale. The C
// library's printf and strtod families follow LC_NUMERIC, which Qt sets from
// the user's environment on Unix ("2,536e-04" on a German desktop), so the
// program converts decimals through these and nothing else.

namespace vantrel {

// printf's "%.{decimals}f": "25.4" for 25.36 and 1.
QString fixed_text(double value, int decimals);

// printf's "%.{decimals}e", exponent of at least two digits: "2.536e-04".
QString scientific_text(double value, int decimals);

// The whole text as a decimal number with a "." point ("2.5", "1e-06",
// "+3"); no value for anything else, surrounding blanks included.
std::optional<double> parse_number(QStringView text);
std::optional<double> parse_number(std::string_view text);

} // namespace vantrel
