// The tour's stops for the colour chooser and the routines around it.
#include "app/kvarscreen/tour.h"
#include "screen/library/attr_picker.h"
#include "screen/library/colour_chooser.h"
#include "screen/library/direct_video.h"
#include "screen/library/status_row.h"
#include "screen/library/title_block.h"

namespace jb::kvarscreen {
namespace {

using library::Console;
using library::ScreenLibrary;

// A call of the chooser and what it gave, as lines of the results.
void Choose(ScreenLibrary& lib, int16_t mode, int16_t fg, int16_t bg, const std::string& what,
            Output& out) {
  // fg and bg are this function's own copies: the line shows them as the chooser leaves them, and
  // the caller's variables stay as they were.
  std::string fg_name, bg_name;
  library::ColorChooser(lib, mode, fg, bg, fg_name, bg_name);
  out.Text(what,
           std::to_string(fg) + " on " + std::to_string(bg) + ", " + fg_name + " on " + bg_name);
}

// The colours in force are not saved or put back, so the stops that follow start from the choice
// made here.
void ByMenus(ScreenLibrary& lib) {
  Output out;
  Choose(lib, 1, 0, 0, "mode 1 gave", out);
  out.Text("note", "the tour goes on in these colours");
  ShowResults(lib, "ColorChooser in mode 1 (menus)", out);
}

void ByPicker(ScreenLibrary& lib) {
  // The title holds the key help, so it has to be on the screen before the chooser starts.
  lib.con.ClearScreen();
  library::TitleBlock(lib, 0, "ColorChooser in mode 11: the attribute picker",
                      "Arrows, Home, End, PgUp, PgDn move; Enter takes, ESC keeps", "");
  Output out;
  Choose(lib, 11, 0, 0, "mode 11 gave", out);
  // These two are fields of the library's shared state, so they are read after the call to show
  // what it left there.
  out.Number("picker attribute", lib.Chooser.picker_attribute);
  out.Number("picker status", lib.Chooser.picker_status);
  ShowResults(lib, "ColorChooser in mode 11 (picker)", out);
}

void GetSwapSet(ScreenLibrary& lib) {
  Output out;
  int16_t fg = 0, bg = 0;
  std::string fg_name, bg_name;
  // Called directly, not through Choose, because the colours are needed here again: the last mode
  // 0 call hands them back.
  library::ColorChooser(lib, 2, fg, bg, fg_name, bg_name);
  Choose(lib, 2, 0, 0, "mode 2 (get)", out);
  // Two swaps in a row let the results show what the second does to the first.
  Choose(lib, 3, 0, 0, "mode 3 (swap)", out);
  Choose(lib, 3, 0, 0, "mode 3 again", out);
  Choose(lib, 0, 14, 1, "mode 0 with 14, 1", out);
  // 30 is 14 plus 16, the blinking form of the colour set just before.
  Choose(lib, 0, 30, 1, "mode 0 with 30, 1", out);
  int16_t split_fg = 0, split_bg = 0;
  // As a text-mode attribute byte, 158 is 128 + 16 + 14: blink, background 1, foreground 14, the
  // same colours as in the call above.
  library::SplitAttr(158, split_fg, split_bg);
  out.Text("SplitAttr of 158", std::to_string(split_fg) + ", " + std::to_string(split_bg));
  // Done before the results are shown, so that the box does not appear in the trial colours.
  Choose(lib, 0, fg, bg, "mode 0 back", out);
  ShowResults(lib, "ColorChooser in modes 2, 3 and 0; SplitAttr", out);
}

void PickerDrawnOnly(ScreenLibrary& lib) {
  lib.con.ClearScreen();
  library::TitleBlock(lib, 0, "AttrPicker with status 255",
                      "the box, the grid and the highlight, drawn without waiting", "");
  lib.con.MoveCursor(5, 24);
  // These are attribute bytes, not colour numbers: 30 is 16 + 14, foreground 14 on background 1
  // without blink, and 27 is 11 on 1.
  uint8_t attribute = 30, status = 255;
  library::AttrPicker(lib, attribute, 27, status);
  int16_t reply = 0;
  library::StatusMessage(lib, "Attribute 30 is highlighted; attribute and status are unchanged.", 1,
                         reply);
}

void ReverseAndKeep(ScreenLibrary& lib) {
  Console& con = lib.con;
  int16_t fg = 0, bg = 0;
  std::string fg_name, bg_name;
  // The bands below change the colours in force, so they are fetched here and set again before the
  // status message.
  library::ColorChooser(lib, 2, fg, bg, fg_name, bg_name);
  con.ClearScreen();
  library::TitleBlock(lib, 0, "ReversePrint and PrintKeepColors", "", "");
  library::ReversePrint(lib, " ReversePrint: this line has the colours swapped ", 5, 5);
  con.MoveCursor(8, 5);
  con.WriteText("Below, bands of colour; PrintKeepColors writes across them:");
  // The bands are written as blanks, so at first only the backgrounds show; the foregrounds wait
  // in the cells until PrintKeepColors puts characters there.
  const struct {
    int16_t fg, bg;
  } bands[] = {{15, 4}, {0, 2}, {14, 1}, {1, 7}, {30, 5}, {11, 0}, {12, 3}, {0, 6}};
  for (int i = 0; i < 8; ++i) {
    con.SetColors(bands[i].fg, bands[i].bg);
    // Each band is nine cells wide: they start at columns 5, 14 and so on to 68, and the last ends
    // at 76.
    con.MoveCursor(10, static_cast<int16_t>(5 + i * 9));
    con.WriteText(std::string(9, ' '));
  }
  // The 58 characters run from column 5 to 62, across six whole bands and four cells of the
  // seventh; the blinking band covers columns 41 to 49.
  library::PrintKeepColors(lib, 10, 5,
                           " Each character keeps the colours of its cell (one blinks)");
  // Columns 70 to 80 have room for 11 of the 16 characters, "cut at colu".
  library::PrintKeepColors(lib, 12, 70, "cut at column 80");
  library::ColorChooser(lib, 0, fg, bg, fg_name, bg_name);
  int16_t reply = 0;
  library::StatusMessage(lib, "The second text stopped at column 80.", 1, reply);
  library::ShowCursor(lib, true);  // PrintKeepColors left it hidden
}

}  // namespace

std::vector<TourStop> ColourStops() {
  return {
      {"ColorChooser: colours by menus", ByMenus},
      {"ColorChooser: attribute picker", ByPicker},
      {"ColorChooser: get, swap, set", GetSwapSet},
      {"AttrPicker: drawn only (255)", PickerDrawnOnly},
      {"ReversePrint, PrintKeepColors", ReverseAndKeep},
  };
}

}  // namespace jb::kvarscreen
