#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/api.h"

namespace jb::library {

// The first position from start (counted from 1) whose character is not `character`; 0
// when start is 0 or less, lies beyond the text, or every character from there is it.
JB_API void SkipChar(const std::string& text, int16_t start, const std::string& character,
                     int16_t& position);

// The comma-separated field that begins at or after position: blanks before it skipped,
// a field in double quotes may hold commas. next is where the search for the one after
// it starts, 0 when there is none. From position 1, a line that begins with "** " (a
// section header of the help files) is read as if that were not there.
JB_API void NextField(const std::string& line, int16_t position, std::string& field, int16_t& next);

// Every field of the line, from index 0; count is how many (at least 1). The list grows
// when it has no room for them all; entries after the last field are left as they were.
JB_API void SplitFields(const std::string& line, std::vector<std::string>& fields, int16_t& count);

}  // namespace jb::library
