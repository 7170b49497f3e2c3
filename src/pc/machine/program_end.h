#pragma once

#include "pc/api.h"

namespace jb::pc {

// Why the PC ends a program on its own. The layers above have their own outcomes.
enum class EndReason {
  InputEnded,   // standard input ended while a key was awaited
  Interrupted,  // a signal asked the program to stop
};

// Thrown where the PC cannot go on, so that every way out passes through main, which
// closes files and restores the terminal.
struct JB_API ProgramEnd {
  EndReason reason;
  int signal = 0;  // the stop signal that asked, for Interrupted
};

}  // namespace jb::pc
