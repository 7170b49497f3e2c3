// The commands of the colour chooser and the routines around it.
#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/command.h"
#include "screen/library/attr_picker.h"
#include "screen/library/colour_chooser.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// Checked while still 16 bits wide, so 256 is refused instead of wrapping to 0.
bool ReadByte(const std::string& text, uint8_t& value) {
  int16_t number = 0;
  if (!ReadInteger(text, number) || number < 0 || number > 255) return false;
  value = static_cast<uint8_t>(number);
  return true;
}

// ROW COL within the screen, then the text.
bool ReadPlace(const Arguments& a, int16_t& row, int16_t& col) {
  // The count is tested before any element is read; the text itself is left to the caller.
  return a.size() == 3 && ReadInteger(a[0], row) && ReadInteger(a[1], col) && row >= 1 &&
         row <= 25 && col >= 1 && col <= 80;
}

// MODE may stand alone, and both colours then go in as 0; one colour without the other is refused.
// As in the other commands here, the arguments are read at once and the routine runs only when the
// returned call is made.
Call Colours(const Arguments& a) {
  int16_t mode = 0, fg = 0, bg = 0;
  if ((a.size() != 1 && a.size() != 3) || !ReadInteger(a[0], mode)) return {};
  if (a.size() == 3 && (!ReadInteger(a[1], fg) || !ReadInteger(a[2], bg))) return {};
  return [=](ScreenLibrary& lib, Output& out) {
    // Captured values are const inside the lambda, so the chooser gets copies, which are printed
    // as it leaves them.
    int16_t new_fg = fg, new_bg = bg;
    std::string fg_name, bg_name;
    library::ColorChooser(lib, mode, new_fg, new_bg, fg_name, bg_name);
    out.Number("fg", new_fg);
    out.Number("bg", new_bg);
    out.Text("fg-name", fg_name);
    out.Text("bg-name", bg_name);
  };
}

Call Picker(const Arguments& a) {
  uint8_t attribute = 0, box = 0, status = 0;
  if (a.size() != 3 || !ReadByte(a[0], attribute) || !ReadByte(a[1], box) ||
      !ReadByte(a[2], status)) {
    return {};
  }
  return [=](ScreenLibrary& lib, Output& out) {
    uint8_t chosen = attribute, ended = status;
    // AttrPicker is given no position, so the cursor is set first; the command's entry in the
    // table names the same row and column.
    lib.con.MoveCursor(5, 15);
    library::AttrPicker(lib, chosen, box, ended);
    out.Number("attribute", chosen);
    out.Number("status", ended);
  };
}

// The whole 16-bit range is accepted, not just 0 to 255, and passed on as it is.
Call SplitAttr(const Arguments& a) {
  int16_t attribute = 0;
  if (a.size() != 1 || !ReadInteger(a[0], attribute)) return {};
  return [attribute](ScreenLibrary&, Output& out) {
    int16_t fg = 0, bg = 0;
    library::SplitAttr(attribute, fg, bg);
    out.Number("fg", fg);
    out.Number("bg", bg);
  };
}

Call ReversePrint(const Arguments& a) {
  int16_t row = 0, col = 0;
  if (!ReadPlace(a, row, col)) return {};
  // The text is converted while the call is prepared, so the call owns its code page 437 copy and
  // does not depend on the arguments living on.
  return [=, text = Cp437FromUtf8(a[2])](ScreenLibrary& lib, Output&) {
    library::ReversePrint(lib, text, row, col);
  };
}

// Takes the same arguments as ReversePrint, but the routine wants row and column before the text.
Call KeepColours(const Arguments& a) {
  int16_t row = 0, col = 0;
  if (!ReadPlace(a, row, col)) return {};
  return [=, text = Cp437FromUtf8(a[2])](ScreenLibrary& lib, Output&) {
    library::PrintKeepColors(lib, row, col, text);
  };
}

}  // namespace

std::vector<Command> ColourCommands() {
  // Only split-attr is marked as needing no screen, since it just computes two numbers. The order
  // here is kept when Commands joins the groups.
  return {
      {"colours", "MODE [FG BG]", "ColorChooser", "fg, bg, fg-name, bg-name", true, Colours},
      {"picker", "ATTRIBUTE BOX-ATTRIBUTE STATUS", "AttrPicker at row 5, column 15",
       "attribute, status", true, Picker},
      {"split-attr", "ATTRIBUTE", "SplitAttr", "fg, bg", false, SplitAttr},
      {"reverse-print", "ROW COL TEXT", "ReversePrint", "nothing", true, ReversePrint},
      {"keep-colours", "ROW COL TEXT", "PrintKeepColors", "nothing", true, KeepColours},
  };
}

}  // namespace jb::kvarscreen
