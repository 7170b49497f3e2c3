// The tour's stops for the routines that show a screen or wait for keys.
#include "app/kvarscreen/tour.h"
#include "screen/library/fatal_error.h"
#include "screen/library/item_menu.h"
#include "screen/library/status_row.h"
#include "screen/library/title_block.h"
#include "screen/library/tunes.h"

namespace jb::kvarscreen {
namespace {

using library::ScreenLibrary;

void SampleMenu(ScreenLibrary& lib) {
  std::vector<std::string> items;
  for (int i = 1; i <= 30; ++i) items.push_back("Sample item " + std::to_string(i));
  // Index 2 is the third entry, so this replaces "Sample item 3"; the leading asterisk marks the
  // item as disabled.
  items[2] = "*A disabled item: its letter beeps";
  int16_t choice = 0;
  library::ItemMenu(lib, "THIRTY SAMPLE ITEMS", items, static_cast<int16_t>(items.size()), choice);
  ShowResult(lib, "ItemMenu", "choice", choice);
}

// Both replies are collected before either is shown, so the results screen does not come between
// the two messages.
void StatusMessages(ScreenLibrary& lib) {
  library::TitleBlock(lib, 0, "StatusMessage", "a message padded to the whole status row", "");
  int16_t key = 0, answer = 0;
  library::StatusMessage(lib, "This is StatusMessage in mode 1: it waits for a key", 1, key);
  library::StatusMessage(lib, "StatusMessage in mode 2 asks: is this clear", 2, answer);
  Output out;
  out.Number("reply in mode 1", key);
  out.Number("reply in mode 2", answer);
  ShowResults(lib, "StatusMessage gave", out);
}

void StatusPrompts(ScreenLibrary& lib) {
  library::TitleBlock(lib, 0, "StatusPrompt", "a message on a blanked status row, then a wait", "");
  int16_t timed = 0, key = 0, answer = 0;
  // A negative mode is a time limit in seconds, here three, which a key can cut short. The reply
  // is shown with the others, so a wait that ran out can be compared with one ended by a key.
  library::StatusPrompt(lib, "StatusPrompt in mode -3 waits three seconds, or for a key", -3,
                        timed);
  library::StatusPrompt(lib, "StatusPrompt in mode 1 waits for a key.", 1, key);
  library::StatusPrompt(lib, "StatusPrompt in mode 2 asks: go on", 2, answer);
  Output out;
  out.Number("reply in mode -3", timed);
  out.Number("reply in mode 1", key);
  out.Number("reply in mode 2", answer);
  ShowResults(lib, "StatusPrompt gave", out);
}

// The reply tells the two cases apart by number only; this stop shows it and returns either way.
void ContinueOrLeave(ScreenLibrary& lib) {
  library::TitleBlock(lib, 0, "AnyKeyOrEsc", "ESC gives 2, any other key 1", "");
  int16_t reply = 0;
  library::AnyKeyOrEsc(lib, reply);
  ShowResult(lib, "AnyKeyOrEsc", "reply", reply);
}

void TitleAtTop(ScreenLibrary& lib) {
  library::TitleBlock(lib, 0, "KVARNIX(tm) COMPANY DIRECTORY", "TitleBlock at the top",
                      "three lines on rows 1 to 3, the rule on row 4");
  int16_t reply = 0;
  // TitleBlock has no reply to show, so this message in mode 1 holds the screen until a key is
  // pressed.
  library::StatusMessage(lib, "The cursor stands on row 5, below the rule.", 1, reply);
}

void TitleAtBottom(ScreenLibrary& lib) {
  // The block takes only the bottom rows, so the screen is cleared first to leave nothing of an
  // earlier one above it.
  lib.con.ClearScreen();
  // With the second text empty, two lines and the rule remain, which fill rows 22 to 24.
  library::TitleBlock(lib, 1, "TitleBlock at the bottom", "",
                      "the second line was empty and takes no row");
  int16_t reply = 0;
  library::StatusMessage(lib, "The rule is on row 22, the lines on rows 23 and 24.", 1, reply);
}

void Tunes(ScreenLibrary& lib) {
  // The order matters: PlayTune gets the position in this list plus one, so the text for tune 6
  // must stay at index 5.
  const std::vector<std::string> tunes = {
      "Tune 1: 100 Hz for five ticks, the error tune",
      "Tune 2: 200 Hz for five ticks",
      "Tune 3: 400 Hz for five ticks",
      "Tune 4: 800 Hz for five ticks",
      "Tune 5: 1600 Hz for five ticks",
      "Tune 6: 659, 523, 659, 523 Hz",
      "Tune 7: ten notes rising from 300 to 750 Hz",
      "Tune 8: eight notes rising from 1000 to 1700 Hz",
      "Tune 9: six octaves from 200 Hz, the fatal-error tune",
      "Tune 10: seven notes rising from 220 to 1760 Hz",
  };
  // The menu comes back after each tune, so several can be compared; a negative choice is the way
  // out.
  for (;;) {
    int16_t choice = 0;
    library::ItemMenu(lib, "THE TEN TUNES", tunes, static_cast<int16_t>(tunes.size()), choice);
    if (choice < 0) return;
    library::PlayTune(lib, static_cast<int16_t>(choice + 1));
  }
}

// Uses the DOS version the library already holds, unlike the next stop, which sets one of its own.
void MissingFile(ScreenLibrary& lib) {
  library::FatalError(lib, 53);
}

void UnderDos33(ScreenLibrary& lib) {
  // The tour hands one library from stop to stop, so a version changed here would stay for the
  // later ones; it is kept and put back after the call.
  const float host_version = lib.DosVersion;
  // Must come before FatalError, which is given only the error number and the library.
  lib.DosVersion = 3.3f;
  library::FatalError(lib, 5);
  lib.DosVersion = host_version;
}

}  // namespace

// Each entry pairs the text naming the stop with a function that takes only the library, so any
// sample arguments have to be fixed inside that function.
std::vector<TourStop> ScreenStops() {
  return {
      {"ItemMenu: 30 items on two pages", SampleMenu},
      {"StatusMessage: a note, a question", StatusMessages},
      {"StatusPrompt: wait, key, question", StatusPrompts},
      {"AnyKeyOrEsc: continue or leave", ContinueOrLeave},
      {"TitleBlock at the top", TitleAtTop},
      {"TitleBlock at the bottom", TitleAtBottom},
      {"PlayTune: the ten tunes", Tunes},
      {"FatalError 53: a missing file", MissingFile},
      {"FatalError 5 under DOS 3.3", UnderDos33},
  };
}

}  // namespace jb::kvarscreen
