#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// The character that fills the unused places of a field while the form runs: ░.
inline constexpr char FillChar = '\xB0';

// Up to 17 labelled fields of 30 places on a framed screen, edited in place in overtype
// mode with a blinking underscore for the cursor: the arrows, Home and End move, Tab and
// Enter go to the next field (Enter on the last one ends the form), Backspace clears the
// place before the cursor, ESC ends the form; what cannot be done beeps. The first
// min(count, 17) values come back without blanks at either end and in upper case.
//
// A field's label shows its first 45 characters, the title 76, the subtitle 76. A value
// longer than 30 characters shows what fits before the frame and comes back whole;
// only its first 30 can be edited. Fields without a value in the list are not shown;
// a missing label is empty.
JB_API void EntryForm(ScreenLibrary& lib, const std::string& title, const std::string& subtitle,
                      int16_t count, const std::vector<std::string>& labels,
                      std::vector<std::string>& values);

}  // namespace jb::library
