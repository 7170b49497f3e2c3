// The commands of the routines that show a screen or wait for keys.
#include "app/kvarscreen/arguments.h"
#include "app/kvarscreen/command.h"
#include "screen/library/fatal_error.h"
#include "screen/library/item_menu.h"
#include "screen/library/status_row.h"
#include "screen/library/title_block.h"
#include "screen/library/tunes.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

// A title without items is accepted and gives a menu of none. The upper limit keeps the item count
// exact when it is cast to int16_t.
Call Menu(const Arguments& a) {
  if (a.empty() || a.size() - 1 > INT16_MAX) return {};
  std::vector<std::string> items;
  for (size_t i = 1; i < a.size(); ++i) items.push_back(Cp437FromUtf8(a[i]));
  return [title = Cp437FromUtf8(a[0]), items](ScreenLibrary& lib, Output& out) {
    int16_t choice = 0;
    library::ItemMenu(lib, title, items, static_cast<int16_t>(items.size()), choice);
    // Choices count from 0, and the tour's own menus take a negative one as leaving without a
    // choice.
    out.Number("choice", choice);
  };
}

// MODE TEXT, for the two status-row routines.
using StatusRoutine = void (*)(ScreenLibrary&, const std::string&, int16_t, int16_t&);
// One builder serves both routines because their parameters are the same; the routine comes in as
// a function pointer and is copied into the lambda with the mode.
Call StatusRow(const Arguments& a, StatusRoutine routine, bool reply_in_every_mode) {
  int16_t mode = 0;
  if (a.size() != 2 || !ReadInteger(a[0], mode)) return {};
  return [=, text = Cp437FromUtf8(a[1])](ScreenLibrary& lib, Output& out) {
    int16_t reply = 0;
    routine(lib, text, mode, reply);
    // For StatusMessage the reply is printed only in modes 1 and 2, so status-message with mode 0
    // prints no result line, while status-prompt prints one in every mode.
    if (reply_in_every_mode || mode == 1 || mode == 2) out.Number("reply", reply);
  };
}

// All four arguments are required; a line to be left out is given as an empty text. AT-BOTTOM is 0
// for the top and 1 for the bottom.
Call TitleBlock(const Arguments& a) {
  int16_t at_bottom = 0;
  if (a.size() != 4 || !ReadInteger(a[0], at_bottom)) return {};
  return [at_bottom, l1 = Cp437FromUtf8(a[1]), l2 = Cp437FromUtf8(a[2]), l3 = Cp437FromUtf8(a[3])](
             ScreenLibrary& lib, Output&) { library::TitleBlock(lib, at_bottom, l1, l2, l3); };
}

Call Tune(const Arguments& a) {
  int16_t n = 0;
  if (a.size() != 1 || !ReadInteger(a[0], n)) return {};
  return [n](ScreenLibrary& lib, Output&) { library::PlayTune(lib, n); };
}

Call FatalError(const Arguments& a) {
  int16_t error = 0;
  // Stays 0 when no version is given, and that 0 still replaces the library's own value when the
  // lambda runs.
  float dos_version = 0.0f;
  if (a.empty() || a.size() > 2 || !ReadInteger(a[0], error)) return {};
  if (a.size() == 2 && !ReadSingle(a[1], dos_version)) return {};
  return [error, dos_version](ScreenLibrary& lib, Output&) {
    // The version reaches the routine through the library, so it is set first. It need not be put
    // back, since RunCall makes a new ProgramPc for each command.
    lib.DosVersion = dos_version;
    library::FatalError(lib, error);
  };
}

}  // namespace

// Every row has takes_screen true, even the tune, so Main runs them all through RunOnScreen. The
// two status rows differ only in the routine and the flag they hand to StatusRow.
std::vector<Command> ScreenCommands() {
  return {
      {"menu", "TITLE [ITEM...]", "ItemMenu", "choice", true, Menu},
      {"status-message", "MODE TEXT", "StatusMessage", "reply (modes 1, 2)", true,
       [](const Arguments& a) { return StatusRow(a, library::StatusMessage, false); }},
      {"status-prompt", "MODE TEXT", "StatusPrompt", "reply", true,
       [](const Arguments& a) { return StatusRow(a, library::StatusPrompt, true); }},
      {"any-key-or-esc", "", "AnyKeyOrEsc", "reply", true,
       [](const Arguments& a) { return NoArguments(a, library::AnyKeyOrEsc, "reply"); }},
      {"title-block", "AT-BOTTOM LINE1 LINE2 LINE3", "TitleBlock", "nothing", true, TitleBlock},
      {"tune", "N", "PlayTune", "nothing", true, Tune},
      {"fatal-error", "N [DOS-VERSION]", "FatalError", "nothing", true, FatalError},
  };
}

}  // namespace jb::kvarscreen
