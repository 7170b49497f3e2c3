#pragma once

#include "pc/machine/program_end.h"

namespace jb::app {

// The exit statuses both programs share; each program adds its own beside them.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInternalError = 70;

inline int ExitStatusFor(pc::EndReason reason) {
  switch (reason) {
    case pc::EndReason::InputEnded:
      return 5;
    case pc::EndReason::Interrupted:
      return 130;
  }
  return kExitInternalError;
}

}  // namespace jb::app
