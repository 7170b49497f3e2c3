#pragma once

#include <functional>
#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// What the item menu and the selection list share: a cleared screen in a double frame,
// dividing lines on rows 3 and 22, a header band of three boxes on row 2 holding the
// product label, the title (its first 38 characters) and the date and clock.
JB_API void DrawMenuScreen(ScreenLibrary& lib, const std::string& title);

// The header's date and clock at row 2, column 61: "MM-DD-YY" and ClockText.
JB_API void ShowHeaderClock(ScreenLibrary& lib);

// Calls `poll` until it finds a key. On every pass on which the time of day differs
// from `shown_time`, the header clock is brought up to date and the prompt at row 23,
// column 3 blinks: blanked in seconds that divide by 4, shown in the others.
JB_API void WaitShowingClock(ScreenLibrary& lib, const std::string& prompt, std::string& shown_time,
                             const std::function<bool()>& poll);

}  // namespace jb::library
