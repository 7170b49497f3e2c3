#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::console {

// The text of a number as messages show it: a blank or a minus sign, then the digits.
// Reals keep 7 (single) or 15 (double) significant digits, drop trailing zeros, begin
// with the point below 1, and switch to an exponent (E or D, sign, at least two digits)
// when more digit places than that would be needed before or after the point.
JB_API std::string NumberText(int16_t value);
JB_API std::string NumberText(int32_t value);
JB_API std::string NumberText(float value);
JB_API std::string NumberText(double value);

// The decimal value at the start of a text as BASIC's VAL reads it: blanks skipped,
// conversion ends at the first character that cannot belong to a number, 0 when none.
JB_API double LeadingNumber(const std::string& text);

}  // namespace jb::console
