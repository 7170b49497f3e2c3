#pragma once

#include <string>

#include "dbase/engine.h"
#include "dosfile/file_routines.h"
#include "pc/dos/file_system.h"
#include "screen/console/console.h"
#include "screen/console/display.h"
#include "screen/progress_bar.h"

namespace jb::merge {

// What the merge works with, made once by main (or a test) and passed along.
struct MergeContext {
  console::Console& con;
  console::Display& display;
  screen::ProgressBar& progress;
  dosfile::FileRoutines& files;
  dbase::Engine& db;
  pc::FileSystem& file_system;
  std::string command_line;
};

// "/DEBUG" anywhere in the command line, in any case, leading blanks removed. Asked anew
// at each diagnostic note; nothing keeps the answer.
bool DiagnosticMode(const std::string& command_line);

// Shows the failed database operation and ends the program.
[[noreturn]] void EndOnDbError(MergeContext& m, int16_t status, const std::string& operation);

}  // namespace jb::merge
