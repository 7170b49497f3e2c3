#pragma once

#include <cstdint>
#include <string>

#include "screen/console/console.h"

namespace jb::screen {

using console::Console;

// Modes of ShowMessage: -n waits n seconds (a key ends it), 0 returns at once, 1 waits
// for a key (reply 1), 2 asks yes or no (reply 1 or 2); 3 and above are as 0.
void ShowMessage(Console& con, const std::string& text, int16_t mode, int16_t& reply);

void DrawFrame(Console& con, int16_t top, int16_t left, int16_t height, int16_t width,
               int16_t style);
void MeasureLines(const std::string& text, const std::string& separator, int16_t& count,
                  int16_t& longest);
void PrintCentered(Console& con, const std::string& text, int16_t row, int16_t column,
                   int16_t width);
// Negative seconds: a key may end the wait, and is consumed.
void WaitSeconds(Console& con, float seconds);
void PressAnyKey(Console& con);
void GetKey(Console& con, std::string& key);
void AskYesNo(Console& con, int16_t& reply);
void ReadYesNo(Console& con, int16_t& reply);

}  // namespace jb::screen
