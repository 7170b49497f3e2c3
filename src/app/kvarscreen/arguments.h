#pragma once

#include <cstdint>
#include <string>

namespace jb::kvarscreen {

// A whole argument as a 16-bit integer (decimal, an optional sign); false when it is not.
bool ReadInteger(const std::string& text, int16_t& value);
// A whole argument as a finite single-precision number; false when it is not.
bool ReadSingle(const std::string& text, float& value);
// An argument (UTF-8) as the code page 437 text the library takes; a character the code
// page lacks, or a byte that is not UTF-8, becomes "?".
std::string Cp437FromUtf8(const std::string& text);

}  // namespace jb::kvarscreen
