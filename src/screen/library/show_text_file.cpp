/*
 * Pages through an already opened file, reading one line ahead of the drawing. Each pass checks
 * for the end, then for ESC, then reads a line, and only then starts a new page if one is due. The
 * question between pages therefore appears only when another line of the section is waiting.
 */
#include "screen/library/show_text_file.h"

#include <cmath>

#include "screen/frame.h"
#include "screen/key_waits.h"
#include "screen/library/colour_chooser.h"
#include "screen/library/numbered_files.h"
#include "screen/library/status_row.h"

namespace jb::library {
namespace {

constexpr char kAbortPrompt[] = "Press ESC to abort...";
constexpr int16_t kPageLines = 22;

// 40 - length / 2 taken to the nearest column, a half to the even one.
int16_t TitleColumn(size_t length) {
  // A length of 5 gives 37.5 and so column 38, while 7 gives 36.5 and so column 36.
  return static_cast<int16_t>(std::nearbyint(40.0 - static_cast<double>(length) / 2.0));
}

}  // namespace

void ShowTextFile(ScreenLibrary& lib, const std::string& title) {
  struct CloseFileOne {
    ScreenLibrary& lib;
    // Calls the channel directly and ignores its code: CloseFile could throw, and an exception
    // leaving a destructor ends the program.
    ~CloseFileOne() { lib.dos.channels.Close(1); }
  } close_on_return{lib};
  Console& con = lib.con;
  // Wider, it would start on the frame's corner (77 characters start at column 2).
  const std::string shown_title = title.substr(0, 77);
  int16_t reply = 0;
  StatusPrompt(lib, kAbortPrompt, 0, reply);
  int16_t n = 0;
  std::string line;
  for (;;) {
    if (EndOfFile(lib, 1) != 0) {
      screen::PressAnyKey(con);
      return;
    }
    if (con.PollKey() == "\x1b") return;
    LineInput(lib, 1, line);
    if (line.starts_with("** ")) {
      screen::PressAnyKey(con);
      return;
    }
    if (n == 0 || n == kPageLines) {
      if (n == kPageLines) {
        AnyKeyOrEsc(lib, reply);
        if (reply == 2) return;
      }
      con.ClearScreen();
      screen::DrawFrame(con, 1, 1, 24, 80, 2);
      ReversePrint(lib, shown_title, 1, TitleColumn(shown_title.size()));
      StatusPrompt(lib, kAbortPrompt, 0, reply);
      n = 0;
    }
    con.MoveCursor(static_cast<int16_t>(n + 2), 4);
    con.WriteText(line.substr(0, 74));
    ++n;
  }
}

}  // namespace jb::library
