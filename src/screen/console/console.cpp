#include "screen/console/console.h"

#include "screen/console/number_text.h"

namespace jb::console {

void Console::ClearScreen() {
  pc::TextBuffer& screen = machine_.Screen();
  for (int row = 1; row <= kLastTextRow; ++row) {
    for (int col = 1; col <= pc::kColumns; ++col) screen.At(row, col) = {' ', attribute_};
  }
  screen.cursor_row = 1;
  screen.cursor_column = 1;
  pending_wrap_ = false;
  machine_.ScreenWritten();
}

void Console::MoveCursor(int16_t row, int16_t column) {
  pc::TextBuffer& screen = machine_.Screen();
  screen.cursor_row = row;
  screen.cursor_column = column;
  pending_wrap_ = false;
}

void Console::SetColors(int16_t foreground, int16_t background) {
  // Foregrounds 16 to 31 blink, as BASIC's COLOR has them.
  attribute_ = static_cast<uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) |
                                    (foreground & 15));
}

void Console::ScrollTextArea() {
  pc::TextBuffer& screen = machine_.Screen();
  for (int row = 1; row < kLastTextRow; ++row) {
    for (int col = 1; col <= pc::kColumns; ++col) screen.At(row, col) = screen.At(row + 1, col);
  }
  for (int col = 1; col <= pc::kColumns; ++col) screen.At(kLastTextRow, col) = {' ', attribute_};
}

void Console::NextRow() {
  pc::TextBuffer& screen = machine_.Screen();
  pending_wrap_ = false;
  screen.cursor_column = 1;
  if (screen.cursor_row >= kLastTextRow) {
    ScrollTextArea();
    screen.cursor_row = kLastTextRow;
  } else {
    ++screen.cursor_row;
  }
}

void Console::Put(char character) {
  pc::TextBuffer& screen = machine_.Screen();
  if (pending_wrap_) NextRow();
  screen.At(screen.cursor_row, screen.cursor_column) = {static_cast<uint8_t>(character),
                                                        attribute_};
  if (screen.cursor_column >= pc::kColumns) {
    pending_wrap_ = true;
  } else {
    ++screen.cursor_column;
  }
}

void Console::WriteText(std::string_view text) {
  if (text.empty()) return;
  pc::TextBuffer& screen = machine_.Screen();
  const size_t room = static_cast<size_t>(pc::kColumns - screen.cursor_column + 1);
  if (!pending_wrap_ && text.size() <= room) {
    // The common case, all on the current row: no wrap, no scroll.
    pc::Cell* cell = &screen.At(screen.cursor_row, screen.cursor_column);
    for (char c : text) *cell++ = {static_cast<uint8_t>(c), attribute_};
    if (text.size() == room) {
      screen.cursor_column = pc::kColumns;
      pending_wrap_ = true;
    } else {
      screen.cursor_column += static_cast<int>(text.size());
    }
  } else {
    for (char c : text) Put(c);
  }
  machine_.ScreenWritten();
}

void Console::WriteLine(std::string_view text) {
  for (char c : text) Put(c);
  NextRow();
  machine_.ScreenWritten();
}

namespace {

// A number's text and the blank after it, appended in place.
std::string WithBlank(std::string text) {
  text += ' ';
  return text;
}

}  // namespace

void Console::WriteNumber(int16_t value) {
  WriteText(WithBlank(NumberText(value)));
}
void Console::WriteNumber(int32_t value) {
  WriteText(WithBlank(NumberText(value)));
}
void Console::WriteNumber(float value) {
  WriteText(WithBlank(NumberText(value)));
}
void Console::WriteNumber(double value) {
  WriteText(WithBlank(NumberText(value)));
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
