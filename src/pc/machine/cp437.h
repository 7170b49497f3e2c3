#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::pc {

// The Unicode character shown for each code page 437 byte, the control range included
// (0 is a blank, 1 is a smiling face, 127 a house ...).
JB_API char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte for a typed Unicode character, or -1 when it has none.
JB_API int UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of one character.
JB_API void AppendUtf8(std::string& out, char32_t c);

// A code page 437 text as UTF-8, every byte shown as its glyph.
JB_API std::string Cp437ToUtf8(const std::string& text);

}  // namespace jb::pc
