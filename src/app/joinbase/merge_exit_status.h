#pragma once

#include "app/exit_status.h"
#include "merge/outcome.h"

namespace jb::app {

// joinbase --check found a pair that is not sound.
inline constexpr int kExitNotSound = 1;
// What --help, --version or --check write could not be written.
inline constexpr int kExitOutputLost = 74;

// How each end of a merge shows as joinbase's exit status, as the README and --help list
// them.
inline int ExitStatusFor(merge::Outcome outcome) {
  switch (outcome) {
    case merge::Outcome::Merged:
    case merge::Outcome::Declined:
    case merge::Outcome::Undone:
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

}  // namespace jb::app
