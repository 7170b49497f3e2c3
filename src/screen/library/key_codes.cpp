/*
 * Turns the console's key strings into signed numbers; the waiting and the menu variant are both
 * built on the same read that never waits.
 */
#include "screen/library/key_codes.h"

namespace jb::library {

void ReadKeyCode(ScreenLibrary& lib, int16_t& code) {
  const std::string key = lib.con.PollKey();
  if (key.empty()) {
    code = 0;
  } else if (key.size() == 1) {
    code = static_cast<uint8_t>(key[0]);
  } else {
    // The byte is made unsigned before the minus, so a scan code above 127 still comes out
    // negative; Page Up's 73 gives -73.
    code = static_cast<int16_t>(-static_cast<uint8_t>(key[1]));
  }
}

void WaitKeyCode(ScreenLibrary& lib, int16_t& code) {
  for (ReadKeyCode(lib, code); code == 0; ReadKeyCode(lib, code)) lib.con.IdleForKey();
}

void MenuKey(ScreenLibrary& lib, int16_t& code) {
  ReadKeyCode(lib, code);
  switch (code) {
    case '_':
    case '-':
      code = kKeyPageUp;
      break;
    case '=':
    case '+':
      code = kKeyPageDown;
      break;
    case '/':
      code = 27;
      break;
    default:
      break;
  }
}

}  // namespace jb::library
