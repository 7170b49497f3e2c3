#pragma once

#include <string>
#include <vector>

#include "merge/merge_context.h"
#include "merge/name_checks.h"

namespace jb::merge {

// The merged database an undo sets aside as KVARDB.NEW and KVARNDX.NEW may hold what was
// changed in it after its merge (the user's daily work): the undo says so, and no merge
// removes such a pair unasked.

// --undo: the files of the merged pair (KVARDB.DAT and KVARNDX.DAT) written after the merge
// put them in place, each said as "KVARDB.DAT was changed at 2027-01-05 07:04:20"; none
// when neither was. The merge renamed the user's pair to .OLD as it put them in place, and
// closed the table before the index: a write later than the first of those renames, or a
// table written after its index, was not the merge's.
std::vector<std::string> ChangedAfterTheMerge(const NameScan& scan);

// A .NEW pair (or one of its files) a merge would not remove unasked, for the words.
struct SetAsidePair {
  std::string names;  // "KVARDB.NEW and KVARNDX.NEW", as the directory has them
  // What is known of them, after their names: " (last written at 2027-01-05 07:04:20) are
  // older than the last change of KVARDB.DAT: they may be the merged database ...".
  std::string found;
  bool both = true;   // false: one file
  std::string where;  // the directory, as the words name it
  const char* Them() const { return both ? "them" : "it"; }
};

// Before a merge removes a .NEW pair it finds: one last written before the user's pair
// last changed is not what a merge answered no leaves (it builds its pair from the user's
// as it is), but may be the merged database an undo set aside. It is named in a box and
// removed only on yes (false: the user answered no, the run ends, keeping it); --yes and
// --no do not answer that, and the run refuses.
bool MayRemoveTheNewPair(MergeContext& m, const NameScan& scan);

// A file's time as the words give it: "2027-01-05 07:04:20", local time.
std::string TimeText(int64_t seconds);

}  // namespace jb::merge
