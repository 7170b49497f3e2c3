/*
 * Checks the lettered item menu and the twelve-hour clock text in its header. The tests put keys
 * in the simulated PC's queue, or schedule them for a later tick, call ItemMenu and then read the
 * screen, the tones played and the choice. ItemMenu returns when an enabled item is chosen or the
 * menu is left, so each key list has to end in such a key. A refused key plays one error tone and
 * the menu goes on waiting, which is why the number of tones tells how many keys were refused.
 */
#include "screen/library/item_menu.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "screen/library/clock_text.h"

namespace jb::test {
namespace {

using library::ItemMenu;

constexpr char kPrompt[] = "Please choose an item, or press ESC to exit this menu:";
// The first number is the character and the second the extended code, so a key without a
// character, such as PgUp, has 0 in first place.
const pc::Key kEsc{27, 0}, kPageUp{0, 73}, kPageDown{0, 81};

// The first tick of a second of the day, counted from where the clock stands (on the
// next day when that second has passed today).
uint64_t TicksUntil(LibraryPc& pc, int hour, int minute, int second) {
  // The timer runs at 1193182 / 65536 ticks a second, about 18.2. Adding 65535 rounds up to the
  // first tick inside the second: one second past midnight is 18.2 and becomes tick 19. The
  // product needs 64 bits, since a late hour takes it past 100 thousand million.
  const int64_t at = (int64_t{hour * 3600 + minute * 60 + second} * 1193182 + 65535) / 65536;
  const int64_t now = pc.backend.TicksSinceMidnight();
  // A tick that lies behind the clock is taken on the next day, so the difference cannot go
  // negative before it is made unsigned.
  return static_cast<uint64_t>(at >= now ? at - now : at + pc::kTicksPerDay - now);
}

TEST(ItemMenu, LayoutOfAPage) {
  const struct {
    int count;
    std::vector<std::tuple<int, int, std::string>> items;  // row, column, text
    std::string paging;                                    // row 21, trimmed
  } cases[] = {
      {15, {{5, 3, "a - Item 1"}, {19, 3, "o - Item 15"}}, ""},
      {16,
       {{5, 3, "a - Item 1"},
        {12, 3, "h - Item 8"},
        {5, 43, "i - Item 9"},
        {12, 43, "p - Item 16"}},
       ""},
      {26,
       {{5, 3, "a - Item 1"},
        {17, 3, "m - Item 13"},
        {5, 43, "n - Item 14"},
        {17, 43, "z - Item 26"}},
       ""},
      {27,
       {{5, 3, "a - Item 1"}, {17, 43, "z - Item 26"}},
       "There are other choices.  Press + to see next menu."},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.Press({kEsc});
    int16_t choice = 0;
    ItemMenu(pc.lib, "TITLE", Items(c.count), static_cast<int16_t>(c.count), choice);
    for (const auto& [row, column, text] : c.items) {
      EXPECT_EQ(pc.ColumnOf(row, text), column) << c.count << " items: " << text;
    }
    // Up to 15 items stand in one column. Beyond that a page is split in two, the left half taking
    // the odd item: 16 items give 17 / 2 = 8 rows, and 27 give 26 / 2 = 13, because a page ends at
    // 26. The row just below the longest column must be blank.
    const int per_column = c.count <= 15 ? c.count : std::min(26, c.count + 1) / 2;
    EXPECT_EQ(pc.RawRow(5 + per_column).substr(1, 78), std::string(78, ' ')) << c.count;
    if (c.paging.empty()) {
      EXPECT_EQ(pc.RawRow(21).substr(1, 78), std::string(78, ' ')) << c.count;
    } else {
      EXPECT_EQ(pc.ColumnOf(21, c.paging), 3) << c.count;
    }
    EXPECT_EQ(pc.ColumnOf(23, kPrompt), 3);
    EXPECT_EQ(choice, -1);
  }
}

TEST(ItemMenu, TheFrameAndTheHeader) {
  LibraryPc pc({1990, 1, 5, 13, 15, 42});
  pc.Press({kEsc});
  int16_t choice = 0;
  ItemMenu(pc.lib, "COMPANIES", Items(3), 3, choice);
  // Row returns UTF-8, so the expected line is built character by character, with the joints to
  // the header's boxes at columns 19 and 59. RawRow holds one byte for each column, which lets the
  // checks below index it directly: 58 is column 59.
  EXPECT_EQ(
      pc.Row(1), "╔" + [] {
        std::string s;
        for (int c = 2; c <= 79; ++c) s += c == 19 || c == 59 ? "╦" : "═";
        return s;
      }() + "╗");
  EXPECT_EQ(pc.RawRow(2).substr(0, 19), "\xBA KVARNIX(tm) 2.1d\xBA");
  // Nine letters count as five when halved, so the title begins at column 33.
  EXPECT_EQ(pc.ColumnOf(2, "COMPANIES"), 38 - 5);
  EXPECT_EQ(pc.ColumnOf(2, "01-05-90   1:15 pm"), 61);
  EXPECT_EQ(pc.RawRow(2)[58], '\xBA');
  EXPECT_EQ(pc.RawRow(2)[79], '\xBA');
  std::string divider = "\xCC" + std::string(78, '\xCD') + "\xB9";
  EXPECT_EQ(pc.RawRow(22), divider);
  // Row 3 is the same line as row 22 except for the two joints under the header's bars, at indexes
  // 18 and 58.
  divider[18] = divider[58] = '\xCA';
  EXPECT_EQ(pc.RawRow(3), divider) << "the header's boxes close on row 3";
  EXPECT_EQ(pc.con.Row(), 25);
  EXPECT_EQ(pc.con.Column(), 1);
}

TEST(ItemMenu, PagingAndItsRefusals) {
  const struct {
    int count;
    std::vector<pc::Key> keys;  // then ESC
    std::string first_shown;    // row 5, column 3
    std::string paging;         // row 21 from column 3
    // Counts the refused keys. With 27 items the first + turns the page and the second is refused,
    // giving 1; with 26 items there is one page, so all four paging keys are refused. The middle
    // page of 53 items, which fill pages of 26, 26 and 1, offers both directions.
    size_t tunes;
  } cases[] = {
      {27, Typed("+"), "a - Item 27", "There are other choices.  Press - to see last menu.", 0},
      {27, Typed("="), "a - Item 27", "There are other choices.  Press - to see last menu.", 0},
      {27, {kPageDown}, "a - Item 27", "There are other choices.  Press - to see last menu.", 0},
      {27, Typed("+-"), "a - Item 1", "There are other choices.  Press + to see next menu.", 0},
      {27, Typed("+_"), "a - Item 1", "There are other choices.  Press + to see next menu.", 0},
      {27,
       {kPageDown, kPageUp},
       "a - Item 1",
       "There are other choices.  Press + to see next menu.",
       0},
      {27, Typed("-"), "a - Item 1", "There are other choices.  Press + to see next menu.", 1},
      {27, {kPageUp}, "a - Item 1", "There are other choices.  Press + to see next menu.", 1},
      {27, Typed("++"), "a - Item 27", "There are other choices.  Press - to see last menu.", 1},
      {27,
       {kPageDown, kPageDown},
       "a - Item 27",
       "There are other choices.  Press - to see last menu.",
       1},
      {53, Typed("+"), "a - Item 27",
       "There are other choices.  Press - to see last menu or + to see next menu.", 0},
      {26, Typed("+=-_"), "a - Item 1", "", 4},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.Press(c.keys);
    pc.Press({kEsc});
    int16_t choice = 0;
    ItemMenu(pc.lib, "PAGES", Items(c.count), static_cast<int16_t>(c.count), choice);
    EXPECT_EQ(pc.ColumnOf(5, c.first_shown), 3)
        << c.count << " items, " << c.keys.size() << " keys";
    if (c.paging.empty()) {
      EXPECT_EQ(pc.Row(21), "║" + std::string(78, ' ') + "║");
    } else {
      EXPECT_EQ(pc.ColumnOf(21, c.paging), 3) << c.paging;
    }
    // Expected yields a single note here, repeated once for each refusal; with no refusals the
    // list is empty.
    EXPECT_EQ(pc.Notes(), std::vector(c.tunes, LibraryPc::Expected({{100, 5}})[0]));
    EXPECT_EQ(choice, -1);
  }
}

TEST(ItemMenu, ChoicesCountOverTheWholeList) {
  const struct {
    int count;
    std::vector<pc::Key> keys;
    // The index starts at 0 and runs over the whole list, although the letters begin again at a on
    // each page. With 53 items, + and b give 26 + 1 = 27. With 27 items, "+b+a" turns to a page of
    // one item, has b and the second + refused, and then takes a as 26. A slash leaves the menu
    // with -1, as ESC does.
    int16_t choice;
    size_t tunes;
    std::string echo;
  } cases[] = {
      {3, Typed("b"), 1, 0, " B"},      {3, Typed("B"), 1, 0, " B"},
      {3, Typed("\x1b"), -1, 0, ""},    {3, Typed("/"), -1, 0, ""},
      {3, Typed("d1\r?b"), 1, 4, " B"}, {27, Typed("+b+a"), 26, 2, " A"},
      {53, Typed("+b"), 27, 0, " B"},   {0, Typed("a+\x1b"), -1, 2, ""},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.Press(c.keys);
    int16_t choice = 0;
    ItemMenu(pc.lib, "CHOICES", Items(c.count), static_cast<int16_t>(c.count), choice);
    EXPECT_EQ(choice, c.choice) << c.count << " items, " << c.keys.size() << " keys";
    EXPECT_EQ(pc.backend.Tones().size(), c.tunes);
    // The prompt is 54 characters long and starts at column 3, so 77 columns remain up to the
    // right bar for the prompt, the echoed letter in upper case and the blanks.
    EXPECT_EQ(pc.Row(23), "║ " + std::string(kPrompt) + c.echo +
                              std::string(77 - 54 - c.echo.size(), ' ') + "║");
  }
}

TEST(ItemMenu, ADisabledItemSoundsTheErrorTuneAndTheMenuWaitsOn) {
  LibraryPc pc;
  pc.Press(Typed("bc"));
  int16_t choice = 0;
  // The star at the start of a text disables the item but does not take it out of the count: b is
  // refused, and c still gives index 2.
  ItemMenu(pc.lib, "DISABLED", {"one", "*two", "three"}, 3, choice);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(pc.Notes(), LibraryPc::Expected({{100, 5}}));
  EXPECT_EQ(pc.ColumnOf(6, "b - *two"), 3) << "shown with its star";
}

TEST(ItemMenu, ThePromptBlinksOffInSecondsThatDivideByFour) {
  const struct {
    int second;
    bool shown;
  } cases[] = {{32, false}, {33, true}, {35, true}, {36, false}};
  for (const auto& c : cases) {
    LibraryPc pc({1990, 1, 5, 9, 5, 30});
    // ESC arrives one tick after the second has begun, which gives the menu a tick of that second
    // to show or hide the prompt before it ends. ColumnOf gives 0 for a text that is not on the
    // row.
    pc.backend.ScheduleAfter(TicksUntil(pc, 9, 5, c.second) + 1, kEsc);
    int16_t choice = 0;
    ItemMenu(pc.lib, "BLINK", Items(2), 2, choice);
    EXPECT_EQ(pc.ColumnOf(23, kPrompt), c.shown ? 3 : 0) << c.second;
    EXPECT_EQ(pc.ColumnOf(2, "01-05-90   9:05 am"), 61);
  }
}

TEST(ItemMenu, TheHeaderClockFollowsTheTime) {
  LibraryPc pc({1999, 12, 31, 23, 59, 58});
  // The target lies behind the clock's 23:59:58, so TicksUntil counts across midnight; the header
  // must then show the new date as well as the new hour.
  pc.backend.ScheduleAfter(TicksUntil(pc, 0, 0, 1), kEsc);
  int16_t choice = 0;
  ItemMenu(pc.lib, "MIDNIGHT", Items(2), 2, choice);
  EXPECT_EQ(pc.ColumnOf(2, "01-01-00  12:00 am"), 61);
}

TEST(ItemMenu, OnlyTheTitleIsCutAndItemTextsRunOn) {
  LibraryPc pc;
  pc.Press({kEsc});
  std::vector<std::string> items = Items(16);
  items[0] = std::string(60, 'L');
  items[8] = std::string(60, 'R');
  int16_t choice = 0;
  // The count of 99 is larger than the list of 16, and the menu must stop at the list's end.
  ItemMenu(pc.lib, std::string(45, 'T'), items, 99, choice);
  EXPECT_EQ(pc.ColumnOf(2, std::string(38, 'T') + " "), 19) << "the title cut to 38";
  EXPECT_EQ(pc.RawRow(5).substr(2, 40), "a - " + std::string(36, 'L'))
      << "up to the right column, which is written later";
  // The right column starts at 43, which leaves 38 columns up to the screen's edge: 4 for "i - "
  // and 34 of the 60 letters. The other 26 go on at the start of row 6, over the item already
  // written there.
  EXPECT_EQ(pc.RawRow(5).substr(42), "i - " + std::string(34, 'R')) << "over the frame";
  EXPECT_EQ(pc.RawRow(6).substr(0, 27), std::string(26, 'R') + " ")
      << "on at column 1 of the next row";
  EXPECT_EQ(pc.ColumnOf(12, "p - Item 16"), 43) << "no more items than the list holds";

  const struct {
    std::vector<std::string> items;
    int row, column;
    std::string shown;
  } cases[] = {
      // 36 characters fit the left column: its last reaches column 42.
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9",
        "i10", "i11", "i12", "i13", "i14", "i15", "i16"},
       5,
       3,
       "a - ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789i - i9"},
      {{std::string(100, 'x')}, 5, 3, "a - " + std::string(74, 'x')},
      {{std::string(100, 'x')}, 6, 1, std::string(26, 'x') + " "},
  };
  for (const auto& c : cases) {
    LibraryPc menu;
    menu.Press({kEsc});
    // In the case of 100 letters, "a - " and 74 of them fill columns 3 to 80, and 26 are left for
    // the next row.
    ItemMenu(menu.lib, "RUN ON", c.items, static_cast<int16_t>(c.items.size()), choice);
    EXPECT_EQ(menu.ColumnOf(c.row, c.shown), c.column) << c.items[0];
  }
}

TEST(ClockText, TwelveHourTexts) {
  const struct {
    int hour, minute;
    std::string text;
  } cases[] = {{0, 0, "12:00 am"},   {0, 7, "12:07 am"},   {9, 5, " 9:05 am"},
               {11, 59, "11:59 am"}, {12, 0, "12:00 pm"},  {12, 30, "12:30 pm"},
               {13, 0, " 1:00 pm"},  {13, 15, " 1:15 pm"}, {23, 59, "11:59 pm"}};
  for (const auto& c : cases) {
    // The seconds stand at 59 to show that they are dropped and not rounded into the next minute.
    LibraryPc pc({1990, 1, 5, c.hour, c.minute, 59});
    std::string text;
    library::ClockText(pc.lib, text);
    EXPECT_EQ(text, c.text) << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace jb::test
