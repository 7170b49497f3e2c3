#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The report of an error the program cannot go on from: tune 9, then on a framed screen
// the missing-file text for error 53 or the apology with the error number, DosVersion
// and the program version for any other; returns after a key. Ending the program is the
// caller's decision.
JB_API void FatalError(ScreenLibrary& lib, int16_t error_number);

}  // namespace jb::library
