// What a program reaches of the adapter past the console: its text memory, and the
// cursor through the video BIOS. The machine touches text memory only here.
#include "pc/machine/machine.h"

namespace jb::pc {
namespace {

constexpr uint32_t kPageBytes = kRows * kColumns * 2;

// One byte of the first page: a cell's character (even offsets) or attribute (odd).
void StoreTextByte(TextBuffer& screen, uint32_t offset, uint8_t value) {
  const int cell = static_cast<int>(offset / 2);
  const int row = cell / kColumns + 1, column = cell % kColumns + 1;
  Cell at = screen.At(row, column);
  (offset % 2 == 0 ? at.character : at.attribute) = value;
  screen.Set(row, column, at);
}

}  // namespace

void Machine::StoreWord(uint16_t segment, uint16_t offset, uint16_t word) {
  const uint16_t text_segment = adapter_.video_port_byte == 0xB4 ? 0xB000 : 0xB800;
  if (segment != text_segment) return;
  for (const uint32_t at : {uint32_t{offset}, uint32_t{offset} + 1}) {
    if (at >= kPageBytes) continue;
    StoreTextByte(screen_, at, static_cast<uint8_t>(at == offset ? word & 0xFF : word >> 8));
  }
}

void Machine::CursorBios(VideoRegisters& r) {
  if (r.ah == 0x01) {
    cursor_start_ = r.ch;
    cursor_end_ = r.cl;
    screen_.ShowCursor((r.ch & 0x20) == 0);
  } else {
    // Page 0 is the only page; a cursor left pending after column 80 reads as column 80.
    r.dh = static_cast<uint8_t>(screen_.CursorRow() - 1);
    r.dl = static_cast<uint8_t>(screen_.CursorColumn() - 1);
    r.ch = cursor_start_;
    r.cl = cursor_end_;
  }
}

}  // namespace jb::pc
