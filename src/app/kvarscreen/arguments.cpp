/*
 * Turns words of the command line into the values the screen library takes. The two number readers
 * accept a word only when all of it is a number in range, and write to value only then. The text
 * reader decodes UTF-8 one character at a time and never fails: what it cannot render becomes a
 * question mark.
 */
#include "app/kvarscreen/arguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "pc/machine/cp437.h"

namespace jb::kvarscreen {

bool ReadInteger(const std::string& text, int16_t& value) {
  // strtol would skip leading white space, and would read an empty text as 0 with nothing left
  // over.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  // "12x" fails on the leftover x, "32768" on the range.
  if (errno != 0 || *end != '\0' || number < INT16_MIN || number > INT16_MAX) return false;
  value = static_cast<int16_t>(number);
  return true;
}

bool ReadSingle(const std::string& text, float& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const float number = std::strtof(text.c_str(), &end);
  // "inf" and "nan" parse without an error, so they are refused by value.
  if (errno != 0 || *end != '\0' || !std::isfinite(number)) return false;
  value = number;
  return true;
}

std::string Cp437FromUtf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    // The length is compared first, so the loop never reads past the end of a cut-off character.
    bool whole = length != 0 && i + length <= text.size() && lead <= 0xF4;
    for (size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      // For the bytes C3 A9: 3 shifted by six bits is C0, and 29 from the second byte makes E9.
      c = c << 6 | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters either.
    if (whole && (c < (length == 3   ? 0x800u
                       : length == 4 ? 0x10000u
                                     : 0u) ||
                  (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
      whole = false;
    }
    const int code = whole ? pc::UnicodeToCp437(c) : -1;
    out += code < 0 ? '?' : static_cast<char>(code);
    i += whole ? length : 1;
  }
  return out;
}

}  // namespace jb::kvarscreen
