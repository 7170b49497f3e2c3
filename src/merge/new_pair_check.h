#pragma once

#include <string>

#include "merge/merge_context.h"

namespace jb::merge {

// Whether a table and an index are whole as the run builds them: the table of the
// current layout, the unique COMPANY index, and the two in agreement (every record named
// by exactly one entry, under its own COMPANY), read to the end as a damaged file is
// checked. When not, problem says what was found. A file that cannot be read at all (no
// permission, no descriptor or handle left) is no finding: the run ends on it as on a
// database error.
bool NewPairIsWhole(MergeContext& m, const std::string& table_name, const std::string& index_name,
                    std::string& problem);

// Whether the previous database a merge kept is whole: one the merge would take as a
// source again (as CheckPair finds it), since it took it once. When not, problem says
// the first thing found; a file that cannot be read ends the run, as above.
bool PreviousPairIsWhole(MergeContext& m, const std::string& table_name,
                         const std::string& index_name, std::string& problem);

}  // namespace jb::merge
