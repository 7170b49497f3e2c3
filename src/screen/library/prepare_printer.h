#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Asks in the message box to align the paper. On yes (reply 1) the printer, "LPT1:", is
// opened for output on file number, "Printing..." is shown, and the caller prints and
// closes; a printer that cannot be opened raises RunTimeError for the caller to handle.
// On no (reply 2) nothing is opened and the question stays on the screen.
JB_API void PreparePrinter(ScreenLibrary& lib, int16_t file_number, int16_t& reply);

}  // namespace jb::library
