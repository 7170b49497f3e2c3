#pragma once

#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The time of day as the system gives it to a program, "hh:mm:ss" in 24 hours.
JB_API std::string TimeOfDay(Console& con);
// Today's date as the system gives it, "MM-DD-YYYY".
JB_API std::string SystemDate(Console& con);

// The time of day in 8 characters of a 12-hour clock: " 9:05 am", "12:30 pm".
JB_API void ClockText(ScreenLibrary& lib, std::string& text);

}  // namespace jb::library
