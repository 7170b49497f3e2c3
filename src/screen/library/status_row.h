#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Modes, as for the message box: -n waits n seconds (a key ends the wait), 1 waits for
// a key, 2 asks yes or no; 0 and any other value return at once. Replies: 1 for a key
// or yes, 2 for no or Esc.

// The text padded to the whole status row, with " (press key) " in mode 1 and
// " (Y/N)? " in mode 2; the reply is written in modes 1 and 2 only.
JB_API void StatusMessage(ScreenLibrary& lib, const std::string& text, int16_t mode,
                          int16_t& reply);
// The text on a blanked status row (65 characters at most when mode is above 0), then
// the wait the mode chooses: "  Press a key:" in mode 1, the yes/no question in mode 2.
JB_API void StatusPrompt(ScreenLibrary& lib, const std::string& text, int16_t mode, int16_t& reply);
// "Press any key to continue, or ESC to exit...": 2 for Esc, 1 for any other key.
JB_API void AnyKeyOrEsc(ScreenLibrary& lib, int16_t& reply);

}  // namespace jb::library
