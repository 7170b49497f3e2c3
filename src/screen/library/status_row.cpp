/*
 * Writes prompts on the status row and, depending on the mode, waits for time, a key or an answer.
 */
#include "screen/library/status_row.h"

#include <algorithm>

#include "screen/key_waits.h"

namespace jb::library {

void StatusMessage(ScreenLibrary& lib, const std::string& text, int16_t mode, int16_t& reply) {
  Console& con = lib.con;
  const std::string suffix = mode == 1 ? " (press key) " : mode == 2 ? " (Y/N)? " : "";
  // Long text is cut and the suffix kept, so the row is always filled with 80 characters: mode 1
  // leaves 67 for the text, mode 2 leaves 72.
  const size_t room = 80 - suffix.size();
  con.MoveCursor(console::kStatusRow, 1);
  if (text.size() < room) {
    con.WriteText(text + suffix + std::string(room - text.size(), ' '));
  } else {
    con.WriteText(text.substr(0, room) + suffix);
  }
  if (mode < 0) {
    screen::WaitSeconds(con, mode);
  } else if (mode == 1) {
    std::string key;
    screen::GetKey(con, key);
    reply = 1;
  } else if (mode == 2) {
    screen::ReadYesNo(con, reply);
  }
}

void StatusPrompt(ScreenLibrary& lib, const std::string& text, int16_t mode, int16_t& reply) {
  Console& con = lib.con;
  // The limit of 65 leaves 15 columns for what follows; the key prompt of mode 1 takes 14 of them.
  const size_t width = std::min<size_t>(text.size(), mode > 0 ? 65 : 80);
  con.MoveCursor(console::kStatusRow, 1);
  con.WriteText(std::string(80, ' '));
  con.MoveCursor(console::kStatusRow, 1);
  con.WriteText(text.substr(0, width));
  // Set before the wait, so every mode but 2 returns 1, even those that read no key.
  reply = 1;
  if (mode < 0) {
    screen::WaitSeconds(con, mode);
  } else if (mode == 1) {
    con.WriteText("  Press a key:");
    std::string key;
    screen::GetKey(con, key);
  } else if (mode == 2) {
    screen::AskYesNo(con, reply);
  }
}

void AnyKeyOrEsc(ScreenLibrary& lib, int16_t& reply) {
  // Takes the 1 that StatusPrompt writes in mode 0; the caller's reply is set only once the key is
  // known.
  int16_t own_reply = 0;
  StatusPrompt(lib, "Press any key to continue, or ESC to exit...", 0, own_reply);
  std::string key;
  screen::GetKey(lib.con, key);
  reply = key == "\x1b" ? 2 : 1;
}

}  // namespace jb::library
