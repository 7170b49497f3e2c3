/*
 * Drives the console of a simulated PC and reads back its screen, attributes, cursor and key
 * queue. Text written at the cursor flows on through rows 1 to 24, which scroll, while row 25 is a
 * status row that neither scrolls nor is cleared. The remaining tests cover colours, key polling,
 * notices to the display and the layout of numbers.
 */
#include "screen/console/console.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace jb {
namespace {

TEST(Console, EightyCharactersOnTheStatusRowScrollNothing) {
  test::TestPc pc;
  pc.con.MoveCursor(1, 1);
  pc.con.WriteText("top");
  pc.con.MoveCursor(25, 1);
  // The last character fills column 80 but the wrap stays pending, so nothing moves until another
  // character comes.
  pc.con.WriteText(std::string(80, 'x'));
  EXPECT_EQ(pc.Row(25), std::string(80, 'x'));
  EXPECT_EQ(pc.Row(1), "top");
  pc.con.ClearScreen();
  EXPECT_EQ(pc.Row(1), "");
  EXPECT_EQ(pc.Row(25), std::string(80, 'x')) << "clearing leaves the status row";
}

TEST(Console, EightyThreeCharactersFromTheStatusRowScrollTheTextArea) {
  test::TestPc pc;
  pc.con.MoveCursor(1, 1);
  pc.con.WriteText("row one");
  pc.con.MoveCursor(2, 1);
  pc.con.WriteText("row two");
  pc.con.MoveCursor(24, 1);
  pc.con.WriteText("row 24");
  pc.con.MoveCursor(25, 1);
  // The 80 'a' fill row 25. The 'b' then needs a new row, so rows 1 to 24 move up by one, "row
  // one" is lost, and "bcd" takes columns 1 to 3 of row 24.
  pc.con.WriteText(std::string(80, 'a') + "bcd");
  EXPECT_EQ(pc.Row(1), "row two");
  EXPECT_EQ(pc.Row(23), "row 24");
  EXPECT_EQ(pc.Row(24), "bcd");
  EXPECT_EQ(pc.Row(25), std::string(80, 'a'));
  EXPECT_EQ(pc.con.Row(), 24);
  EXPECT_EQ(pc.con.Column(), 4);
}

TEST(Console, PendingWrapAndLineEnds) {
  test::TestPc pc;
  pc.con.MoveCursor(3, 71);
  pc.con.WriteText("0123456789");  // ends exactly in column 80
  EXPECT_EQ(pc.con.Row(), 3);
  pc.con.WriteLine("");  // one row down, not two
  pc.con.WriteText("next");
  EXPECT_EQ(pc.Row(4), "next");

  pc.con.MoveCursor(24, 1);
  pc.con.WriteText("last");
  // The '!' joins "last" on row 24 before the line end scrolls both up to row 23.
  pc.con.WriteLine("!");  // line end on row 24 scrolls
  EXPECT_EQ(pc.Row(23), "last!");
  EXPECT_EQ(pc.Row(24), "");
  EXPECT_EQ(pc.con.Row(), 24);
  EXPECT_EQ(pc.con.Column(), 1);
}

TEST(Console, ColoursPackIntoTheAttributeAndFillClearedCells) {
  test::TestPc pc;
  EXPECT_EQ(pc.con.Attribute(), 0x07);
  // The background goes in the high half and the foreground in the low one: 1 * 16 + 7 is 0x17.
  // For 31 the low four bits give 15 and the blink bit adds 0x80, which makes 0x8F.
  pc.con.SetColors(7, 1);
  pc.con.ClearScreen();
  EXPECT_EQ(pc.AttributeAt(10, 40), 0x17);
  pc.con.SetColors(14, 4);
  // Lands in row 1, column 1, because ClearScreen has also sent the cursor home.
  pc.con.WriteText("x");
  EXPECT_EQ(pc.AttributeAt(1, 1), 0x4E);
  pc.con.SetColors(31, 0);  // 16 and up blink
  EXPECT_EQ(pc.con.Attribute(), 0x8F);
}

TEST(Console, PollKeyGivesOrdinaryAndExtendedKeysWithoutWaiting) {
  test::TestPc pc;
  EXPECT_EQ(pc.con.PollKey(), "");
  pc.backend.Type("a");
  pc.backend.TypeExtended(73);
  EXPECT_EQ(pc.con.PollKey(), "a");
  // An extended key comes as a zero character and its scan code, 73 being 'I'. The length is given
  // because a plain literal would end at the zero.
  EXPECT_EQ(pc.con.PollKey(), std::string("\0I", 2));
  EXPECT_EQ(pc.con.PollKey(), "");
  EXPECT_EQ(pc.backend.idle_calls, 0u);
}

TEST(Console, ACursorMoveAloneReachesTheDisplay) {
  test::TestPc pc;
  pc.con.WriteText("x");
  const uint64_t version = pc.machine.Screen().Version();
  pc.con.MoveCursor(10, 10);
  EXPECT_GT(pc.machine.Screen().Version(), version) << "stale for any display that looks";
  EXPECT_EQ(pc.machine.Screen().CursorRow(), 10);
  EXPECT_EQ(pc.machine.Screen().CursorColumn(), 10);
  const uint64_t notices = pc.backend.screen_notices;
  for (int16_t column = 1; column <= 64; ++column) pc.con.MoveCursor(12, column);
  // Asks for at least one notice, not for 64, so moves may be reported together.
  EXPECT_GT(pc.backend.screen_notices, notices) << "moves alone reach the backend too";
}

TEST(Console, WriteNumberAddsOneBlank) {
  test::TestPc pc;
  pc.con.WriteNumber(int16_t{330});
  // A positive number has a blank in the place of its sign, a negative one its minus; both end in
  // one blank.
  pc.con.WriteNumber(-12.0);
  pc.con.WriteText("|");
  EXPECT_EQ(pc.Row(1), " 330 -12 |");
}

}  // namespace
}  // namespace jb
