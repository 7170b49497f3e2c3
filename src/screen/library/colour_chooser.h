#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The keeper of the library's current colours. Modes: 0 sets them to fg and bg as passed;
// 1 lets the user choose both in two item menus (the same colour for both is refused and
// asked again); 2 gives them in fg and bg; 3 swaps them and gives the new ones; 11 lets
// the user choose an attribute in the picker (equal colours become 7 on 0); any other
// mode changes nothing. Every mode then gives the names of the current colours and sets
// the console to them. The first call of any mode starts the colours at 7 on 0.
//
// A number outside the palette (mode 0 takes any) is named after what the console shows
// for it: a foreground by its low four bits, with "Blinking " in front when bit 4 is set
// (16 to 31 are the blinking colours), a background by its low three bits.
JB_API void ColorChooser(ScreenLibrary& lib, int16_t mode, int16_t& fg, int16_t& bg,
                         std::string& fgName, std::string& bgName);

// An attribute byte as colours: fg 0-15, or 16-31 when bit 7 (blink) is set; bg 0-7.
JB_API void SplitAttr(int16_t attribute, int16_t& fg, int16_t& bg);

// The text at row, col with the current colours swapped; the colours stay as they were.
JB_API void ReversePrint(ScreenLibrary& lib, const std::string& text, int16_t row, int16_t col);

// The text from row, col, each character in the colours of the cell it replaces, blink
// included; it stops at column 80 and leaves the cursor hidden. Cells off the screen are
// passed over. The current colours are set again afterwards.
JB_API void PrintKeepColors(ScreenLibrary& lib, int16_t row, int16_t col, const std::string& text);

}  // namespace jb::library
