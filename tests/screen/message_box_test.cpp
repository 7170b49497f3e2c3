/*
 * Checks the full-screen message box, the helpers that measure text and draw frames, and the
 * database error report shown in such a box. ShowMessage frames rows 1 to 24 and centres the text,
 * split into lines at each bar; its mode then decides whether it returns at once, waits for a key,
 * asks yes or no, or waits for a limited time. Keys are queued in the simulated backend before the
 * call, because the waiting happens inside it. Tests then read the screen, the reply, the tones
 * and the elapsed ticks.
 */
#include "screen/message_box.h"

#include <gtest/gtest.h>

#include "screen/db_error_report.h"
#include "screen/frame.h"
#include "screen/key_waits.h"
#include "support/test_pc.h"

namespace jb {
namespace {

using screen::ShowMessage;

// Two corners and 78 bars make 80 columns. Row returns UTF-8, where a bar takes three bytes, so
// the line is built from strings; RawRow returns the code page 437 bytes, where one index is one
// column.
const std::string kTop = "╔" + std::string() + [] {
  std::string s;
  for (int i = 0; i < 78; ++i) s += "═";
  return s;
}() + "╗";

TEST(ShowMessage, DrawsTheDoubleFrameAroundRowsOneTo24) {
  test::TestPc pc;
  pc.con.MoveCursor(25, 1);
  pc.con.WriteText("status");
  // A value that no answer gives, so finding it again shows that the reply was left alone.
  int16_t reply = 7;
  ShowMessage(pc.con, "", 0, reply);
  EXPECT_EQ(pc.Row(1), kTop);
  EXPECT_EQ(pc.RawRow(12)[0], '\xBA');
  EXPECT_EQ(pc.RawRow(12)[79], '\xBA');
  EXPECT_EQ(pc.RawRow(24).substr(0, 2), "\xC8\xCD");
  EXPECT_EQ(pc.RawRow(24)[79], '\xBC');
  EXPECT_EQ(pc.RawRow(12).substr(1, 78), std::string(78, ' ')) << "empty text: only the frame";
  EXPECT_EQ(pc.Row(25), "status");
  EXPECT_EQ(reply, 7);
}

TEST(ShowMessage, LayoutOfLines) {
  // The columns of lines centred one by one match (78 - length) / 2 rounded down, but not less
  // than 2: 41 characters start at 18, 3 at 37 and 77 at 2. The block of six lines starts at 25,
  // where its longest line of 30 is centred.
  const struct {
    std::string text;
    int row;
    std::string line;
    int column;
  } cases[] = {
      {std::string(41, 'a'), 12, std::string(41, 'a'), 18},
      {std::string(78, 'b'), 12, std::string(78, 'b'), 2},
      {std::string(78, 'c') + "overflow", 12, std::string(78, 'c'), 2},
      {std::string(77, 'd'), 12, std::string(77, 'd'), 2},
      {"one|two", 12, "one", 37},
      {"one|two", 13, "two", 37},
      // Five lines are still centred one by one.
      {"a|bb|ccc|dddd|eeeee", 10, "a", 38},
      {"a|bb|ccc|dddd|eeeee", 14, "eeeee", 36},
      // Six lines and more form a block centred as a whole.
      {"x|" + std::string(30, 'L') + "|y|z|w|v", 10, "x", 25},
      {"x|" + std::string(30, 'L') + "|y|z|w|v", 11, std::string(30, 'L'), 25},
      {"x|" + std::string(30, 'L') + "|y|z|w|v", 15, "v", 25},
  };
  for (const auto& c : cases) {
    test::TestPc pc;
    int16_t reply = 0;
    ShowMessage(pc.con, c.text, 0, reply);
    EXPECT_EQ(pc.ColumnOf(c.row, c.line), c.column) << c.text;
    // Picks the one case that is too long and has no bar to split it; its tail must not overwrite
    // the right edge.
    if (c.text.size() > 78 && c.text.find('|') == std::string::npos) {
      EXPECT_EQ(pc.RawRow(c.row)[79], '\xBA') << "cut at 78, the frame stands";
    }
  }
}

TEST(ShowMessage, TheConfirmationQuestion) {
  test::TestPc pc;
  pc.backend.Type("y");
  int16_t reply = 0;
  // The double bar makes an empty line, so the text takes rows 11 to 13 and the prompt follows two
  // rows below, on 15.
  ShowMessage(pc.con, "About to replace your old database with the new one.||OK to continue?", 2,
              reply);
  EXPECT_EQ(reply, 1);
  EXPECT_EQ(pc.ColumnOf(11, "About to replace your old database with the new one."), 13);
  EXPECT_EQ(pc.RawRow(12).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(pc.ColumnOf(13, "OK to continue?"), 31);
  EXPECT_EQ(pc.ColumnOf(15, " (Y=Yes or N=No)? "), 28);
  // The prompt starts in column 28 and is 18 characters long, so the answer goes to column 46,
  // index 45.
  EXPECT_EQ(pc.RawRow(15)[45], 'Y') << "the echo in column 46, upper case";
  EXPECT_TRUE(pc.backend.Tones().empty());
}

TEST(ShowMessage, YesNoRefusesOtherKeysWithTheLowTone) {
  test::TestPc pc;
  // The three keys that are no answer come first, and the final 'n' is what lets the call return.
  pc.backend.Type("x\x1b");
  pc.backend.TypeExtended(72);
  pc.backend.Type("n");
  int16_t reply = 0;
  ShowMessage(pc.con, "Sure?", 2, reply);
  EXPECT_EQ(reply, 2);
  ASSERT_EQ(pc.backend.Tones().size(), 3u) << "x, Esc and an arrow are refused";
  for (const auto& tone : pc.backend.Tones()) {
    // The timer clock of 1190000 Hz divided by 60 Hz gives a divisor of 19833.
    EXPECT_EQ(tone.divisor, 1190000u / 60u);
    EXPECT_EQ(tone.end_tick - tone.start_tick, 3u);
  }
  EXPECT_EQ(pc.RawRow(14)[45], 'N');
}

TEST(ShowMessage, KeyWaitShowsThePromptAndConsumesTheKey) {
  test::TestPc pc;
  // Two keys are queued so that the 'r' left over shows that only one was taken.
  pc.backend.Type("qr");
  int16_t reply = 0;
  ShowMessage(pc.con, "", 1, reply);
  EXPECT_EQ(reply, 1);
  EXPECT_EQ(pc.Row(25), "Press any key to continue...");
  EXPECT_EQ(pc.con.PollKey(), "r");
}

TEST(ShowMessage, ModesThatDoNotWait) {
  // The clock stands still and the key is still queued afterwards, so these modes neither wait nor
  // read.
  for (int16_t mode : {int16_t{0}, int16_t{3}, int16_t{5}}) {
    test::TestPc pc;
    pc.backend.Type("k");
    int16_t reply = 9;
    ShowMessage(pc.con, "note", mode, reply);
    EXPECT_EQ(reply, 9);
    EXPECT_EQ(pc.backend.ElapsedTicks(), 0u);
    EXPECT_EQ(pc.con.PollKey(), "k");
  }
}

TEST(ShowMessage, TimedNoteEndsByAKeyOrByTime) {
  test::TestPc pc;
  int16_t reply = 0;
  ShowMessage(pc.con, "note", -1, reply);
  EXPECT_EQ(pc.backend.ElapsedTicks(), 19u);
  // The clock runs on from the first note: 19 ticks, then 3 more until this key arrives, make 22.
  pc.backend.ScheduleAfter(3, pc::Key{' ', 0});
  ShowMessage(pc.con, "note", -2, reply);
  EXPECT_EQ(pc.backend.ElapsedTicks(), 22u);
  // The key that ended the note was consumed with it.
  EXPECT_EQ(pc.con.PollKey(), "");
}

TEST(MeasureLines, CountsBarsAndTheLongestLine) {
  const struct {
    const char* text;
    // The count is of bars, not lines: "a||bcd" has three lines and counts 2. The part after the
    // last bar is measured too, here giving 3.
    int16_t count, longest;
  } cases[] = {{"", 0, 0}, {"abc", 0, 3}, {"a||bcd", 2, 3}, {"abcd|", 1, 4}, {"|", 1, 0}};
  for (const auto& c : cases) {
    int16_t count = -1, longest = -1;
    screen::MeasureLines(c.text, "|", count, longest);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(longest, c.longest) << c.text;
  }
}

TEST(DrawFrame, StylesAndSmallSizes) {
  test::TestPc pc;
  // Row 2, column 3, 3 rows high and 4 columns wide, in style 1, the single line.
  screen::DrawFrame(pc.con, 2, 3, 3, 4, 1);
  EXPECT_EQ(pc.Row(2), "  ┌──┐");
  EXPECT_EQ(pc.Row(3), "  │  │");
  EXPECT_EQ(pc.Row(4), "  └──┘");
  // 42 is the code of '*', which becomes the border itself. A frame of 2 by 2 is all corners, with
  // no inside to draw.
  screen::DrawFrame(pc.con, 6, 1, 2, 2, 42);
  EXPECT_EQ(pc.Row(6), "**");
  EXPECT_EQ(pc.Row(7), "**");
}

TEST(ReportDbError, ShowsStatusAndOperation) {
  test::TestPc pc;
  // The report waits for a key, so one must be queued first.
  pc.backend.Type(" ");
  screen::ReportDbError(pc.con, 80, "Creating database (OpenDBF)");
  EXPECT_EQ(pc.ColumnOf(11, "A database processing error has occurred."), 18);
  EXPECT_EQ(pc.RawRow(12).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(pc.ColumnOf(13, " Error number:  80"), 30);
  EXPECT_EQ(pc.ColumnOf(14, " Operation: Creating database (OpenDBF)."), 19);
  EXPECT_EQ(pc.Row(25), "Press any key to continue...");
}

TEST(ReportDbError, ALongOperationIsCutAt78) {
  test::TestPc pc;
  pc.backend.Type(" ");
  // The line comes to 30 + 74 + 2 = 106 characters, of which the frame has room for 78, so the
  // last 28 are cut, the closing bracket and full stop among them.
  const std::string value(74, 'V');
  screen::ReportDbError(pc.con, 110, "PutFLD (DESCRIP) (" + value + ")");
  const std::string line = " Operation: PutFLD (DESCRIP) (" + value + ").";
  EXPECT_EQ(pc.RawRow(14).substr(1, 78), line.substr(0, 78));
}

}  // namespace
}  // namespace jb
