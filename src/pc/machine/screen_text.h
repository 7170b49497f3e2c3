#pragma once

#include <string>

#include "pc/api.h"
#include "pc/machine/text_buffer.h"

namespace jb::pc {

// One row as UTF-8, each byte shown as its code page 437 glyph, trailing blanks dropped.
JB_API std::string RowAsUtf8(const TextBuffer& screen, int row);

}  // namespace jb::pc
