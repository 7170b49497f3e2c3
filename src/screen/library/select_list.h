#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// One page of a list its caller pages through: items first to last (up to 26), lettered
// from "a", on the menu screen, with hints for paging (when there are other pages) and
// for searching by an upper-case letter. Waits for one key and gives its code, as MenuKey
// maps it, in key; what the key means is the caller's business. With ListColors set,
// runs of items whose first five characters are equal share a bright colour, the
// chooser's current colours around them. The fourth argument is not read.
//
// Item texts stop before the next column or the frame, the prompt before the frame; a
// page of more than 26 items shows 26, and an index outside the list shows no text.
JB_API void SelectList(ScreenLibrary& lib, const std::string& title, const std::string& prompt,
                       const std::vector<std::string>& items, int16_t reserved, int16_t first,
                       int16_t last, int16_t hasPrevious, int16_t hasNext, int16_t& key);

}  // namespace jb::library
