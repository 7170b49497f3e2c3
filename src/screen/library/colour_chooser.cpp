/*
 * Holds the program's current colour pair in lib.Chooser and applies it to the console. Every
 * change goes through ColorChooser, whose mode says whether the pair is set, chosen, read or
 * swapped, and which ends by naming the pair and calling SetColors. ReversePrint and
 * PrintKeepColors use it to put the colours back after writing.
 */
#include "screen/library/colour_chooser.h"

#include <utility>

#include "screen/library/attr_picker.h"
#include "screen/library/direct_video.h"
#include "screen/library/item_menu.h"
#include "screen/message_box.h"

namespace jb::library {
namespace {

void StartChooser(ScreenLibrary& lib) {
  if (lib.Chooser.initialised) return;
  lib.ColorNames = {"Black", "Blue",      "Green",    "Cyan",   "Red",     "Magenta",
                    "Brown", "White",     "Gray",     "LtBlue", "LtGreen", "LtCyan",
                    "LtRed", "LtMagenta", "LtYellow", "HiWhite"};
  // The state is reset first and marked afterwards; the other way round the reset would wipe the
  // mark, and each call would lose the chosen colours.
  lib.Chooser = {};
  lib.Chooser.initialised = true;
}

void ChooseByMenus(ScreenLibrary& lib) {
  ScreenLibrary::ChooserState& state = lib.Chooser;
  for (;;) {
    int16_t choice = 0;
    ItemMenu(lib, "CHOOSE A FOREGROUND COLOR", lib.ColorNames, 16, choice);
    // A negative choice means the menu was left without choosing, and the earlier colour stays.
    if (choice >= 0) state.foreground = choice;
    ItemMenu(lib, "CHOOSE A BACKGROUND COLOR", lib.ColorNames, 8, choice);
    if (choice >= 0) state.background = choice;
    // The loop ends only with two different numbers, so leaving both menus while the stored pair
    // is equal brings the message and the menus again.
    if (state.foreground != state.background) return;
    int16_t reply = 0;
    screen::ShowMessage(lib.con,
                        "You chose the same colors for foreground and background."
                        "||That would make the screen unreadable!"
                        "||Please choose different colors for foreground and background.",
                        1, reply);
  }
}

void ChooseByPicker(ScreenLibrary& lib) {
  ScreenLibrary::ChooserState& state = lib.Chooser;
  lib.con.MoveCursor(5, 15);
  AttrPicker(lib, state.picker_attribute, 27, state.picker_status);
  SplitAttr(state.picker_attribute, state.foreground, state.background);
  // An attribute with equal halves, such as 17 (1 on 1), would be unreadable and is replaced by 7
  // on 0.
  if (state.foreground == state.background) {
    state.foreground = 7;
    state.background = 0;
  }
}

std::string ForegroundName(const ScreenLibrary& lib, int16_t fg) {
  // Masking to four bits keeps the index within the 16 names; the blink bit is put into words
  // instead, so 20 reads "Blinking Red".
  const std::string& name = lib.ColorNames[static_cast<size_t>(fg & 15)];
  return (fg & 16) != 0 ? "Blinking " + name : name;
}

// A background of the palette by its own name (8 to 15 too, though the console shows
// them as 0 to 7); one outside it by what the console shows.
std::string BackgroundName(const ScreenLibrary& lib, int16_t bg) {
  return lib.ColorNames[static_cast<size_t>(bg >= 0 && bg <= 15 ? bg : bg & 7)];
}

}  // namespace

// Mode 0 stores the caller's pair, 1 asks by menus, 2 only reads, 3 swaps and 11 opens the
// attribute box. Any other mode leaves fg and bg untouched, yet still returns the names and sets
// the console to the stored pair.
void ColorChooser(ScreenLibrary& lib, int16_t mode, int16_t& fg, int16_t& bg, std::string& fgName,
                  std::string& bgName) {
  StartChooser(lib);
  ScreenLibrary::ChooserState& state = lib.Chooser;
  switch (mode) {
    case 0:
      state.foreground = fg;
      state.background = bg;
      break;
    case 1:
      ChooseByMenus(lib);
      break;
    case 3:
      std::swap(state.foreground, state.background);
      break;
    case 11:
      ChooseByPicker(lib);
      break;
    default:
      break;
  }
  if (mode == 1 || mode == 2 || mode == 3 || mode == 11) {
    fg = state.foreground;
    bg = state.background;
  }
  fgName = ForegroundName(lib, state.foreground);
  bgName = BackgroundName(lib, state.background);
  lib.con.SetColors(state.foreground, state.background);
}

// Undoes the packing of SetColors: 0x9E gives foreground 14 + 16 = 30 and background 1.
void SplitAttr(int16_t attribute, int16_t& fg, int16_t& bg) {
  fg = static_cast<int16_t>((attribute & 128) != 0 ? (attribute & 15) + 16 : attribute & 15);
  bg = static_cast<int16_t>((attribute & 112) / 16);
}

void ReversePrint(ScreenLibrary& lib, const std::string& text, int16_t row, int16_t col) {
  int16_t fg = 0, bg = 0;
  std::string fg_name, bg_name;
  ColorChooser(lib, 3, fg, bg, fg_name, bg_name);
  lib.con.MoveCursor(row, col);
  lib.con.WriteText(text);
  // A second swap restores the pair exactly. The state holds the full numbers, so a foreground of
  // 30 survives although the console shows it as background 6.
  ColorChooser(lib, 3, fg, bg, fg_name, bg_name);
}

void PrintKeepColors(ScreenLibrary& lib, int16_t row, int16_t col, const std::string& text) {
  Console& con = lib.con;
  int16_t fg = 0, bg = 0;
  std::string fg_name, bg_name;
  // Reads the current pair so that mode 0 can restore it at the end; the loop sets the console's
  // colours directly and leaves the stored state alone.
  ColorChooser(lib, 2, fg, bg, fg_name, bg_name);
  bool hidden = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > 80) break;
    // Characters left of the screen are skipped, not shifted: with col -2 the fourth character
    // lands in column 1. The check also keeps At from being asked for a cell off the screen.
    if (row < 1 || row > 25 || c < 1) continue;
    const uint8_t attribute = con.Machine().Screen().At(row, c).attribute;
    int16_t cell_fg = 0, cell_bg = 0;
    SplitAttr(attribute, cell_fg, cell_bg);
    // Each character is written in the colours its cell already has, so a text crossing
    // differently coloured areas blends into each of them.
    con.SetColors(cell_fg, cell_bg);
    con.MoveCursor(row, static_cast<int16_t>(c));
    if (!hidden) ShowCursor(lib, false);
    hidden = true;
    con.WriteText(std::string(1, text[i]));
  }
  ColorChooser(lib, 0, fg, bg, fg_name, bg_name);
}

}  // namespace jb::library
