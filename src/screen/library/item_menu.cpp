/*
 * Shows a list as lettered pages of up to 26 items and turns key presses into an index into the
 * whole list. PageFrom works out which items a page holds, DrawPage puts them on the screen, and
 * ItemMenu loops over keys, redrawing only when the page changes.
 */
#include "screen/library/item_menu.h"

#include <algorithm>

#include "screen/library/clock_text.h"
#include "screen/library/menu_screen.h"
#include "screen/library/tunes.h"

namespace jb::library {
namespace {

constexpr char kPrompt[] = "Please choose an item, or press ESC to exit this menu:";

struct Page {
  int first = 0, last = 0, n = 0, per_column = 0;
};

// With 30 items the first page holds 0 to 25 in two columns of 13, and the second holds 26 to 29
// in one column. An empty list gives n = 0, and DrawPage then never divides by per_column.
Page PageFrom(int first, int count) {
  Page page;
  page.first = first;
  page.last = std::min(first + 25, count - 1);
  page.n = page.last - first + 1;
  page.per_column = page.n <= 15 ? page.n : (page.n + 1) / 2;
  return page;
}

void DrawPage(ScreenLibrary& lib, const std::string& title, const std::vector<std::string>& items,
              int count, const Page& page) {
  Console& con = lib.con;
  DrawMenuScreen(lib, title);
  for (int i = 0; i < page.n; ++i) {
    // With 13 to a column, item 13 goes to the top of the second one: column 43, row 5.
    const int column = i / page.per_column * 40 + 3;
    con.MoveCursor(static_cast<int16_t>(i % page.per_column + 5), static_cast<int16_t>(column));
    // Written whole: a text wider than its column runs on, as the console takes it.
    con.WriteLine(std::string(1, static_cast<char>('a' + i)) + " - " +
                  items[static_cast<size_t>(page.first + i)]);
  }
  const bool earlier = page.first > 0, later = page.last < count - 1;
  if (earlier || later) {
    con.MoveCursor(21, 3);
    con.WriteLine(std::string("There are other choices.  Press") +
                  (earlier ? " - to see last menu" : "") + (earlier && later ? " or" : "") +
                  (later ? " + to see next menu" : "") + ".");
  }
  con.MoveCursor(23, 3);
  con.WriteText(kPrompt);
}

}  // namespace

void ItemMenu(ScreenLibrary& lib, const std::string& title, const std::vector<std::string>& items,
              int16_t count, int16_t& choice) {
  Console& con = lib.con;
  // Never more items than the list holds.
  const int total = std::clamp<int>(count, 0, static_cast<int>(items.size()));
  Page page = PageFrom(0, total);
  DrawPage(lib, title, items, total, page);
  // -2 means no decision yet and keeps the loop going; -1 or an index ends it.
  choice = -2;
  while (choice < -1) {
    std::string shown_time = TimeOfDay(con), key;
    WaitShowingClock(lib, kPrompt, shown_time, [&] { return !(key = con.PollKey()).empty(); });
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    // A letter becomes its place on the page, A being 0. Other keys give numbers outside the page,
    // which the branches below either handle or refuse.
    choice = static_cast<int16_t>(static_cast<uint8_t>(key[0]) - 65);
    // Page Down and Page Up arrive as two characters and are treated as + and - from here on.
    if (key.size() == 2 && key[1] == 81) key = "+";
    if (key.size() == 2 && key[1] == 73) key = "-";
    if (key == "\x1b" || key == "/") {
      choice = -1;
    } else if ((key == "+" || key == "=") && page.last < total - 1) {
      page = PageFrom(page.first + 26, total);
      DrawPage(lib, title, items, total, page);
      choice = -2;
    } else if ((key == "-" || key == "_") && page.first > 0) {
      page = PageFrom(page.first - 26, total);
      DrawPage(lib, title, items, total, page);
      choice = -2;
    } else if (choice >= 0 && choice < page.n) {
      // An item whose text begins with an asterisk is shown but cannot be chosen.
      if (items[static_cast<size_t>(page.first + choice)].starts_with('*')) {
        PlayTune(lib, 1);
        choice = -2;
      } else {
        // From a place on the page to an index in the list: C on the second page is 2 + 26 = 28.
        choice = static_cast<int16_t>(choice + page.first);
        con.MoveCursor(23, 3);
        con.WriteText(std::string(kPrompt) + " " + key);
      }
    } else {
      PlayTune(lib, 1);
      choice = -2;
    }
  }
  con.MoveCursor(25, 1);
}

}  // namespace jb::library
