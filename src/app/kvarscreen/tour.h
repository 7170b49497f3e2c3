#pragma once

#include <string>
#include <vector>

#include "app/kvarscreen/command.h"

namespace jb::kvarscreen {

// One entry of the tour's menu: a routine, or a few calls of it, with sample arguments.
struct TourStop {
  const char* label;  // at most 33 characters, so that it fits either column of the menu
  void (*run)(library::ScreenLibrary& lib);
};

// The routines that show a screen or wait, those that give texts, the colour chooser and
// its routines, the selection list, key codes, form and field splitter, and the routines
// that reach files, the printer and other programs.
std::vector<TourStop> ScreenStops();
std::vector<TourStop> TextStops();
std::vector<TourStop> ColourStops();
std::vector<TourStop> EntryStops();
std::vector<TourStop> DosStops();

// An item menu of every stop, each run and then back to the menu, until ESC.
void Tour(library::ScreenLibrary& lib, Output& output);

// The out-arguments of a call in a message box, until a key.
void ShowResults(library::ScreenLibrary& lib, const std::string& heading, const Output& output);
// A routine's one out-argument so, under the heading "ROUTINE gave".
void ShowResult(library::ScreenLibrary& lib, const std::string& routine, const std::string& name,
                int value);

}  // namespace jb::kvarscreen
