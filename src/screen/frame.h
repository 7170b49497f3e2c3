#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/console/console.h"

namespace jb::screen {

using console::Console;

// Frame styles: 0 blanks, 1 single lines, 2 double lines, any other value that character.
JB_API void DrawFrame(Console& con, int16_t top, int16_t left, int16_t height, int16_t width,
                      int16_t style);
// How many separators the text holds, and the length of its longest piece.
JB_API void MeasureLines(const std::string& text, const std::string& separator, int16_t& count,
                         int16_t& longest);
JB_API void PrintCentered(Console& con, const std::string& text, int16_t row, int16_t column,
                          int16_t width);

}  // namespace jb::screen
