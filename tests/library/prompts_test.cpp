/*
 * Drives the prompts of the bottom screen row and the title block on a simulated machine and
 * compares whole rows, cut-offs and replies. Keys are queued before a call, since a wait with none
 * left throws ProgramEnd. The reply comes back through a reference, 1 for yes or go on and 2 for
 * no or ESC. Many cases turn on lengths near column 80, where text is cut or runs on into row 24.
 */
#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"
#include "screen/library/status_row.h"
#include "screen/library/title_block.h"

namespace jb::test {
namespace {

using library::AnyKeyOrEsc;
using library::StatusMessage;
using library::StatusPrompt;
using library::TitleBlock;

// The alphabet over and over, so that a cut or shifted text differs from the expected one; 28
// gives a to z and then ab.
std::string Letters(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// The text gives way to the suffix: " (press key) " takes 13 columns, so 70 letters are cut to 67,
// and " (Y/N)? " takes 8, so 75 are cut to 72. The other modes here add no suffix and cut at 80.
TEST(StatusMessage, FillsTheStatusRowWithTextSuffixAndBlanks) {
  const struct {
    size_t length;
    int16_t mode;
    std::string row;  // row 25, all 80 columns
  } cases[] = {
      {10, 1, Letters(10) + " (press key) " + std::string(57, ' ')},
      {67, 1, Letters(67) + " (press key) "},
      {70, 1, Letters(67) + " (press key) "},
      {10, 2, Letters(10) + " (Y/N)? " + std::string(62, ' ')},
      {75, 2, Letters(72) + " (Y/N)? "},
      {10, 0, Letters(10) + std::string(70, ' ')},
      {90, 5, Letters(80)},
      {0, -1, std::string(80, ' ')},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.backend.Type("y");
    // 9 is neither of the replies, so it shows where the call left reply alone.
    int16_t reply = 9;
    StatusMessage(pc.lib, Letters(c.length), c.mode, reply);
    EXPECT_EQ(pc.RawRow(25), c.row) << c.length << " in mode " << c.mode;
    EXPECT_EQ(reply, c.mode == 1 || c.mode == 2 ? 1 : 9) << "the reply only in modes 1 and 2";
  }
}

TEST(StatusMessage, WaitsAsTheModeSays) {
  {
    LibraryPc pc;
    int16_t reply = 0;
    StatusMessage(pc.lib, "timed", -2, reply);
    // At about 18.2 ticks a second two seconds are 36.4 ticks, so the wait ends on the 37th.
    EXPECT_EQ(pc.backend.ElapsedTicks(), 37u) << "two seconds";
  }
  {
    LibraryPc pc;
    pc.backend.TypeExtended(72);
    pc.backend.Type("k");
    int16_t reply = 0;
    StatusMessage(pc.lib, "any key", 1, reply);
    EXPECT_EQ(reply, 1);
    EXPECT_EQ(pc.con.PollKey(), "k") << "one key consumed, an extended one too";
  }
}

TEST(StatusMessage, TheYesNoEchoAfterColumn80ScrollsTheTextArea) {
  LibraryPc pc;
  // Put in row 2 so that a scroll by one line shows as a move to row 1.
  pc.con.MoveCursor(2, 1);
  pc.con.WriteText("second row");
  pc.backend.Type("xn");
  int16_t reply = 0;
  StatusMessage(pc.lib, "Go on", 2, reply);
  EXPECT_EQ(reply, 2);
  EXPECT_EQ(pc.Row(1), "second row") << "rows 1 to 24 moved up";
  EXPECT_EQ(pc.RawRow(24)[0], 'N');
  EXPECT_EQ(pc.Row(25), "Go on (Y/N)?") << "row 25 never moves";
  EXPECT_EQ(pc.backend.Tones().size(), 1u) << "x was refused";
}

// The question with its closing blank takes 18 columns. After 61 letters the echo lands in column
// 80; after 62 it runs on to row 24; after 65 the question itself breaks, leaving ")? " before the
// echo. Longer texts are cut to 65 in modes 1 and 2.
TEST(StatusPrompt, BlanksTheRowWritesTheTextAndWaits) {
  const struct {
    size_t length;
    int16_t mode;
    std::string row25;
    std::string row24;  // after the question ran on, or the echo did
  } cases[] = {
      {70, 1, Letters(65) + "  Press a key:", ""},
      {70, 0, Letters(70), ""},
      {90, -1, Letters(80), ""},
      {61, 2, Letters(61) + " (Y=Yes or N=No)? Y", ""},
      {62, 2, Letters(62) + " (Y=Yes or N=No)?", "Y"},
      {63, 2, Letters(63) + " (Y=Yes or N=No)?", " Y"},
      {65, 2, Letters(65) + " (Y=Yes or N=No", ")? Y"},
      {70, 2, Letters(65) + " (Y=Yes or N=No", ")? Y"},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.con.MoveCursor(25, 1);
    // Old characters across the row would show up if it were not blanked first.
    pc.con.WriteText(std::string(80, '#'));
    pc.backend.Type("y");
    int16_t reply = 0;
    StatusPrompt(pc.lib, Letters(c.length), c.mode, reply);
    EXPECT_EQ(pc.Row(25), c.row25) << c.length << " in mode " << c.mode;
    EXPECT_EQ(pc.Row(24), c.row24) << c.length << " in mode " << c.mode;
    // Unlike StatusMessage, modes 0 and -1 set the reply too, to 1.
    EXPECT_EQ(reply, 1);
  }
}

TEST(StatusPrompt, ModeOneEndsInColumn79AndTakesAKey) {
  LibraryPc pc;
  pc.backend.Type("q");
  int16_t reply = 0;
  StatusPrompt(pc.lib, Letters(70), 1, reply);
  EXPECT_EQ(pc.RawRow(25)[78], ':');
  EXPECT_EQ(pc.RawRow(25)[79], ' ');
  EXPECT_EQ(pc.con.PollKey(), "");
  EXPECT_THROW(StatusPrompt(pc.lib, "no more keys", 1, reply), jb::pc::ProgramEnd);
}

TEST(StatusPrompt, NoAnswersTwoAndOtherModesReturnAtOnceWithOne) {
  LibraryPc pc;
  pc.backend.Type("n");
  int16_t reply = 0;
  StatusPrompt(pc.lib, "Really", 2, reply);
  EXPECT_EQ(reply, 2);
  reply = 0;
  StatusPrompt(pc.lib, "Five", 5, reply);
  EXPECT_EQ(reply, 1);
  EXPECT_EQ(pc.backend.ElapsedTicks(), 0u);
}

TEST(AnyKeyOrEsc, EscLeavesEveryOtherKeyGoesOn) {
  const struct {
    pc::Key key;
    int16_t reply;
  } cases[] = {{{27, 0}, 2}, {{13, 0}, 1}, {{0, 72}, 1}, {{'a', 0}, 1}};
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.backend.ScheduleAfter(3, c.key);
    int16_t reply = 0;
    AnyKeyOrEsc(pc.lib, reply);
    EXPECT_EQ(reply, c.reply) << int{c.key.character} << "/" << int{c.key.scan};
    EXPECT_EQ(pc.Row(25), "Press any key to continue, or ESC to exit...");
  }
}

// Empty lines are left out and the rest close up: ONE, nothing, THREE at the top give rows 1 and
// 2, the rule in 3 and the cursor in 4. At the bottom the last line is in row 24 and the rule
// stands above the first. A short text starts in column (80 - length) / 2 - 1, rounded down, so 3
// letters start in 37.
TEST(TitleBlock, LinesAndRuleAtTheTopOrTheBottom) {
  const auto Pad = [](size_t n) { return std::string(n, ' '); };
  const std::string rule = [] {
    std::string r;
    for (int i = 0; i < 80; ++i) r += "─";
    return r;
  }();
  const struct {
    int16_t at_bottom;
    std::string l1, l2, l3;
    std::vector<std::pair<int, std::string>> rows;  // row and its text, trimmed
    int cursor_row;                                 // 0: where PrintCentered left it
  } cases[] = {
      {0,
       "ONE",
       "",
       "THREE",
       {{1, Pad(36) + "ONE"}, {2, Pad(35) + "THREE"}, {3, rule}, {4, ""}, {20, ""}},
       4},
      {0, "A", "B", "C", {{1, Pad(37) + "A"}, {3, Pad(37) + "C"}, {4, rule}}, 5},
      {0, "", "", "", {{1, rule}, {2, ""}}, 2},
      {1, "X", "Y", "Z", {{20, "kept"}, {21, rule}, {22, Pad(37) + "X"}, {24, Pad(37) + "Z"}}, 0},
      {1, "", "only", "", {{20, "kept"}, {22, ""}, {23, rule}, {24, Pad(36) + "only"}}, 0},
      {1, std::string(90, 'w'), "", "", {{23, rule}, {24, std::string(80, 'w')}}, 0},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.con.MoveCursor(20, 1);
    // A mark in the text area: a title at the top clears it, one at the bottom leaves it.
    pc.con.WriteText("kept");
    pc.con.MoveCursor(25, 1);
    pc.con.WriteText("status");
    TitleBlock(pc.lib, c.at_bottom, c.l1, c.l2, c.l3);
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(pc.Row(row), text) << "row " << row << " of " << c.l1 << "/" << c.l2 << "/" << c.l3;
    }
    if (c.cursor_row != 0) {
      EXPECT_EQ(pc.con.Row(), c.cursor_row);
      EXPECT_EQ(pc.con.Column(), 1);
    }
    EXPECT_EQ(pc.Row(25), "status") << "row 25 is never used";
  }
}

}  // namespace
}  // namespace jb::test
