/*
 * Writes text to the machine's screen and offers programs its keys, time and speaker. The cells
 * and the cursor live in the machine's text buffer; the console adds the current attribute and the
 * pending-wrap flag. Text that WriteText cannot place short of a row's end goes to WriteAcross,
 * which calls NextRow when a wrap is due.
 */
#include "screen/console/console.h"

#include <algorithm>
#include <climits>

#include "screen/console/number_text.h"

namespace jb::console {

void Console::ClearScreen() {
  pc::TextBuffer& screen = machine_.Screen();
  screen.Fill(1, 1, kLastTextRow, pc::kColumns, Blank());
  screen.SetCursor(1, 1);
  pending_wrap_ = false;
}

void Console::MoveCursor(int16_t row, int16_t column) {
  machine_.Screen().SetCursor(row, column);
  // An explicit move cancels a wrap still owed, or the next character would land a row too low.
  pending_wrap_ = false;
}

void Console::SetColors(int16_t foreground, int16_t background) {
  // Foregrounds 16 to 31 blink, as BASIC's COLOR has them.
  attribute_ = static_cast<uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) |
                                    (foreground & 15));
}

void Console::NextRow() {
  pc::TextBuffer& screen = machine_.Screen();
  pending_wrap_ = false;
  const int row = screen.CursorRow();
  if (row < 1 || row > pc::kRows) {
    // Off the screen nothing scrolls; the INT_MAX test keeps the addition from overflowing.
    screen.SetCursor(row < INT_MAX ? row + 1 : row, 1);
  } else if (row >= kLastTextRow) {
    // Row 25 comes here too, so the status row stays put while rows 1 to 24 move up.
    screen.ScrollUp(1, kLastTextRow, Blank());
    screen.SetCursor(kLastTextRow, 1);
  } else {
    screen.SetCursor(row + 1, 1);
  }
}

void Console::WriteAcross(std::string_view text) {
  pc::TextBuffer& screen = machine_.Screen();
  const int row = screen.CursorRow(), column = screen.CursorColumn();
  if (!pc::CellGrid::OnScreen(row, column)) {
    // Clipped to its row; the cursor moves on past it all the same.
    screen.Write(row, column, text, attribute_);
    screen.SetCursor(row, static_cast<int>(std::min<int64_t>(
                              int64_t{column} + static_cast<int64_t>(text.size()), INT_MAX)));
    return;
  }
  // A row at a time up to its end, where the cursor stays pending.
  while (!text.empty()) {
    // The wrap waits until there is another character, so filling column 80 of row 24 does not
    // scroll by itself.
    if (pending_wrap_) NextRow();
    const int at_row = screen.CursorRow(), at_column = screen.CursorColumn();
    const size_t room = static_cast<size_t>(pc::kColumns - at_column + 1);
    const size_t run = std::min(room, text.size());
    screen.Write(at_row, at_column, text.substr(0, run), attribute_);
    text.remove_prefix(run);
    if (run == room) {
      screen.SetCursor(at_row, pc::kColumns);
      pending_wrap_ = true;
    } else {
      screen.SetCursor(at_row, at_column + static_cast<int>(run));
    }
  }
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  NextRow();
}

void Console::WriteNumber(int16_t value) {
  WriteText(NumberWithBlank(int32_t{value}).View());
}
void Console::WriteNumber(int32_t value) {
  WriteText(NumberWithBlank(value).View());
}
void Console::WriteNumber(float value) {
  WriteText(NumberWithBlank(value).View());
}
void Console::WriteNumber(double value) {
  WriteText(NumberWithBlank(value).View());
}

std::string Console::PollKey() {
  pc::Key key;
  if (!machine_.ReadKey(key)) return {};
  if (key.character != 0) return std::string(1, static_cast<char>(key.character));
  return std::string{'\0', static_cast<char>(key.scan)};
}

float Console::SecondsSinceMidnight() {
  return static_cast<float>(machine_.TicksSinceMidnight() / pc::kTicksPerSecond);
}

void Console::WaitTicks(int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    // This is the low byte of the BIOS tick count. Testing for a change, not for a larger value,
    // also works when it goes from 255 to 0. The first tick may already be partly over.
    const uint8_t tick = machine_.BiosDataByte(0x6C);
    while (machine_.BiosDataByte(0x6C) == tick) IdleForTime();
  }
}

void Console::Tone(int16_t frequency, int16_t ticks) {
  // The frequency is taken as unsigned: a negative one is a very high note.
  const auto hertz = static_cast<uint16_t>(frequency);
  // This also rules out a division by zero and keeps the divisor in 16 bits: 37 Hz gives 32162.
  if (hertz < 37) return;
  const auto divisor = static_cast<uint16_t>(1190000u / hertz);
  // Sets timer channel 2 to a square wave, its divisor sent low byte first: 440 Hz gives 2704,
  // sent as 0x90, then 0x0A.
  machine_.OutPort(0x43, 0xB6);
  machine_.OutPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
  machine_.OutPort(0x42, static_cast<uint8_t>(divisor >> 8));
  // Bits 0 and 1 connect the timer to the speaker; the other bits of the port are kept.
  machine_.OutPort(0x61, static_cast<uint8_t>(machine_.InPort(0x61) | 0x03));
  WaitTicks(ticks);
  machine_.OutPort(0x61, static_cast<uint8_t>(machine_.InPort(0x61) & ~0x03));
}

}  // namespace jb::console
