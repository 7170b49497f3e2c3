#pragma once

#include "merge/outcome.h"
#include "pc/machine/program_end.h"

namespace jb::app {

// The exit statuses of joinbase, as the README and --help list them.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInternalError = 70;

inline int ExitStatusFor(merge::Outcome outcome) {
  switch (outcome) {
    case merge::Outcome::Merged:
    case merge::Outcome::Declined:
      return 0;
    case merge::Outcome::Refused:
      return 2;
    case merge::Outcome::DatabaseError:
      return 3;
    case merge::Outcome::NotReplaced:
      return 4;
    case merge::Outcome::NotRestored:
      return 6;
  }
  return kExitInternalError;
}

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
