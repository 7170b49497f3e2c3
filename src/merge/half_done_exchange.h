#pragma once

#include <optional>

#include "dbase/engine.h"
#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/name_checks.h"
#include "merge/outcome.h"
#include "pc/files/file_system.h"

namespace jb::merge {

// The state an exchange of either way stopped in part-way (a crash or a power loss between
// the renames, or a putting back that failed): the directory's names are exactly those of
// one, and where the state has a table moved while its index is not yet, the two agree as
// a check of them finds (a merge would take them). Otherwise the files are a stranger's (a
// table beside an index an earlier run left), and nothing is taken for an exchange.
// Half-way, where both ways leave the same names, it is taken to go the preferred way: the
// way of the run that finds it.
std::optional<ExchangeState> FindHalfDoneExchange(dbase::Engine& db, pc::FileSystem& file_system,
                                                  const NameScan& scan, Direction preferred);

// Says what was found (named as the directory has it) and, when the pair the run would put
// in place is whole, asks whether to finish: yes does the renames that are left, once
// their files are found as the scan found them, and syncs the directory; no touches
// nothing. A run of the other way finishes the exchange too, except --undo (run is Undo)
// facing a merge's: it offers to take it back, the user's pair under its names again and
// the new pair aside as .NEW. A damaged pair is reported and refused, and so is the
// question when the command line answers it (--yes or --no): a person decides. A
// finished exchange ends as a merge (or an undo) does, in a box saying where the pairs
// are; on no the run ends as a refusal while a backup stands.
Outcome OfferToFinish(MergeContext& m, const NameScan& scan, const ExchangeState& state,
                      Direction run, int16_t& reply);

}  // namespace jb::merge
