#pragma once

#include <optional>

#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/name_checks.h"
#include "merge/outcome.h"

namespace jb::merge {

// The state an exchange of either way stopped in part-way (a crash or a power loss between
// the renames, or a putting back that failed), when the directory's names are exactly
// those of one. Half-way, where both ways leave the same names, it is taken to go the
// preferred way: the way of the run that finds it.
std::optional<ExchangeState> FindHalfDoneExchange(const NameScan& scan, Direction preferred);

// Says what was found (named as the directory has it) and, when the pair the exchange puts
// in place is whole, asks whether to finish: yes does the renames that are left, once
// their files are found as the scan found them, and syncs the directory; no touches
// nothing. A damaged pair is reported and refused, and so is the question when the command
// line answers it (--yes or --no): a person decides. A finished exchange ends as a merge
// (or an undo) does, in a box saying where the pairs are; on no the run ends as a refusal
// while a backup stands.
Outcome OfferToFinish(MergeContext& m, const NameScan& scan, const ExchangeState& state,
                      int16_t& reply);

}  // namespace jb::merge
