#pragma once

#include <cstdint>

#include "pc/api.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// Key codes: 0 no key, 1 to 255 a character, minus the scan code for an extended key.
inline constexpr int16_t kKeyHome = -71, kKeyUp = -72, kKeyPageUp = -73, kKeyLeft = -75,
                         kKeyRight = -77, kKeyEnd = -79, kKeyDown = -80, kKeyPageDown = -81;

// The waiting key's code, 0 when none waits; never waits.
JB_API void ReadKeyCode(ScreenLibrary& lib, int16_t& code);
// The next key's code, waited for; never 0.
JB_API void WaitKeyCode(ScreenLibrary& lib, int16_t& code);
// As ReadKeyCode, with the menus' keys mapped: "-" and "_" to Page Up, "+" and "=" to
// Page Down, "/" to ESC.
JB_API void MenuKey(ScreenLibrary& lib, int16_t& code);

}  // namespace jb::library
