#pragma once

#include "merge/exchange.h"
#include "merge/merge_context.h"

namespace jb::merge {

// The four renames of the direction, in their order. A merge in a first installation
// finds nothing to rename at the first two. Any other failure puts back what was renamed,
// in reverse, so that a table never stands beside an index that is not its own, and ends
// the run: NotReplaced when all was put back, NotRestored when putting back stopped at a
// rename that failed too. The names then stand as the exchange left them on its way,
// which the next run finds and offers to finish.
void ExchangeNames(MergeContext& m, Direction direction);

// Renames from where the exchange stands to its end, or back to where it began; a
// failure ends the run, the state it stopped in said (NotRestored). The state afterwards
// is the finished exchange's, or the one before its first rename.
void FinishExchange(MergeContext& m, ExchangeState& state, bool back = false);

}  // namespace jb::merge
