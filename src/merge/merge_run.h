#pragma once

#include <cstdint>

#include "merge/merge_context.h"
#include "merge/name_checks.h"
#include "merge/outcome.h"

namespace jb::merge {

// The whole life of JOINBASE: refuse while a backup exists (or a name is in the way),
// build KVARDB.NEW and KVARNDX.NEW from the user's pair and then the supplied one, ask,
// and on yes put the new pair in place, keeping the user's as .OLD. An exchange that an
// earlier run left part-way is offered to be finished instead. Returns how the run
// ended; the PC's own ends (input ended, a signal) are a pc::ProgramEnd. Either way the
// context's report holds what the run did.
class MergeRun {
 public:
  explicit MergeRun(MergeContext& context) : m_(context) {}

  Outcome Run();

  int16_t NewTable = 0;
  int16_t NewIndex = 0;
  int16_t NewRecordLength = 0;
  int16_t Reply = 0;

 private:
  Outcome Steps();
  void PutNewPairInPlace(const NameScan& scan);
  MergeContext& m_;
};

}  // namespace jb::merge
