// Whatever a caller passes, nothing is written outside the 25 x 80 cells (the sanitizer
// build watches every case), and what falls on the screen shows, clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "screen/frame.h"
#include "screen/message_box.h"
#include "screen/progress_bar.h"
#include "support/test_pc.h"

namespace jb {
namespace {

// The screen as rows of code page 437, untrimmed.
std::vector<std::string> Rows(const test::TestPc& pc) {
  std::vector<std::string> rows;
  // Screen rows count from 1, so row r ends up at index r - 1.
  for (int row = 1; row <= pc::kRows; ++row) rows.push_back(pc.RawRow(row));
  return rows;
}

TEST(OffScreen, WritesFromPositionsOffTheScreenShowWhatFallsOnItOnTheirRow) {
  const struct {
    int16_t row, column;
    std::string text;
    int shown_row;  // 0: nothing shows
    std::string shown;
  } cases[] = {
      {0, 1, "abc", 0, ""},
      {26, 1, "abc", 0, ""},
      {-32768, -32768, "abc", 0, ""},
      {32767, 32767, "abc", 0, ""},
      {3, 81, "abc", 0, ""},
      {1, 0, "abc", 1, "bc"},
      {25, -5, "0123456789", 25, "6789"},
      {3, -100, std::string(100, '-') + std::string(90, 'z'), 3, std::string(80, 'z')},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh machine, so the whole screen can be compared and a stray character on
    // another row fails it too.
    test::TestPc pc;
    pc.con.MoveCursor(c.row, c.column);
    pc.con.WriteText(c.text);
    std::vector<std::string> expected(pc::kRows, std::string(80, ' '));
    // What shows always begins at column 1, because the cases that show anything start left of the
    // screen. From column -5, the digits 0 to 5 take columns -5 to 0 and "6789" lands on columns 1
    // to 4.
    if (c.shown_row != 0)
      expected[static_cast<size_t>(c.shown_row - 1)].replace(0, c.shown.size(), c.shown);
    EXPECT_EQ(Rows(pc), expected) << c.row << "," << c.column;
    EXPECT_EQ(pc.con.Row(), c.row) << "no wrap, no scroll";
    // The sum is made in int: 32767 plus 3 characters is 32770, more than an int16_t holds.
    EXPECT_EQ(pc.con.Column(), c.column + static_cast<int>(c.text.size())) << "moved on past it";
  }
}

// The line end moves the cursor one row down even when the text itself was off the screen: from
// row 0 to row 1, where "first" then shows from column 1, and from row 30 to row 31.
TEST(OffScreen, ALineEndFromOffTheScreenGoesToTheNextRow) {
  test::TestPc pc;
  pc.con.MoveCursor(0, 5);
  pc.con.WriteLine("gone");
  pc.con.WriteText("first");
  EXPECT_EQ(pc.Row(1), "first");
  pc.con.MoveCursor(30, 1);
  pc.con.WriteLine("gone");
  EXPECT_EQ(pc.con.Row(), 31);
  EXPECT_EQ(pc.Row(24), "") << "nothing scrolled";
}

TEST(OffScreen, MessagesTallerOrWiderThanTheScreen) {
  std::string tall;  // 30 lines: the block starts at row -2
  // Gives L10 to L39. With L10 on row -2, L13 falls on row 1 and L37 on row 25, and L38 and L39
  // are cut off below.
  for (int i = 0; i < 30; ++i) tall += (i ? "|L" : "L") + std::to_string(10 + i);
  const std::string wide =
      "a|b|c|d|e|" + std::string(11, '<') + std::string(80, 'W') + ">>>>>>>>>";
  // Mode 2 asks a question, which the typed "y" answers with 1; mode 0 leaves the reply at 0.
  for (int16_t mode : {int16_t{0}, int16_t{2}}) {
    test::TestPc pc;
    pc.backend.Type("y");
    int16_t reply = 0;
    screen::ShowMessage(pc.con, tall, mode, reply);
    EXPECT_EQ(pc.ColumnOf(1, "L13"), 39) << mode;
    EXPECT_EQ(pc.ColumnOf(25, "L37"), 39) << "down to the status row, then cut";
    EXPECT_EQ(reply, mode == 2 ? 1 : 0) << "the question is still answered";
  }
  test::TestPc pc;
  int16_t reply = 0;
  // The sixth line is 11 + 80 + 9 = 100 characters. From column -10 the '<' end at column 0, the W
  // fill columns 1 to 80 and the '>' fall off the right edge.
  screen::ShowMessage(pc.con, wide, 0, reply);  // a block from column -10
  EXPECT_EQ(pc.RawRow(15), std::string(80, 'W'));
  EXPECT_EQ(pc.RawRow(16).substr(1, 78), std::string(78, ' ')) << "no wrap";
  EXPECT_EQ(pc.RawRow(10)[0], '\xBA') << "the line starting off the screen is not there";
}

TEST(OffScreen, FramesTextsAndBarsWithOddArguments) {
  using screen::DrawFrame;
  using screen::PrintCentered;
  // These calls carry no expectations: a case passes when the call returns and the sanitizer has
  // nothing to report.
  const std::function<void(console::Console&)> calls[] = {
      [](console::Console& con) { DrawFrame(con, -1, -1, 4, 4, 1); },
      [](console::Console& con) { DrawFrame(con, 24, 79, 3, 5, 2); },
      [](console::Console& con) { DrawFrame(con, 1, 1, 32767, 32767, 1); },
      [](console::Console& con) { DrawFrame(con, 10, 10, -5, -5, 2); },
      [](console::Console& con) { DrawFrame(con, -32768, -32768, 2, 2, 300); },
      [](console::Console& con) { DrawFrame(con, 32767, 32767, 32767, 32767, -1); },
      [](console::Console& con) { PrintCentered(con, "abc", 0, 1, 10); },
      [](console::Console& con) { PrintCentered(con, "abc", 5, -100, 10); },
      [](console::Console& con) { PrintCentered(con, "abc", 5, 1, -5); },
      [](console::Console& con) { PrintCentered(con, "abc", 5, 32767, 32767); },
      [](console::Console& con) { PrintCentered(con, std::string(300, 'x'), 25, 79, 300); },
      [](console::Console& con) {
        screen::ProgressBar bar(con);
        // A negative argument adds to ProgressDone, so the sum is tried from a start below 0 and
        // from one that is not a number.
        bar.ProgressDone = -3.0f;
        bar.ShowProgress(-0.5f);
        bar.ProgressDone = std::nanf("");
        bar.ShowProgress(-0.25f);
        bar.ShowProgress(std::nanf(""));
      },
  };
  for (const auto& call : calls) {
    test::TestPc pc;
    call(pc.con);
  }
  test::TestPc pc;
  // The frame spans rows and columns -1 to 2, so only the end of its right side and of its bottom
  // line reach the screen, with the corner at row 2, column 2.
  DrawFrame(pc.con, -1, -1, 4, 4, 1);
  EXPECT_EQ(pc.Row(1), " │") << "the part of the frame on the screen";
  EXPECT_EQ(pc.Row(2), "─┘");
  EXPECT_EQ(pc.Row(3), "");
}

}  // namespace
}  // namespace jb
