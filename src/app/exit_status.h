#pragma once

#include "pc/machine/program_end.h"

namespace jb::app {

// The exit statuses both programs share; each program adds its own beside them.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInternalError = 70;

// 5 for input that ended; for a stop signal 128 + its number, the status a shell shows
// for it (EndProcess then ends the program by the signal itself).
inline int ExitStatusFor(const pc::ProgramEnd& end) {
  switch (end.reason) {
    case pc::EndReason::InputEnded:
      return 5;
    case pc::EndReason::Interrupted:
      return 128 + end.signal;
  }
  return kExitInternalError;
}

}  // namespace jb::app
