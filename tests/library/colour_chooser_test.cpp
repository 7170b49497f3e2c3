/*
 * Tests the colour chooser and the printing routines that work around its colours. One call does
 * different jobs by its mode: 0 sets the pair given, 1 asks through two menus, 2 returns the
 * current pair, 3 swaps it and 11 opens the attribute picker. The pair lasts from call to call, so
 * a test can set it with mode 0 and read it back with mode 2, while a new LibraryPc starts again
 * at 7 on 0. Results are checked as numbers, as names and as the console's attribute byte.
 */
#include "screen/library/colour_chooser.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"

namespace jb::test {
namespace {

using library::ColorChooser;

struct Colours {
  int16_t fg = 0, bg = 0;
  std::string fg_name, bg_name;
};

Colours Choose(LibraryPc& pc, int16_t mode, int16_t fg = 0, int16_t bg = 0) {
  // The colours go in and come out through the same arguments, so a mode that leaves them alone
  // returns what was passed.
  Colours c{fg, bg, "", ""};
  ColorChooser(pc.lib, mode, c.fg, c.bg, c.fg_name, c.bg_name);
  return c;
}

constexpr uint8_t kEnter = 13, kEsc = 27, kHome = 71, kUp = 72, kRight = 77, kEnd = 79, kDown = 80;

TEST(ColorChooser, StartsAtWhiteOnBlackAndGetsSwapsAndSets) {
  LibraryPc pc;
  pc.con.SetColors(7, 1);
  // 99 is passed in so that it would show if mode 2 did not write the colours.
  Colours c = Choose(pc, 2, 99, 99);
  EXPECT_EQ(c.fg, 7);
  EXPECT_EQ(c.bg, 0);
  EXPECT_EQ(c.fg_name, "White");
  EXPECT_EQ(c.bg_name, "Black");
  EXPECT_EQ(pc.con.Attribute(), 0x07) << "the console takes the current colours";

  c = Choose(pc, 3);
  EXPECT_EQ(c.fg, 0);
  EXPECT_EQ(c.bg, 7);
  EXPECT_EQ(c.fg_name, "Black");
  EXPECT_EQ(pc.con.Attribute(), 0x70);
  c = Choose(pc, 3);
  EXPECT_EQ(c.fg, 7);
  EXPECT_EQ(c.bg, 0) << "swapped twice, back where they were";

  c = Choose(pc, 0, 14, 1);
  EXPECT_EQ(c.fg_name, "LtYellow");
  EXPECT_EQ(c.bg_name, "Blue");
  EXPECT_EQ(pc.con.Attribute(), 0x1E);

  c = Choose(pc, 5, 3, 3);
  EXPECT_EQ(c.fg, 3) << "another mode changes nothing, not even the arguments";
  EXPECT_EQ(c.bg, 3);
  // The name is filled in even so, from the pair 14 on 1 that was set before.
  EXPECT_EQ(c.fg_name, "LtYellow");
  EXPECT_EQ(Choose(pc, 2).fg, 14);
  EXPECT_EQ(pc.lib.ColorNames.size(), 16u);
  EXPECT_EQ(pc.lib.ColorNames[8], "Gray");
  EXPECT_EQ(pc.lib.ColorNames[15], "HiWhite");
}

// A foreground is named by its low five bits, where 16 means blinking: 30 is 16 + 14, and 1000
// leaves 8, Gray. A background from 0 to 15 gets its palette name although the attribute holds
// only its low three bits, so 9 is called LtBlue but shows as 1. Outside that range the name
// follows the three bits too: -1 leaves 7, White.
TEST(ColorChooser, NamesBackgroundsOfThePaletteAndOtherNumbersByWhatTheConsoleShows) {
  const struct {
    int16_t fg, bg;
    std::string fg_name, bg_name;
    uint8_t attribute;
  } cases[] = {
      {30, 1, "Blinking LtYellow", "Blue", 0x9E},
      {16, 0, "Blinking Black", "Black", 0x80},
      {7, 9, "White", "LtBlue", 0x17},
      {1, 15, "Blue", "HiWhite", 0x71},
      {7, 8, "White", "Gray", 0x07},
      {-1, -1, "Blinking HiWhite", "White", 0xFF},
      {1000, 100, "Gray", "Red", 0x48},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    const Colours got = Choose(pc, 0, c.fg, c.bg);
    EXPECT_EQ(got.fg_name, c.fg_name) << c.fg;
    EXPECT_EQ(got.bg_name, c.bg_name) << c.bg;
    EXPECT_EQ(pc.con.Attribute(), c.attribute) << c.fg << " on " << c.bg;
    const Colours kept = Choose(pc, 2);
    EXPECT_EQ(kept.fg, c.fg) << "mode 0 keeps what it was given";
    EXPECT_EQ(kept.bg, c.bg);
  }
  LibraryPc swapped;
  Choose(swapped, 0, 15, 1);
  const Colours c = Choose(swapped, 3);
  EXPECT_EQ(c.fg_name + " on " + c.bg_name, "Blue on HiWhite") << "HiWhite on Blue, swapped";
  EXPECT_EQ(swapped.con.Attribute(), 0x71);
}

// The menu letters count from a for 0, so b is 1 and o is 14.
TEST(ColorChooser, MenusRefuseTheSameColourForBothAndAskAgain) {
  LibraryPc pc;
  pc.backend.Type("bb");  // Blue on Blue
  pc.backend.Type("k");   // the message's key
  pc.backend.Type("ob");  // LtYellow on Blue
  const Colours c = Choose(pc, 1);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 1);
  EXPECT_EQ(c.fg_name, "LtYellow");
  EXPECT_EQ(pc.con.Attribute(), 0x1E);
  EXPECT_NE(pc.ColumnOf(2, "CHOOSE A BACKGROUND COLOR"), 0) << "the last menu stays";
  EXPECT_EQ(pc.ColumnOf(12, "h - White"), 3) << "eight backgrounds in one column";
  EXPECT_EQ(pc.ColumnOf(13, "i - "), 0);

