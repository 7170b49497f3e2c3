#pragma once

#include "pc/program_end.h"

namespace jb::app {

// The exit statuses of joinbase, as the README and --help list them.
inline constexpr int kExitInternalError = 70;

inline int ExitStatusFor(pc::EndReason reason) {
  switch (reason) {
    case pc::EndReason::Finished:
      return 0;
    case pc::EndReason::Refused:
      return 2;
    case pc::EndReason::DatabaseError:
      return 3;
    case pc::EndReason::NotReplaced:
      return 4;
    case pc::EndReason::InputEnded:
      return 5;
    case pc::EndReason::Interrupted:
      return 130;
  }
  return kExitInternalError;
}

}  // namespace jb::app
