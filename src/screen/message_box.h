#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/console/console.h"

namespace jb::screen {

using console::Console;

// The framed box every message and question of the program passes through. "|" begins a
// new line. Modes: -n waits n seconds (a key ends it), 0 returns at once, 1 waits for a
// key (reply 1), 2 asks yes or no (reply 1 or 2); 3 and above are as 0.
JB_API void ShowMessage(Console& con, const std::string& text, int16_t mode, int16_t& reply);

// The box of a yes/no question (mode 2) whose answer was given beforehand: drawn as
// ShowMessage draws it, the prompt and the answer's letter after it, and no key read.
JB_API void ShowAnswered(Console& con, const std::string& text, bool yes);

}  // namespace jb::screen
