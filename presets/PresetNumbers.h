#pragma once

// Numbers in preset files are text in the C locale whatever locale the host
// has set: "." is the decimal point, and nothing groups the digits.

#include <string>

namespace ostrel {

// printf's %g at precision 6: 0.123456789 -> "0.123457", 0.00001 -> "1e-05",
// -0.42 -> "-0.42"; infinities and NaN come out as "inf", "-inf", "nan".
std::string formatPresetDouble(double value);

// What atof gives in the C locale: leading white space skipped, the longest
// leading part that forms a number converted (decimal or hexadecimal, "inf",
// "nan"), 0 for a text without one; an overflowing number gives an infinity.
// The text ends at its first NUL byte.
double parsePresetNumber(const std::string& text);

}  // namespace ostrel
