/*
 * Lays a message out in a framed screen, then waits or asks as the mode says. Both entry points
 * share the same drawing step, which returns the last text row so that the yes/no prompt can go
 * two rows below it. Modes without an answer leave reply as it was.
 */
#include "screen/message_box.h"

#include "screen/frame.h"
#include "screen/key_waits.h"

namespace jb::screen {
namespace {

// Clears the screen, frames it and lays out the lines; the row of the last line.
int16_t DrawMessage(Console& con, const std::string& text) {
  con.ClearScreen();
  DrawFrame(con, 1, 1, 24, 80, 2);
  int16_t count = 0, longest = 0;
  MeasureLines(text, "|", count, longest);
  const auto column = static_cast<int16_t>(40 - longest / 2);
  auto row = static_cast<int16_t>(12 - count / 2);
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string line =
        text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // Short messages have each line centred on its own; from five lines on, all start at one
    // column so they read as a block. A longest line of 50 gives column 15.
    if (count < 5) {
      PrintCentered(con, line, row, 2, 78);
    } else {
      con.MoveCursor(row, column);
      con.WriteText(line);
    }
    // The last piece has no bar after it, so even an empty text draws one line; "||" yields an
    // empty row between two lines.
    if (bar == std::string::npos) return row;
    start = bar + 1;
    ++row;
  }
}

}  // namespace

void ShowMessage(Console& con, const std::string& text, int16_t mode, int16_t& reply) {
  const int16_t row = DrawMessage(con, text);
  if (mode < 0) {
    WaitSeconds(con, static_cast<float>(mode));
  } else if (mode == 1) {
    PressAnyKey(con);
    reply = 1;
  } else if (mode == 2) {
    con.MoveCursor(static_cast<int16_t>(row + 2), 28);
    AskYesNo(con, reply);
  }
}

void ShowAnswered(Console& con, const std::string& text, bool yes) {
  const int16_t row = DrawMessage(con, text);
  con.MoveCursor(static_cast<int16_t>(row + 2), 28);
  con.WriteText(kYesNoPrompt);
  con.WriteText(yes ? "Y" : "N");
}

}  // namespace jb::screen
