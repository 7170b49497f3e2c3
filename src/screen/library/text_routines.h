#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::library {

// The text without the blanks and NUL characters at either end.
JB_API std::string TrimBlanks(const std::string& text);
// The position (from 1) of the last character that is not a blank; 0 when there is none.
// NUL is not a blank here. Texts are looked at up to 32767 characters, the longest a
// string of the product could be.
JB_API void LastNonBlank(const std::string& text, int16_t& position);
// Every character of the text found in fromSet, first at position p, becomes toSet's
// character at p; when toSet is shorter, it stays.
JB_API void TranslateChars(std::string& text, const std::string& fromSet, const std::string& toSet);

}  // namespace jb::library
