#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dosfile/file_routines.h"
#include "pc/basic/file_channels.h"
#include "pc/outside/programs.h"
#include "screen/console/console.h"
#include "screen/console/display.h"

namespace jb::library {

using console::Console;

// The outside world as the library's routines reach it: the file routines, the numbered
// file channels (the printer behind "LPT1:"), and the programs it starts.
struct DosServices {
  dosfile::FileRoutines& routines;
  pc::FileChannels& channels;
  pc::Programs& programs;
};

// What the screen utility library keeps for the life of the program, and the console,
// display and DOS it works on. A program makes one and hands it to every routine.
struct ScreenLibrary {
  ScreenLibrary(Console& console, console::Display& display_state, DosServices& dos_services)
      : con(console), display(display_state), dos(dos_services) {}

  Console& con;
  console::Display& display;
  DosServices& dos;

  // DateText's month names, built by its first call, and the date it decoded last.
  std::vector<std::string> MonthNames;
  struct Date {
    int16_t year = 0, month = 0, day = 0;
    bool decoded = false;
  } LastDate;

  // The DOS version the host program runs under, for the fatal-error screen.
  float DosVersion = 0.0f;

  // The colour chooser's sixteen names and its state, from its first call on: the
  // current colours, and where the attribute picker starts and how it ended last.
  std::vector<std::string> ColorNames;
  struct ChooserState {
    bool initialised = false;
    int16_t foreground = 7, background = 0;
    uint8_t picker_attribute = 0, picker_status = 0;
  } Chooser;

  // Non-zero: the selection list colours groups of items. The library never sets it.
  int16_t ListColors = 0;
};

// The product and version that screens show.
inline constexpr char kProductLabel[] = "KVARNIX(tm) 2.1d";

}  // namespace jb::library