  LibraryPc refused;
  refused.backend.Type("bb");
  // With no key left, the wait at the message throws, which leaves the message on screen to be
  // checked.
  EXPECT_THROW(Choose(refused, 1), pc::ProgramEnd) << "waiting at the message";
  EXPECT_EQ(refused.ColumnOf(10, "You chose the same colors for foreground and background."), 11);
  EXPECT_NE(refused.ColumnOf(12, "That would make the screen unreadable!"), 0);
  EXPECT_NE(refused.ColumnOf(14, "Please choose different colors"), 0);
  EXPECT_NE(refused.ColumnOf(25, "Press any key to continue..."), 0);
}

TEST(ColorChooser, EscInBothMenusKeepsBothColours) {
  LibraryPc pc;
  // 10 on 4 is not the starting pair, so a fall back to 7 on 0 would be noticed.
  Choose(pc, 0, 10, 4);
  pc.backend.Type("\x1b/");
  const Colours c = Choose(pc, 1);
  EXPECT_EQ(c.fg, 10);
  EXPECT_EQ(c.bg, 4);
}

// Cursor keys, each scan code pressed so many times, then one more key.
std::vector<pc::Key> Moves(const std::vector<std::pair<uint8_t, int>>& presses, pc::Key last) {
  std::vector<pc::Key> keys;
  for (const auto& [scan, times] : presses) keys.insert(keys.end(), times, pc::Key{0, scan});
  keys.push_back(last);
  return keys;
}

// One Right adds 16 and 14 Downs add 14, which makes 30, or 14 on 1. The attributes 0, 17 and 119
// have the same colour in both halves (119 is 7 * 16 + 7) and come back as 7 on 0. In the last
// case End stands on 127, 15 on 7, but ESC drops it.
TEST(ColorChooser, ThePickerGivesTheColoursOfTheAttributeAndRepairsEqualOnes) {
  const pc::Key enter{kEnter, 0}, esc{kEsc, 0};
  const struct {
    const char* what;
    std::vector<pc::Key> keys;
    int16_t fg, bg;
  } cases[] = {
      {"30", Moves({{kRight, 1}, {kDown, 14}}, enter), 14, 1},
      {"0", Moves({{kHome, 1}}, enter), 7, 0},
      {"17", Moves({{kRight, 1}, {kDown, 1}}, enter), 7, 0},
      {"119", Moves({{kEnd, 1}, {kUp, 8}}, enter), 7, 0},
      {"ESC before any Enter", Moves({{kEnd, 1}}, esc), 7, 0},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.Press(c.keys);
    const Colours got = Choose(pc, 11);
    EXPECT_EQ(got.fg, c.fg) << c.what;
    EXPECT_EQ(got.bg, c.bg) << c.what;
    EXPECT_EQ(pc.machine.Screen().At(5, 15).character, 201) << "the box at row 5, column 15";
    EXPECT_EQ(pc.AttributeAt(5, 15), 27) << "in light cyan on blue";
    EXPECT_EQ(pc.machine.Screen().At(22, 48).character, 188);
  }
}

TEST(ColorChooser, EachPickerCallStartsOnTheAttributeConfirmedLast) {
  LibraryPc pc;
  pc.Press({{0, kRight}, {0, kDown}, {0, kDown}, {kEnter, 0}});  // 18
  EXPECT_EQ(Choose(pc, 11).fg, 2);
  pc.Press({{0, kDown}, {kEsc, 0}});  // 19, then ESC
  const Colours c = Choose(pc, 11);
  EXPECT_EQ(c.fg, 2) << "ESC keeps the attribute of the last Enter";
  EXPECT_EQ(c.bg, 1);
  EXPECT_EQ(pc.lib.Chooser.picker_attribute, 18);
  EXPECT_EQ(pc.lib.Chooser.picker_status, 2);
  pc.Press({{0, kDown}, {kEnter, 0}});
  EXPECT_EQ(Choose(pc, 11).fg, 3) << "from 18, one down";
}

// Bit 7 comes back as 16 added to the foreground: 158 is 128 + 16 + 14, which gives 30 on 1. The
// background is bits 4 to 6 only.
TEST(SplitAttr, GivesTheColoursOfAnAttributeByte) {
  const struct {
    int16_t attribute, fg, bg;
  } cases[] = {{158, 30, 1}, {30, 14, 1}, {7, 7, 0}, {112, 0, 7}, {255, 31, 7}, {128, 16, 0}};
  for (const auto& c : cases) {
    int16_t fg = -1, bg = -1;
    library::SplitAttr(c.attribute, fg, bg);
    EXPECT_EQ(fg, c.fg) << c.attribute;
    EXPECT_EQ(bg, c.bg) << c.attribute;
  }
}

TEST(ReversePrint, WritesWithTheColoursSwappedAndLeavesThemAsTheyWere) {
  LibraryPc pc;
  Choose(pc, 0, 14, 1);
  library::ReversePrint(pc.lib, "Reversed", 3, 10);
  EXPECT_EQ(pc.ColumnOf(3, "Reversed"), 10);
  // 14 leaves 6 in its low three bits, hence the 6 in 0x61.
  EXPECT_EQ(pc.AttributeAt(3, 10), 0x61) << "blue on brown: the swapped 14 on 1, as the console "
                                            "shows a background of 14";
  EXPECT_EQ(pc.con.Attribute(), 0x1E);
  const Colours c = Choose(pc, 2);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 1);
}

