#pragma once

#include <array>
#include <span>
#include <string>

#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "merge/name_checks.h"

namespace jb::merge {

// What a merge reads, and the two pairs an undo exchanges.
inline constexpr std::array<const char*, 4> kSources = {kUserTable, kUserIndex, kSuppliedTable,
                                                        kSuppliedIndex};
inline constexpr std::array<const char*, 4> kUndoPairs = {kOldTable, kOldIndex, kUserTable,
                                                          kUserIndex};

// Just before the exchange: each of the four sources must still be the file the scan
// found before the merge read it (the same file, size and modification time), or still
// be missing. Otherwise the new pair holds what was there before, and putting it in
// place would leave what is there now only in the .OLD files: the new pair is removed,
// nothing is renamed, and the run ends saying what changed.
void EndIfSourcesChanged(MergeContext& m, const NameScan& scan);

// After a no: what changed while the question waited, of the files under names since the
// scan found them, and, with new_pair, of the new pair the merge left (removed), as a list
// for the summary; empty when nothing did.
std::string ChangesWhileAsked(MergeContext& m, const NameScan& scan,
                              std::span<const char* const> names, bool new_pair);

// --undo, just before its first rename: the previous pair it checked and the merged pair
// must still be as the scan found them. Otherwise what it checked is not what it would
// put back: nothing is renamed, and the run ends saying what changed.
void EndIfUndoPairsChanged(MergeContext& m, const NameScan& scan);

// Finishing an exchange an earlier run left part-way, or taking it back (--undo facing a
// merge's), just before its first rename: the files the renames that are left move, and
// the names they move them to, must still be as the scan found them, or what was checked
// is not what would be put in place. Likewise nothing is renamed, and the run ends saying
// what changed.
void EndIfHalfDoneFilesChanged(MergeContext& m, const NameScan& scan, const ExchangeState& state,
                               bool back);

}  // namespace jb::merge
