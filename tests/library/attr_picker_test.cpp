/*
 * Drives the attribute picker with queued keys on a simulated PC, then reads the screen memory,
 * the returned attribute and the status. The picker shows attributes 0 to 127 in a boxed grid of
 * 16 rows and 8 columns, numbered down each column, so a step right adds 16. The status is a
 * request going in and an answer coming out: 255 on entry draws and returns at once, while after a
 * key loop 0 means Enter and 2 means Esc.
 */
#include "screen/library/attr_picker.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"

namespace jb::test {
namespace {

using library::AttrPicker;

constexpr uint8_t kBox = 27;

// Runs the picker with its corner at row 5, column 15 (as the chooser places it).
void Pick(LibraryPc& pc, uint8_t& attribute, uint8_t& status, const std::vector<pc::Key>& keys) {
  pc.Press(keys);
  pc.con.MoveCursor(5, 15);
  AttrPicker(pc.lib, attribute, kBox, status);
}

// The screen place of an attribute's cell: its number's first column, and its row.
int RowOf(int value) {
  return 6 + (value & 15);
}
int ColumnOf(int value) {
  return 16 + (value >> 4) * 4;
}

// Left and Right run along the rows and carry on into the neighbouring one: 5 is first in its row,
// so Left goes to the end of the row above, 7 * 16 + 4 = 116. Up and Down follow the numbers and
// wrap, and PgUp and PgDn go to the ends of the column, as from 35 to 32 or 47.
TEST(AttrPicker, MovesAsTheCursorKeysSay) {
  const struct {
    int from;
    uint8_t scan;
    int to;
  } cases[] = {
      {0, 75, 127}, {5, 75, 116}, {20, 75, 4},  {112, 77, 1}, {127, 77, 0}, {3, 77, 19},
      {35, 73, 32}, {35, 81, 47}, {0, 73, 0},   {15, 81, 15}, {50, 71, 0},  {50, 79, 127},
      {0, 72, 127}, {16, 72, 15}, {127, 80, 0}, {15, 80, 16}, {40, 59, 40}, {40, 83, 40},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    uint8_t attribute = static_cast<uint8_t>(c.from | 128), status = 0;  // bit 7 is ignored
    Pick(pc, attribute, status, {{0, c.scan}, {'x', 0}, {13, 0}});
    EXPECT_EQ(attribute, c.to) << "scan " << int{c.scan} << " from " << c.from;
    EXPECT_EQ(status, 0);
  }
}

TEST(AttrPicker, EscLeavesTheAttributeAndEnterTakesIt) {
  LibraryPc pc;
  uint8_t attribute = 40, status = 7;
  Pick(pc, attribute, status, {{0, 80}, {0, 80}, {27, 0}});
  EXPECT_EQ(attribute, 40);
  EXPECT_EQ(status, 2);
  // Starts again from 40, so 41 also shows that the two moves before Esc were dropped.
  Pick(pc, attribute, status, {{0, 80}, {13, 0}});
  EXPECT_EQ(attribute, 41);
  EXPECT_EQ(status, 0);
}

TEST(AttrPicker, DrawsTheBoxTheGridAndTheHighlight) {
  LibraryPc pc;
  uint8_t attribute = 35, status = 255;
  Pick(pc, attribute, status, {});
  EXPECT_EQ(attribute, 35) << "status 255 draws and returns";
  EXPECT_EQ(status, 255);
  EXPECT_EQ(pc.backend.ElapsedTicks(), 0u) << "without waiting";

  EXPECT_EQ(
      pc.Row(5), std::string(14, ' ') + "╔" + [] {
        std::string line;
        for (int i = 0; i < 32; ++i) line += "═";
        return line;
      }() + "╗");
  EXPECT_EQ(pc.Row(6), std::string(14, ' ') + "║  0▒ 16▒ 32▒ 48▒ 64▒ 80▒ 96▒112▒║");
  EXPECT_EQ(pc.Row(9), std::string(14, ' ') + "║  3▒ 19▒ 35◄ 51▒ 67▒ 83▒ 99▒115▒║");
  EXPECT_EQ(pc.Row(21), std::string(14, ' ') + "║ 15▒ 31▒ 47▒ 63▒ 79▒ 95▒111▒127▒║");
  EXPECT_EQ(pc.machine.Screen().At(22, 15).character, 200);
  EXPECT_EQ(pc.machine.Screen().At(22, 48).character, 188);
  EXPECT_EQ(pc.Row(23), "");

  // The highlighted 35 is left out of this list, since its cell is coloured differently and
  // checked below.
  for (int value : {0, 17, 34, 100, 127}) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pc.AttributeAt(RowOf(value), ColumnOf(value) + i), value) << value;
    }
    EXPECT_EQ(pc.AttributeAt(RowOf(value), ColumnOf(value) + 3), kBox) << value;
  }
  EXPECT_EQ(pc.AttributeAt(RowOf(35), ColumnOf(35)), 35 | 128) << "the highlight blinks";
  EXPECT_EQ(pc.machine.Screen().At(RowOf(35), ColumnOf(35) + 3).character, 17);
  EXPECT_EQ(pc.AttributeAt(RowOf(35), ColumnOf(35) + 3), 112);
  EXPECT_EQ(pc.AttributeAt(5, 15), kBox);
  EXPECT_EQ(pc.AttributeAt(6, 15), kBox);
}

