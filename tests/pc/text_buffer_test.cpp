/*
 * Checks a screen of 25 rows by 80 columns, counted from 1: its change count, the notices to its
 * watcher and its clipping. A call that alters anything raises Version by one, however many cells
 * it touches; one that leaves all as it stood raises nothing. The watcher is told of changes only
 * while its wants_change is set, but Version counts regardless.
 */
#include "pc/machine/text_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace jb::pc {
namespace {

struct CountingWatcher : ScreenWatcher {
  void ScreenChanged(const TextBuffer&) override { ++notices; }
  int notices = 0;
};

TEST(TextBuffer, EveryChangeCountsAndNothingElseDoes) {
  const Cell x{'x', 0x1E};
  const struct {
    const char* what;
    std::function<void(TextBuffer&)> write;
    bool changes;
  } cases[] = {
      {"a cell", [&](TextBuffer& s) { s.Set(3, 4, x); }, true},
      {"a row's run", [](TextBuffer& s) { s.Write(3, 4, "abc", 0x07); }, true},
      {"a rectangle", [&](TextBuffer& s) { s.Fill(2, 2, 4, 4, x); }, true},
      {"a scroll", [&](TextBuffer& s) { s.ScrollUp(1, 24, x); }, true},
      {"the cursor", [](TextBuffer& s) { s.SetCursor(10, 10); }, true},
      {"the cursor's visibility", [](TextBuffer& s) { s.ShowCursor(false); }, true},
      {"the cursor where it is", [](TextBuffer& s) { s.SetCursor(1, 1); }, false},
      {"a shown cursor shown", [](TextBuffer& s) { s.ShowCursor(true); }, false},
      {"a cell as it stands", [](TextBuffer& s) { s.Set(3, 4, Cell{}); }, false},
      {"a run as it stands", [](TextBuffer& s) { s.Write(3, 4, "   ", 0x07); }, false},
      {"a run changed at its end", [](TextBuffer& s) { s.Write(3, 4, "  x", 0x07); }, true},
      {"a run in another colour", [](TextBuffer& s) { s.Write(3, 4, "   ", 0x70); }, true},
      {"a cell off the screen", [&](TextBuffer& s) { s.Set(26, 1, x); }, false},
      {"a run off the screen", [](TextBuffer& s) { s.Write(1, 81, "abc", 0x07); }, false},
      {"nothing", [](TextBuffer& s) { s.Write(1, 1, "", 0x07); }, false},
      {"a rectangle off the screen", [&](TextBuffer& s) { s.Fill(30, 1, 40, 80, x); }, false},
  };
  // A new buffer for each case: Version starts at 0, and the cases without a change rely on the
  // initial blanks in 0x07 and the visible cursor at 1, 1.
  for (const auto& c : cases) {
    TextBuffer screen;
    c.write(screen);
    EXPECT_EQ(screen.Version(), c.changes ? 1u : 0u) << c.what;
  }
}

TEST(TextBuffer, TheWatcherHearsOfChangesWhileItWantsTo) {
  CountingWatcher watcher;
  TextBuffer screen(&watcher);
  screen.SetCursor(2, 2);
  screen.Write(2, 1, "x", 0x07);
  EXPECT_EQ(watcher.notices, 2) << "each change, as it starts";
  watcher.wants_change = false;
  // Each Set must differ from what it overwrites: a column comes round after 80 writes, when the
  // letter has moved on by 80 % 26 = 2. So Version ends at 2 + 1000 + 1.
  for (int i = 1; i <= 1000; ++i) {
    screen.Set(3, i % 80 + 1, {static_cast<uint8_t>('a' + i % 26), 0x07});
  }
  EXPECT_EQ(watcher.notices, 2) << "none while it does not want them";
  watcher.wants_change = true;
  screen.Write(4, 1, "z", 0x07);
  EXPECT_EQ(watcher.notices, 3);
  EXPECT_EQ(screen.Version(), 1003u) << "every change counts all the same";
}

TEST(TextBuffer, WhatFallsOffTheScreenIsDropped) {
  TextBuffer screen;
  // The letters a to d take columns -3 to 0, so e is the first one visible, in column 1.
  screen.Write(5, -3, "abcdefgh", 0x07);
  EXPECT_EQ(screen.RowText(5).substr(0, 5), "efgh ");
  screen.Write(6, 78, "xyz12", 0x07);
  EXPECT_EQ(screen.RowText(6).substr(77), "xyz");
  EXPECT_EQ(screen.RowText(7), std::string(80, ' ')) << "no wrap into the next row";
  // The c would lie at INT_MAX + 1, so clipping must not overflow an int.
  screen.Write(8, INT_MAX - 1, "abc", 0x07);
  screen.Write(8, INT_MIN, std::string(100, 'q'), 0x07);
  EXPECT_EQ(screen.RowText(8), std::string(80, ' '));
  screen.Fill(-100, -100, 100, 100, {'#', 0x70});
  EXPECT_EQ(screen.RowText(1), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(25), std::string(80, '#'));
  screen.Set(25, 80, {'!', 0x07});
  // The region's bottom, 40, is cut to row 25, so just rows 24 and 25 take part.
  screen.ScrollUp(24, 40, {' ', 0x07});
  EXPECT_EQ(screen.RowText(24), std::string(79, '#') + "!") << "row 25 moved up";
  EXPECT_EQ(screen.RowText(25), std::string(80, ' '));
  screen.SetCursor(-7, 900);
  EXPECT_EQ(screen.CursorRow(), -7) << "the cursor is kept where it was put";
  EXPECT_EQ(screen.CursorColumn(), 900);
}

}  // namespace
}  // namespace jb::pc
