#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The full-screen menu: items lettered a to z, 26 to a page, one column up to 15 on a
// page and two from 16. choice receives the index of the chosen item in items (over the
// whole list), or -1 for ESC or "/". "+", "=" and Page Down show the next page; "-",
// "_" and Page Up the previous one. An item that begins with "*" cannot be chosen; it,
// and every key that chooses nothing, sounds the error tune. Returns with the cursor at
// row 25, column 1 and the menu on the screen.
JB_API void ItemMenu(ScreenLibrary& lib, const std::string& title,
                     const std::vector<std::string>& items, int16_t count, int16_t& choice);

}  // namespace jb::library
