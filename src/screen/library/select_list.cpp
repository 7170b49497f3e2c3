/*
 * Draws one page of a longer list and returns the first key pressed, leaving paging and selection
 * to the caller. The colours for groups are looked up first, and only when ListColors is set; then
 * come the frame, the items, the hints and the prompt. The wait at the end keeps the clock running
 * and polls through MenuKey.
 */
#include "screen/library/select_list.h"

#include <algorithm>
#include <optional>

#include "screen/library/colour_chooser.h"
#include "screen/library/key_codes.h"
#include "screen/library/menu_screen.h"

namespace jb::library {
namespace {

// Colours for groups of items: each group the next bright colour that is not the
// background, starting after the current foreground.
class GroupColours {
 public:
  explicit GroupColours(ScreenLibrary& lib) {
    std::string fg_name, bg_name;
    ColorChooser(lib, 2, foreground_, background_, fg_name, bg_name);
    colour_ = foreground_;
  }
  int16_t foreground() const { return foreground_; }
  int16_t background() const { return background_; }

  // Must be called in display order, since an item is compared only with the one before it: a
  // prefix that comes back after another group gets a new colour.
  int16_t ColourOf(const std::string& item) {
    const std::string prefix = item.substr(0, 5);
    // started_ makes the first item open a group even when its text is empty and so equals the
    // initial prefix_.
    if (!started_ || prefix != prefix_) {
      started_ = true;
      prefix_ = prefix;
      do {
        colour_ = static_cast<int16_t>((colour_ + 1) % 16);
      } while (colour_ < 9 || colour_ == background_);
    }
    return colour_;
  }

 private:
  int16_t foreground_ = 7, background_ = 0, colour_ = 7;
  std::string prefix_;
  bool started_ = false;
};

}  // namespace

void SelectList(ScreenLibrary& lib, const std::string& title, const std::string& prompt,
                const std::vector<std::string>& items, int16_t /*reserved*/, int16_t first,
                int16_t last, int16_t hasPrevious, int16_t hasNext, int16_t& key) {
  Console& con = lib.con;
  std::optional<GroupColours> groups;
  if (lib.ListColors != 0) groups.emplace(lib);
  DrawMenuScreen(lib, title);
  const int n = std::clamp(last - first + 1, 0, 26);
  // Up to 13 items stay in one column; beyond that the left column takes the odd one. With 15
  // items it holds 8, so item 7 is at row 12, column 3 and item 8 at row 5, column 43. With no
  // items the loop below never divides by the zero.
  const int per_column = n <= 13 ? n : (n + 1) / 2;
  for (int i = 0; i < n; ++i) {
    const int index = first + i;
    const std::string text = index >= 0 && index < static_cast<int>(items.size())
                                 ? items[static_cast<size_t>(index)]
                                 : "";
    const int column = i / per_column * 40 + 3;
    con.MoveCursor(static_cast<int16_t>(i % per_column + 5), static_cast<int16_t>(column));
    con.WriteText(std::string(1, static_cast<char>('a' + i)) + " - ");
    if (groups) con.SetColors(groups->ColourOf(text), groups->background());
    con.WriteText(text);  // whole, as the item menu writes its items
    if (groups) con.SetColors(groups->foreground(), groups->background());
  }
  con.MoveCursor(21, 3);
  con.WriteText("Use a-" + std::string(1, static_cast<char>(n + 96)) +
                " to select an item, A-Z to find that starting letter in the database.");
  if (hasPrevious != 0 || hasNext != 0) {
    con.MoveCursor(19, 3);
    con.WriteLine(std::string("There are other choices.  ") +
                  (hasPrevious != 0 ? "PgUp to see last menu" : "") +
                  (hasPrevious != 0 && hasNext != 0 ? " or " : "") +
                  (hasNext != 0 ? "PgDn to see next menu" : "") + ".");
  }
  const std::string shown_prompt = prompt.substr(0, 77);
  con.MoveCursor(23, 3);
  con.WriteText(shown_prompt);
  // Starts empty so that the first pass differs from the time of day and sets the prompt blinking
  // at once.
  std::string shown_time;
  WaitShowingClock(lib, shown_prompt, shown_time, [&] {
    MenuKey(lib, key);
    return key != 0;
  });
}

}  // namespace jb::library
