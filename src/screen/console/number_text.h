#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// A number's text as WriteNumber writes it, the blank after it too, made without a string:
// a merge shows a record number for every record it reads.
struct NumberChars {
  std::array<char, 32> text;
  size_t size = 0;
  std::string_view View() const { return {text.data(), size}; }
};
JB_API NumberChars NumberWithBlank(int32_t value);
JB_API NumberChars NumberWithBlank(float value);
JB_API NumberChars NumberWithBlank(double value);

// The decimal value at the start of a text as BASIC's VAL reads it: blanks skipped,
// conversion ends at the first character that cannot belong to a number, 0 when none.
JB_API double LeadingNumber(const std::string& text);

}  // namespace jb::console
