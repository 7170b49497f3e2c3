#include "screen/library/attr_picker.h"

#include "screen/library/direct_video.h"

namespace jb::library {
namespace {

constexpr int kBoxWidth = 34, kBoxHeight = 18;
constexpr uint8_t kShade = 177, kMarker = 17, kMarkerAttribute = 112;

// The box's place in text memory, from its top-left corner.
struct Box {
  int top = 0, left = 0;
  // The offset of a character place within the box, row and column from its corner.
  int Offset(int row, int column) const { return (top + row) * 160 + (left + column) * 2; }
  // The first place of the cell of an attribute: its column is the background.
  int CellOffset(int value) const { return Offset(1 + (value & 15), 1 + (value >> 4) * 4); }
};

void DrawBox(ScreenLibrary& lib, const Box& box, uint8_t attribute) {
  for (int row = 0; row < kBoxHeight; ++row) {
    for (int column = 0; column < kBoxWidth; ++column) {
      const bool top = row == 0, bottom = row == kBoxHeight - 1;
      const bool left = column == 0, right = column == kBoxWidth - 1;
      uint8_t character = ' ';
      if (top || bottom) {
        character = left ? (top ? 201 : 200) : right ? (top ? 187 : 188) : 205;
      } else if (left || right) {
        character = 186;
      } else if (column % 4 == 0) {
        character = kShade;
      }
      StoreCell(lib, box.Offset(row, column), character, attribute);
    }
  }
}

// An attribute's number, right-aligned in three places, in the given attribute.
void DrawNumber(ScreenLibrary& lib, const Box& box, int value, uint8_t attribute) {
  const char digits[3] = {value >= 100 ? static_cast<char>('0' + value / 100) : ' ',
                          value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ',
                          static_cast<char>('0' + value % 10)};
  for (int i = 0; i < 3; ++i) {
    StoreCell(lib, box.CellOffset(value) + i * 2, static_cast<uint8_t>(digits[i]), attribute);
  }
}

void Highlight(ScreenLibrary& lib, const Box& box, int value) {
  DrawNumber(lib, box, value, static_cast<uint8_t>(value | 128));
  StoreCell(lib, box.CellOffset(value) + 6, kMarker, kMarkerAttribute);
}

void Unhighlight(ScreenLibrary& lib, const Box& box, int value, uint8_t box_attribute) {
  DrawNumber(lib, box, value, static_cast<uint8_t>(value));
  StoreCell(lib, box.CellOffset(value) + 6, kShade, box_attribute);
}

// Where a cursor key moves the highlight; cells follow each other row by row for Left
// and Right, column by column for Up and Down.
int Moved(int current, uint8_t scan) {
  switch (scan) {
    case 75:  // Left
      return current == 0 ? 127 : current < 16 ? current + 111 : current - 16;
    case 77:  // Right
      return current == 127 ? 0 : current >= 112 ? current - 111 : current + 16;
    case 72:  // Up
      return current == 0 ? 127 : current - 1;
    case 80:  // Down
      return current == 127 ? 0 : current + 1;
    case 71:  // Home
      return 0;
    case 79:  // End
      return 127;
    case 73:  // Page Up: row 0 of the column
      return current - (current & 15);
    case 81:  // Page Down: row 15 of the column
      return current + 15 - (current & 15);
    default:
      return current;
  }
}

}  // namespace

void AttrPicker(ScreenLibrary& lib, uint8_t& attribute, uint8_t box_attribute, uint8_t& status) {
  if (lib.display.VideoSeg == 0) lib.display.DetectMonitor();
  int current = attribute & 127;
  Box box;
  ReadCursor(lib, box.top, box.left);
  DrawBox(lib, box, box_attribute);
  for (int value = 0; value < 128; ++value)
    DrawNumber(lib, box, value, static_cast<uint8_t>(value));
  Highlight(lib, box, current);
  int previous = current;
  if (status == 255) return;
  pc::Machine& machine = lib.con.Machine();
  for (;;) {
    Unhighlight(lib, box, previous, box_attribute);
    Highlight(lib, box, current);
    previous = current;
    const pc::Key key = machine.WaitForKey();
    if (key.character == 27) {
      status = 2;
      return;
    }
    if (key.character == 13) {
      status = 0;
      attribute = static_cast<uint8_t>(current);
      return;
    }
    if (key.character == 0) current = Moved(current, key.scan);
  }
}

}  // namespace jb::library
