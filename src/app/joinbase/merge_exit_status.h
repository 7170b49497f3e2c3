#pragma once

#include "app/exit_status.h"
#include "merge/outcome.h"

namespace jb::app {

// joinbase's statuses beside the shared ones, as the README and --help list them.
inline constexpr int kExitNotSound = 1;  // --check found a pair that is not sound
inline constexpr int kExitRefused = 2;
inline constexpr int kExitDatabaseError = 3;
inline constexpr int kExitNotReplaced = 4;  // a rename failed, and what was renamed is back
inline constexpr int kExitNotRestored = 6;  // a rename failed, and not all could be put back

// How each end of a merge (or an undo) shows as joinbase's exit status.
inline int ExitStatusFor(merge::Outcome outcome) {
  switch (outcome) {
    case merge::Outcome::Merged:
    case merge::Outcome::Declined:
    case merge::Outcome::Undone:
      return 0;
    case merge::Outcome::Refused:
      return kExitRefused;
    case merge::Outcome::DatabaseError:
      return kExitDatabaseError;
    case merge::Outcome::NotReplaced:
      return kExitNotReplaced;
    case merge::Outcome::NotRestored:
      return kExitNotRestored;
  }
  return kExitInternalError;
}

}  // namespace jb::app
