#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace km {

// The ordinary text-to-integer conversion: optional blanks, an optional sign, then digits;
// anything after the number is ignored ("65.9" gives 65, "abc" and "" give 0). Values beyond
// the 32-bit range clamp to its ends.
std::int32_t textToInt(std::string_view text);

// Text to a number with a fraction ("2.9" gives 2.9); text that is not a number gives 0.
double textToNumber(std::string_view text);

// Truncation toward zero into the 32-bit range (207.5 gives 207, -75.5 gives -75); NaN gives 0.
std::int32_t truncateToInt(double value);

// Decimal digits, a minus sign only for negative values, no leading zeros.
std::string intToText(std::int32_t value);

}  // namespace km
