#pragma once

#include <optional>

#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/name_checks.h"
#include "merge/outcome.h"

namespace jb::merge {

// The state an exchange stopped in part-way (a crash or a power loss between the renames,
// or an undo that could not finish), when the directory holds exactly one such state.
std::optional<ExchangeState> FindHalfDoneExchange(const NameScan& scan);

// Says what was found and, when the new pair is whole, asks whether to finish: yes does
// the renames that are left and syncs the directory, no touches nothing. A damaged new
// pair is reported and refused. A finished exchange ends as a merge does, in a box saying
// where the previous database is; on no the run ends as a refusal while backups exist.
Outcome OfferToFinish(MergeContext& m, const ExchangeState& state, int16_t& reply);

}  // namespace jb::merge
