#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Up to three centred heading lines (an empty one takes no row) and a rule of "─":
// at the top (at_bottom 0) on a cleared screen, lines first, cursor below the rule; at
// the bottom, the rule above lines that end on row 24, nothing cleared.
JB_API void TitleBlock(ScreenLibrary& lib, int16_t at_bottom, const std::string& line1,
                       const std::string& line2, const std::string& line3);

}  // namespace jb::library
