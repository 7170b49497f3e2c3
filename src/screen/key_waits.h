#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/console/console.h"

namespace jb::screen {

using console::Console;

// Negative seconds: a key may end the wait, and is consumed.
JB_API void WaitSeconds(Console& con, float seconds);
// "Press any key to continue..." on the status row, then a key.
JB_API void PressAnyKey(Console& con);
// Waits for a key; letters a to z come back in upper case.
JB_API void GetKey(Console& con, std::string& key);
inline constexpr const char* kYesNoPrompt = " (Y=Yes or N=No)? ";

// Writes the prompt and reads the answer.
JB_API void AskYesNo(Console& con, int16_t& reply);
// Y gives 1, N gives 2, any other key sounds a tone and is asked again; echoes the letter.
JB_API void ReadYesNo(Console& con, int16_t& reply);

}  // namespace jb::screen
