#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// A box of all 128 text attributes, 8 columns (backgrounds) by 16 rows (foregrounds),
// each number shown in its own colours, drawn straight into text memory with its
// top-left corner at the cursor. The arrows, Home, End, Page Up and Page Down move the
// blinking highlight; Enter gives the attribute (status 0), ESC leaves it as it was
// (status 2). A status of 255 on entry only draws. The box is drawn in box_attribute.
JB_API void AttrPicker(ScreenLibrary& lib, uint8_t& attribute, uint8_t box_attribute,
                       uint8_t& status);

}  // namespace jb::library
