#pragma once

#include <cstdint>

#include "merge/merge_context.h"
#include "merge/outcome.h"

namespace jb::merge {

// joinbase --undo: the previous database a merge kept (KVARDB.OLD and KVARNDX.OLD) back
// under the .DAT names, the merged one aside as KVARDB.NEW and KVARNDX.NEW. Refuses, as a
// merge does, when names are in the way; says there is nothing to undo without the .OLD
// files. Checks the previous pair is whole, asks, and on yes exchanges the names and
// syncs the directory. An exchange either way left part-way is offered to be finished.
// Returns how the run ended; the PC's own ends are a pc::ProgramEnd. Either way the
// context's report holds what the run did.
class UndoRun {
 public:
  explicit UndoRun(MergeContext& context) : m_(context) {}

  Outcome Run();

  int16_t Reply = 0;

 private:
  Outcome Steps();
  MergeContext& m_;
};

}  // namespace jb::merge
