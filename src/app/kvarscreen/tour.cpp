#include "app/kvarscreen/tour.h"

#include "screen/library/item_menu.h"
#include "screen/library/numbered_files.h"
#include "screen/library/status_row.h"
#include "screen/message_box.h"

namespace jb::kvarscreen {

void ShowResults(library::ScreenLibrary& lib, const std::string& heading, const Output& output) {
  std::string text = heading + "|";
  for (const std::string& line : output.ShownLines()) text += "|" + line;
  int16_t reply = 0;
  screen::ShowMessage(lib.con, text, 1, reply);
}

void ShowResult(library::ScreenLibrary& lib, const std::string& routine, const std::string& name,
                int value) {
  Output out;
  out.Number(name, value);
  ShowResults(lib, routine + " gave", out);
}

void Tour(library::ScreenLibrary& lib, Output&) {
  std::vector<TourStop> stops = ScreenStops();
  for (const auto& more : {ColourStops(), EntryStops(), DosStops(), TextStops()}) {
    for (const TourStop& stop : more) stops.push_back(stop);
  }
  std::vector<std::string> labels;
  for (const TourStop& stop : stops) labels.push_back(stop.label);
  for (;;) {
    // The menu leaves the status row alone; what a stop left there goes first.
    int16_t choice = 0;
    library::StatusPrompt(lib, "", 0, choice);
    library::ItemMenu(lib, "TRY THE SCREEN LIBRARY", labels, static_cast<int16_t>(labels.size()),
                      choice);
    if (choice < 0) return;
    // What a caller's error handling does with a file, printer or program it could
    // not reach: says so, and goes on.
    try {
      stops[static_cast<size_t>(choice)].run(lib);
    } catch (const library::RunTimeError& error) {
      screen::ShowMessage(
          lib.con, std::string("The routine raised a run-time error:||") + error.what(), 1, choice);
    }
  }
}

}  // namespace jb::kvarscreen
