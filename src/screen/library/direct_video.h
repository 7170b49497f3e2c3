#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The cursor's position as the video BIOS gives it for page 0, row and column from 0.
JB_API void ReadCursor(ScreenLibrary& lib, int& row, int& column);
// Hides or shows the cursor through the video BIOS, keeping its shape.
JB_API void ShowCursor(ScreenLibrary& lib, bool shown);
// A character and its attribute stored as one word straight into text memory at
// VideoSeg, at a byte offset (row from 0 times 160, plus column from 0 times 2). Where
// the adapter needs it (RetracePort not 0) the store waits for horizontal retrace.
JB_API void StoreCell(ScreenLibrary& lib, int offset, uint8_t character, uint8_t attribute);

}  // namespace jb::library
