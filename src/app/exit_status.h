#pragma once

#include "pc/machine/program_end.h"

namespace jb::app {

// The exit statuses both programs share; each program adds its own beside them.
inline constexpr int kExitInputEnded = 5;  // input ended while a key was awaited
inline constexpr int kExitUsage = 64;      // a mistake on the command line
inline constexpr int kExitInternalError = 70;
inline constexpr int kExitOutputLost = 74;  // what was to be printed could not be written
// Ended by a stop signal: this and its number, as a shell shows it.
inline constexpr int kExitBySignal = 128;

// For a stop signal the status a shell shows for it (EndProcess then ends the program
// by the signal itself).
inline int ExitStatusFor(const pc::ProgramEnd& end) {
  switch (end.reason) {
    case pc::EndReason::InputEnded:
      return kExitInputEnded;
    case pc::EndReason::Interrupted:
      return kExitBySignal + end.signal;
  }
  return kExitInternalError;
}

}  // namespace jb::app