TEST(PrintKeepColors, WritesEachCharacterInTheColoursOfItsCellBlinkIncluded) {
  LibraryPc pc;
  const uint8_t attributes[] = {0x1E, 0x9E, 0x70, 0x04, 0xC7};
  for (int i = 0; i < 5; ++i) {
    // Undoes the packing of the attribute byte: 0x9E becomes foreground 14 + 16 = 30 on background
    // 1.
    pc.con.SetColors(static_cast<int16_t>((attributes[i] & 15) | (attributes[i] & 128 ? 16 : 0)),
                     static_cast<int16_t>((attributes[i] >> 4) & 7));
    pc.con.MoveCursor(7, static_cast<int16_t>(20 + i));
    pc.con.WriteText(".");
  }
  // 15 on 2 is 0x2F, which is none of the five attributes, so a character written in the chooser's
  // colours would stand out.
  Choose(pc, 0, 15, 2);
  library::PrintKeepColors(pc.lib, 7, 20, "ABCDE");
  EXPECT_EQ(pc.ColumnOf(7, "ABCDE"), 20);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pc.AttributeAt(7, 20 + i), attributes[i]) << "column " << 20 + i;
  }
  EXPECT_EQ(pc.con.Attribute(), 0x2F) << "the chooser's colours again";
  EXPECT_FALSE(pc.machine.Screen().CursorShown()) << "the cursor was hidden to write";
}

TEST(PrintKeepColors, StopsAtColumn80) {
  LibraryPc pc;
  pc.con.MoveCursor(24, 1);
  pc.con.WriteText("row 24 stays");
  library::PrintKeepColors(pc.lib, 25, 79, "12345");
  // The substring begins at column 77, so 1 and 2 stand in columns 79 and 80 and the rest is
  // dropped.
  EXPECT_EQ(pc.RawRow(25).substr(76), "  12");
  EXPECT_EQ(pc.Row(24), "row 24 stays") << "nothing wrapped or scrolled";
  library::PrintKeepColors(pc.lib, 26, 1, "off the screen");
  // x, y and z fall on columns -2, -1 and 0, so A is the first to land, in column 1.
  library::PrintKeepColors(pc.lib, 3, -2, "xyzAB");
  EXPECT_EQ(pc.Row(3), "AB") << "only what falls on the screen";
}

}  // namespace
}  // namespace jb::test
