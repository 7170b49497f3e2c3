/*
 * Draws the fixed parts of a menu screen, then rewrites clock and prompt only when the time text
 * changes, so the waiting loop can poll often without redrawing.
 */
#include "screen/library/menu_screen.h"

#include <algorithm>

#include "screen/frame.h"
#include "screen/library/clock_text.h"

namespace jb::library {

void DrawMenuScreen(ScreenLibrary& lib, const std::string& title) {
  Console& con = lib.con;
  con.ClearScreen();
  screen::DrawFrame(con, 1, 1, 24, 80, 2);
  for (int16_t row : {3, 22}) {
    con.MoveCursor(row, 1);
    con.WriteText("\xCC" + std::string(78, '\xCD') + "\xB9");
  }
  for (int16_t column : {19, 59}) {
    con.MoveCursor(1, column);
    con.WriteText("\xCB");
    con.MoveCursor(2, column);
    con.WriteText("\xBA");
    con.MoveCursor(3, column);
    con.WriteText("\xCA");
  }
  con.MoveCursor(2, 3);
  con.WriteText(kProductLabel);
  const auto length = static_cast<int16_t>(std::min<size_t>(title.size(), 38));
  // Half the length is rounded up before it is subtracted, so titles of 9 and of 10 characters
  // both start at column 33.
  con.MoveCursor(2, static_cast<int16_t>(38 - (length + 1) / 2));
  con.WriteText(title.substr(0, static_cast<size_t>(length)));
  ShowHeaderClock(lib);
}

void ShowHeaderClock(ScreenLibrary& lib) {
  const std::string date = SystemDate(lib.con);
  std::string clock;
  ClockText(lib, clock);
  lib.con.MoveCursor(2, 61);
  // Skipping characters 6 and 7 drops the century: "03-15-1988" is shown as "03-15-88".
  lib.con.WriteText(date.substr(0, 6) + date.substr(8, 2) + "  " + clock);
}

void WaitShowingClock(ScreenLibrary& lib, const std::string& prompt, std::string& shown_time,
                      const std::function<bool()>& poll) {
  Console& con = lib.con;
  for (;;) {
    const std::string time = TimeOfDay(con);
    if (time != shown_time) {
      shown_time = time;
      ShowHeaderClock(lib);
      const int second = (time[6] - '0') * 10 + (time[7] - '0');
      con.MoveCursor(23, 3);
      // Blanking writes as many spaces as the prompt has characters, leaving the rest of the row
      // alone; at second 08 the prompt vanishes, at 09 it returns.
      con.WriteText(second % 4 != 0 ? prompt : std::string(prompt.size(), ' '));
    }
    if (poll()) return;
    con.IdleForKey();
  }
}

}  // namespace jb::library
