#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// One of the ten built-in tunes on the speaker, after a wait for the next tick. Tune 1
// (100 Hz, five ticks) is the error tune; numbers outside 1 to 10 only wait.
JB_API void PlayTune(ScreenLibrary& lib, int16_t n);

}  // namespace jb::library
