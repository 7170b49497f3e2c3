#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// A long date, "January 5, 1990": mode 0 reads a compact date YYMMDD of the 1900s,
// mode 1 a system date MM-DD-YYYY, any other mode reuses the date decoded last. A month
// above 12 goes round the names again; one of 0 or less has no name and reads
// "Unknown month"; before any date was decoded the text is "No date".
JB_API void DateText(ScreenLibrary& lib, const std::string& date, int16_t mode, std::string& text);
// MM-DD-19YY from a compact date YYMMDD, unchecked.
JB_API void ShortDate(const std::string& compact, std::string& text);
// " " + today's long date + ", " + ClockText + " ".
JB_API void DateTimeText(ScreenLibrary& lib, std::string& text);
// A duration spelled as " 1 Mon, 2 Days, 3 Hr, 4 Min, 5.5 Sec", the pieces that are
// not 0 (seconds when nothing else is). A negative duration is spelled as its size
// with a minus sign in front; one that is not a number counts as 0.
JB_API void ElapsedText(float seconds, std::string& text);

}  // namespace jb::library
