#pragma once

namespace jb::merge {

// How a merge run (or an undo) ended. main turns it into the exit status.
enum class Outcome {
  Merged,         // the new pair took the user's names
  Declined,       // the user answered no; the new pair stays as .NEW (or the merged one in place)
  Undone,         // the previous pair took the .DAT names again, the merged one the .NEW
  Refused,        // a backup exists, a name is in the way, or another run holds the directory
  DatabaseError,  // a database operation failed and was reported
  NotReplaced,    // the exchange of names failed and was undone
  NotRestored,    // the exchange of names failed and could not be undone all the way
};

// Thrown inside the merge where the run stops early; MergeRun::Run returns its outcome.
struct RunEnd {
  Outcome outcome;
};

}  // namespace jb::merge
