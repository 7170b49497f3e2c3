#pragma once

#include "merge/merge_context.h"
#include "merge/name_checks.h"

namespace jb::merge {

// Just before the exchange: each of the four sources must still be the file the scan
// found before the merge read it (the same file, size and modification time), or still
// be missing. Otherwise the new pair holds what was there before, and putting it in
// place would leave what is there now only in the .OLD files: the new pair is removed,
// nothing is renamed, and the run ends saying what changed.
void EndIfSourcesChanged(MergeContext& m, const NameScan& scan);

}  // namespace jb::merge
