#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/api.h"
#include "pc/machine/machine.h"

namespace jb::console {

inline constexpr int kStatusRow = 25;
inline constexpr int kLastTextRow = 24;

// The text console every screen routine writes to: 25 x 80 cells, rows 1 to 24 scroll,
// row 25 is the status row. A write that ends in column 80 leaves the cursor pending
// after it; the next character or line end goes on at column 1 of the next row, which
// from rows 24 and 25 is row 24 after rows 1 to 24 have scrolled up.
//
// Positions off the screen are clipped, never refused and never an error: MoveCursor
// keeps any row and column, and a write that starts off the screen shows only what falls
// on it, on its own row, without wrapping or scrolling; the cursor moves on past the
// text all the same. A line end from such a position goes to column 1 of the next row
// (row 0 leads to row 1). So a caller's box or text that runs over an edge shows its
// part on the screen, and nothing is ever written outside it.
class JB_API Console {
 public:
  explicit Console(pc::Machine& machine) : machine_(machine) {}

  void ClearScreen();
  void MoveCursor(int16_t row, int16_t column);
  void SetColors(int16_t foreground, int16_t background);
  void WriteText(std::string_view text) {
    // Inline, the common case: on a row of the screen, short of its end, so no wrap and no
    // scroll. A merge writes so a few times for every record.
    pc::TextBuffer& screen = machine_.Screen();
    const int row = screen.CursorRow(), column = screen.CursorColumn();
    if (!pending_wrap_ && pc::CellGrid::OnScreen(row, column) &&
        text.size() < static_cast<size_t>(pc::kColumns + 1 - column)) {
      screen.Write(row, column, text, attribute_);
      screen.SetCursor(row, column + static_cast<int>(text.size()));
      return;
    }
    WriteAcross(text);
  }
  void WriteLine(std::string_view text);
  void WriteNumber(int16_t value);
  void WriteNumber(int32_t value);
  void WriteNumber(float value);
  void WriteNumber(double value);
  // The key waiting, "" when none, "\0" and the scan code for an extended key.
  std::string PollKey();
  float SecondsSinceMidnight();

  void WaitTicks(int16_t count);
  void Tone(int16_t frequency, int16_t ticks);

  // Polling loops call these when they found nothing, so no CPU is burnt while waiting.
  void IdleForKey() { machine_.Idle(pc::WaitKind::Key); }
  void IdleForTime() { machine_.Idle(pc::WaitKind::Time); }

  uint8_t Attribute() const { return attribute_; }
  int Row() const { return machine_.Screen().CursorRow(); }
  int Column() const { return machine_.Screen().CursorColumn(); }
  pc::Machine& Machine() { return machine_; }

 private:
  void NextRow();
  // The rest: off the screen, or up to a row's end and on.
  void WriteAcross(std::string_view text);
  pc::Cell Blank() const { return {' ', attribute_}; }

  pc::Machine& machine_;
  uint8_t attribute_ = 0x07;
  bool pending_wrap_ = false;
};

}  // namespace jb::console
