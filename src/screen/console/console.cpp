#include "screen/console/console.h"

#include <algorithm>

#include "screen/console/number_text.h"

namespace jb::console {

namespace {

// Off the screen a position only has to stay off it: kept within this, it never overflows.
constexpr int64_t kFarOff = 1 << 30;

int Advanced(int position, size_t by) {
  return static_cast<int>(std::clamp<int64_t>(
      position + static_cast<int64_t>(std::min<size_t>(by, kFarOff)), -kFarOff, kFarOff));
}

}  // namespace

void Console::ClearScreen() {
  pc::TextBuffer& screen = machine_.Screen();
  screen.Fill(1, 1, kLastTextRow, pc::kColumns, Blank());
  screen.SetCursor(1, 1);
  pending_wrap_ = false;
}

void Console::MoveCursor(int16_t row, int16_t column) {
  machine_.Screen().SetCursor(row, column);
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
    screen.SetCursor(Advanced(row, 1), 1);
  } else if (row >= kLastTextRow) {
    screen.ScrollUp(1, kLastTextRow, Blank());
    screen.SetCursor(kLastTextRow, 1);
  } else {
    screen.SetCursor(row + 1, 1);
  }
}

void Console::WriteClipped(std::string_view text) {
  pc::TextBuffer& screen = machine_.Screen();
  screen.Write(screen.CursorRow(), screen.CursorColumn(), text, attribute_);
  screen.SetCursor(screen.CursorRow(), Advanced(screen.CursorColumn(), text.size()));
}

void Console::WriteText(std::string_view text) {
  pc::TextBuffer& screen = machine_.Screen();
  if (!pc::CellGrid::OnScreen(screen.CursorRow(), screen.CursorColumn())) {
    WriteClipped(text);
    return;
  }
  // A row at a time: the common case, all on the current row, is one write.
  while (!text.empty()) {
    if (pending_wrap_) NextRow();
    const int row = screen.CursorRow(), column = screen.CursorColumn();
    const size_t room = static_cast<size_t>(pc::kColumns - column + 1);
    const size_t run = std::min(room, text.size());
    screen.Write(row, column, text.substr(0, run), attribute_);
    text.remove_prefix(run);
    if (run == room) {
      screen.SetCursor(row, pc::kColumns);
      pending_wrap_ = true;
    } else {
      screen.SetCursor(row, column + static_cast<int>(run));
    }
  }
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  NextRow();
}

void Console::WriteNumber(int16_t value) {
  WriteText(NumberText(value) + " ");
}
void Console::WriteNumber(int32_t value) {
  WriteText(NumberText(value) + " ");
}
void Console::WriteNumber(float value) {
  WriteText(NumberText(value) + " ");
}
void Console::WriteNumber(double value) {
  WriteText(NumberText(value) + " ");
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
    const uint8_t tick = machine_.BiosDataByte(0x6C);
    while (machine_.BiosDataByte(0x6C) == tick) IdleForTime();
  }
}

void Console::Tone(int16_t frequency, int16_t ticks) {
  // The frequency is taken as unsigned: a negative one is a very high note.
  const auto hertz = static_cast<uint16_t>(frequency);
  if (hertz < 37) return;
  const auto divisor = static_cast<uint16_t>(1190000u / hertz);
  machine_.OutPort(0x43, 0xB6);
  machine_.OutPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
  machine_.OutPort(0x42, static_cast<uint8_t>(divisor >> 8));
  machine_.OutPort(0x61, static_cast<uint8_t>(machine_.InPort(0x61) | 0x03));
  WaitTicks(ticks);
  machine_.OutPort(0x61, static_cast<uint8_t>(machine_.InPort(0x61) & ~0x03));
}

}  // namespace jb::console
