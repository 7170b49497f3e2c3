/*
 * Checks a full-screen list that offers up to 26 items under the letters a to z and hands back the
 * key pressed as a number. Acting on the key is left to the caller, since even a letter with no
 * item comes back as it is. The tests queue a key first, because the list waits for one, and then
 * read the finished screen by row and column. The last test takes the key routines on their own.
 */
#include "screen/library/select_list.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"
#include "screen/library/colour_chooser.h"
#include "screen/library/key_codes.h"

namespace jb::test {
namespace {

using library::SelectList;

constexpr char kPrompt[] = "Choose one:";

// first and last count from 0 and both belong to the page; previous and next, when not 0, announce
// other pages.
int16_t Show(LibraryPc& pc, const std::vector<std::string>& items, int first, int last,
             int16_t previous = 0, int16_t next = 0) {
  int16_t key = 0;
  SelectList(pc.lib, "TITLE", kPrompt, items, 99, static_cast<int16_t>(first),
             static_cast<int16_t>(last), previous, next, key);
  return key;
}

// Letters start again at a on each page: with first 10 the a stands before Item 11. 26 items make
// two columns of 13, in rows 5 to 17.
TEST(SelectList, LaysOutAPageInOneColumnUpTo13ItemsAndInTwoFrom14) {
  const struct {
    int first, last;
    std::vector<std::tuple<int, int, std::string>> items;  // row, column, text
    std::string hint;
  } cases[] = {
      {0, 12, {{5, 3, "a - Item 1"}, {17, 3, "m - Item 13"}}, "Use a-m to select"},
      {0,
       13,
       {{5, 3, "a - Item 1"},
        {11, 3, "g - Item 7"},
        {5, 43, "h - Item 8"},
        {11, 43, "n - Item 14"}},
       "Use a-n to select"},
      {10,
       35,
       {{5, 3, "a - Item 11"},
        {17, 3, "m - Item 23"},
        {5, 43, "n - Item 24"},
        {17, 43, "z - Item 36"}},
       "Use a-z to select"},
      {4, 4, {{5, 3, "a - Item 5"}}, "Use a-a to select"},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.backend.Type("x");
    EXPECT_EQ(Show(pc, Items(40), c.first, c.last), 'x');
    for (const auto& [row, column, text] : c.items) {
      EXPECT_EQ(pc.ColumnOf(row, text), column) << c.first << "-" << c.last << ": " << text;
    }
    // 13 items take 13 rows but 14 take only 7, so the row that must be blank is 18 or 12. Columns
    // 1 and 80 hold the frame and are left out.
    const int n = c.last - c.first + 1, per_column = n <= 13 ? n : (n + 1) / 2;
    EXPECT_EQ(pc.RawRow(5 + per_column).substr(1, 78), std::string(78, ' '));
    EXPECT_EQ(pc.ColumnOf(21, c.hint + " an item, A-Z to find that starting letter in the "
                                       "database."),
              3);
    EXPECT_EQ(pc.RawRow(19).substr(1, 78), std::string(78, ' ')) << "no other pages";
    EXPECT_NE(pc.ColumnOf(2, "TITLE"), 0);
    EXPECT_EQ(pc.ColumnOf(2, "KVARNIX(tm) 2.1d"), 3);
    EXPECT_EQ(pc.ColumnOf(2, "01-05-90   9:05 am"), 61);
  }
}

TEST(SelectList, Row19TellsOfThePagesBeforeAndAfter) {
  const struct {
    int16_t previous, next;
    std::string line;
  } cases[] = {
      {1, 0, "There are other choices.  PgUp to see last menu."},
      {0, -1, "There are other choices.  PgDn to see next menu."},
      {5, 1, "There are other choices.  PgUp to see last menu or PgDn to see next menu."},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.backend.Type("a");
    Show(pc, Items(3), 0, 2, c.previous, c.next);
    EXPECT_EQ(pc.ColumnOf(19, c.line), 3) << c.line;
    // The line starts at index 2, so the character after it is at index size + 2.
    EXPECT_EQ(pc.RawRow(19)[3 + c.line.size() - 1], ' ') << "nothing after the line";
  }
}

// A plain key gives its character code, an extended key minus its scan code, so PgUp is -73 and
// PgDn -81. The keys - and _ count as PgUp, + and = as PgDn, / as ESC. 0xE1 comes back as 225: a
// character above 127 must not turn negative, or it would look like an extended key.
TEST(SelectList, GivesEveryKeyAsItsCodeThePagingKeysMapped) {
  const struct {
    pc::Key key;
    int16_t code;
  } cases[] = {
      {{'-', 0}, -73}, {{'_', 0}, -73}, {{'+', 0}, -81}, {{'=', 0}, -81}, {{'/', 0}, 27},
      {{0, 73}, -73},  {{0, 81}, -81},  {{'b', 0}, 98},  {{'B', 0}, 66},  {{0, 72}, -72},
      {{27, 0}, 27},   {{13, 0}, 13},   {{0, 59}, -59},  {{'z', 0}, 122}, {{0xE1, 0}, 225},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.backend.ScheduleAfter(30, c.key);
    EXPECT_EQ(Show(pc, Items(3), 0, 2), c.code) << int{c.key.character} << "/" << int{c.key.scan};
    EXPECT_EQ(pc.backend.ElapsedTicks(), 30u) << "waited for it";
  }
}

TEST(SelectList, ThePromptBlinksWithTheHeaderClock) {
  // 09:05:30 at the start: the prompt shows in seconds 30 and 31 and is blank in 32.
  LibraryPc pc;
  const uint64_t to_second_32 = 36;  // ticks from 09:05:30 to 09:05:32
  pc.backend.ScheduleAfter(to_second_32, {'q', 0});
  Show(pc, Items(2), 0, 1);
  EXPECT_EQ(pc.RawRow(23).substr(2, 11), std::string(11, ' '));
  LibraryPc earlier;
  // 31 ticks are about 1.7 seconds, so the clock stands in second 31 and the prompt shows.
  earlier.backend.ScheduleAfter(to_second_32 - 5, {'q', 0});
  Show(earlier, Items(2), 0, 1);
  EXPECT_EQ(earlier.ColumnOf(23, kPrompt), 3);
  EXPECT_EQ(earlier.ColumnOf(2, " 9:05 am"), 71);
}

// A new group takes the next colour from 9 to 15, beginning after the foreground: 12 begins at 13,
// 7 begins at 9, and 9 follows 15. AAAAA and AAAAB differ in the fifth character and so are two
// groups.
TEST(SelectList, ColoursGroupsOfItemsWithTheSameFirstFiveCharacters) {
  const struct {
    int16_t fg, bg;
    std::vector<std::string> items;
    std::vector<int> colours;
  } cases[] = {
      {7, 1, {"AAAAA one", "AAAAA two", "BBBBB"}, {9, 9, 10}},
      {15, 1, {"AAAAA", "BBBBB"}, {9, 10}},
      {12, 1, {"a", "b", "c", "d", "e"}, {13, 14, 15, 9, 10}},
      {14, 7, {"AAAAA", "AAAAB"}, {15, 9}},
      {7, 0, {"", "AAAAA"}, {9, 10}},  // the first item starts a group, even an empty one
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.lib.ListColors = -1;
    int16_t fg = c.fg, bg = c.bg;
    std::string fg_name, bg_name;
    library::ColorChooser(pc.lib, 0, fg, bg, fg_name, bg_name);
    pc.con.SetColors(2, 0);  // the list sets the chooser's colours again
    pc.backend.Type("a");
    Show(pc, c.items, 0, static_cast<int>(c.items.size()) - 1);
    // The background is in the upper four bits: 7 on 1 gives 0x17.
    const uint8_t current = static_cast<uint8_t>(c.bg << 4 | c.fg);
    for (size_t i = 0; i < c.items.size(); ++i) {
      const int row = 5 + static_cast<int>(i);
      EXPECT_EQ(pc.AttributeAt(row, 3), current) << "the letter";
      EXPECT_EQ(pc.AttributeAt(row, 6), current) << "the blank after the dash";
      if (!c.items[i].empty()) {
        EXPECT_EQ(pc.AttributeAt(row, 7), c.bg << 4 | c.colours[i]) << c.items[i];
      }
    }
    EXPECT_EQ(pc.AttributeAt(21, 3), current);
    EXPECT_EQ(pc.con.Attribute(), current);
  }
}

TEST(SelectList, WithoutListColorsNoColourIsReadOrChanged) {
  LibraryPc pc;
  pc.con.SetColors(3, 4);
  pc.backend.Type("a");
  Show(pc, {"AAAAA", "BBBBB"}, 0, 1);
  EXPECT_EQ(pc.AttributeAt(5, 7), 0x43);
  EXPECT_EQ(pc.AttributeAt(6, 7), 0x43);
  EXPECT_FALSE(pc.lib.Chooser.initialised);
}

TEST(SelectList, StaysInsideTheListWhateverItIsGiven) {
  LibraryPc pc;
  pc.backend.Type("a");
  Show(pc, Items(30), 0, 15);
  pc.backend.Type("a");
  // 41 items are asked for; the letters end at z, so the page stops at Item 26.
  Show(pc, Items(60), 0, 40);
  EXPECT_EQ(pc.ColumnOf(17, "z - Item 26"), 43) << "26 items at most";
  EXPECT_EQ(pc.RawRow(18).substr(1, 78), std::string(78, ' '));
  pc.backend.Type("a");
  Show(pc, Items(2), 1, 4);
  EXPECT_EQ(pc.ColumnOf(5, "a - Item 2"), 3);
  // last reaches past the list: the letter is still drawn, with nothing after it.
  EXPECT_EQ(pc.RawRow(6).substr(2, 77), "b - " + std::string(73, ' ')) << "no item there";
}

TEST(SelectList, ItemTextsAreWrittenWholeAndRunOnAsTheConsoleTakesThem) {
  LibraryPc pc;
  pc.backend.Type("a");
  Show(pc, {std::string(100, 'L'), "x"}, 0, 1);
  // The text starts in column 7, so 74 letters fill the row and 26 run on into columns 1 to 26 of
  // row 6. Item b is written afterwards over columns 3 to 7, leaving LL before it and 19 letters
  // behind.
  EXPECT_EQ(pc.RawRow(5).substr(2), "a - " + std::string(74, 'L')) << "over the frame";
  EXPECT_EQ(pc.RawRow(6).substr(0, 27), "LLb - x" + std::string(19, 'L') + " ")
      << "on at column 1 of the next row, under the item written after it";
  pc.backend.Type("a");
  std::vector<std::string> wide;
  for (int i = 0; i < 20; ++i) wide.push_back(std::string(60, static_cast<char>('A' + i)));
  Show(pc, wide, 0, 19);
  EXPECT_EQ(pc.RawRow(5).substr(2, 40), "a - " + std::string(36, 'A'))
      << "up to the right column, which is written later";
  EXPECT_EQ(pc.RawRow(5).substr(42), "k - " + std::string(34, 'K'));
  // Item k's text starts in column 47: 34 letters fit and 26 run on below. As the left column is
  // written before the right one, they cover b's letter and the start of its text; the first B
  // left is in column 27.
  EXPECT_EQ(pc.RawRow(6).substr(0, 27), std::string(26, 'K') + "B");
}

TEST(KeyCodes, ReadOnceWaitUntilAKeyAndMapTheMenusKeys) {
  LibraryPc pc;
  // Not 0 beforehand, so that the 0 for no key must come from the call.
  int16_t code = 5;
  library::ReadKeyCode(pc.lib, code);
  EXPECT_EQ(code, 0);
  library::MenuKey(pc.lib, code);
  EXPECT_EQ(code, 0) << "no key, no wait";
  EXPECT_EQ(pc.backend.ElapsedTicks(), 0u);

  pc.backend.ScheduleAfter(10, {0, 81});
  pc.backend.ScheduleAfter(11, {'+', 0});
  library::WaitKeyCode(pc.lib, code);
  EXPECT_EQ(code, -81);
  EXPECT_EQ(pc.backend.ElapsedTicks(), 10u);
  library::WaitKeyCode(pc.lib, code);
  EXPECT_EQ(code, '+') << "only MenuKey maps";
  EXPECT_THROW(library::WaitKeyCode(pc.lib, code), pc::ProgramEnd) << "no more keys";
}

}  // namespace
}  // namespace jb::test