TEST(AttrPicker, AMoveRedrawsTheOldCellAndTheNewOne) {
  LibraryPc pc;
  uint8_t attribute = 35, status = 0;
  Pick(pc, attribute, status, {{0, 77}, {13, 0}});
  EXPECT_EQ(attribute, 51);
  EXPECT_EQ(pc.AttributeAt(RowOf(35), ColumnOf(35)), 35);
  EXPECT_EQ(pc.machine.Screen().At(RowOf(35), ColumnOf(35) + 3).character, 177);
  EXPECT_EQ(pc.AttributeAt(RowOf(35), ColumnOf(35) + 3), kBox);
  EXPECT_EQ(pc.AttributeAt(RowOf(51), ColumnOf(51) + 1), 51 | 128);
  EXPECT_EQ(pc.machine.Screen().At(RowOf(51), ColumnOf(51) + 3).character, 17);
}

TEST(AttrPicker, WaitsForRetraceBeforeEachStoreOnACga) {
  // 612 box cells, 128 numbers of three, the highlight's four; eight for each pass of
  // the key loop (the first re-highlights in place).
  constexpr uint64_t kDrawing = 612 + 128 * 3 + 4, kPass = 8;
  LibraryPc cga;
  cga.machine.SetAdapter(pc::AdapterForMonitorType(3));
  uint8_t attribute = 0, status = 0;
  Pick(cga, attribute, status, {{0, 80}, {13, 0}});
  EXPECT_EQ(cga.display.RetracePort, 0x3DA);
  // Each wait reads the port out of retrace and into it: two reads, three the first time.
  EXPECT_EQ(cga.machine.status_port_reads, 2 * (kDrawing + 2 * kPass) + 1);
  // Down has moved the highlight to 1, on row 7, so row 6 is back to plain cells.
  EXPECT_EQ(cga.Row(6), std::string(14, ' ') + "║  0▒ 16▒ 32▒ 48▒ 64▒ 80▒ 96▒112▒║");

  LibraryPc vga;
  Pick(vga, attribute, status, {{13, 0}});
  EXPECT_EQ(vga.display.RetracePort, 0);
  EXPECT_EQ(vga.machine.status_port_reads, 0u) << "no retrace to wait for";
}

TEST(AttrPicker, WritesTheMonochromeAdaptersMemoryThere) {
  LibraryPc pc;
  pc.machine.SetAdapter(pc::AdapterForMonitorType(1));
  uint8_t attribute = 35, status = 255;
  Pick(pc, attribute, status, {});
  EXPECT_EQ(pc.display.VideoSeg, 0xB000);
  EXPECT_EQ(pc.Row(6), std::string(14, ' ') + "║  0▒ 16▒ 32▒ 48▒ 64▒ 80▒ 96▒112▒║");
}

TEST(AttrPicker, ABoxBelowTheScreenLosesWhatFallsOffIt) {
  LibraryPc pc;
  uint8_t attribute = 0, status = 255;
  pc.con.MoveCursor(20, 60);
  // Called directly, because Pick would put the corner at row 5, column 15.
  AttrPicker(pc.lib, attribute, kBox, status);
  const pc::TextBuffer& screen = pc.machine.Screen();
  EXPECT_EQ(screen.At(20, 60).character, 201);
  // Columns past 80 run on at the start of the next row, as in text memory.
  EXPECT_EQ(screen.At(21, 1).character, 205);
  // The box is 34 columns wide, so its right corner falls at column 60 + 33 = 93, which is column
  // 13 of the next row.
  EXPECT_EQ(screen.At(21, 13).character, 187);
  EXPECT_EQ(screen.At(21, 60).character, 186);
  EXPECT_EQ(screen.At(25, 60).character, 186) << "the last row the page holds";
}

}  // namespace
}  // namespace jb::test
