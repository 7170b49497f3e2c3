#pragma once

#include <string>

#include "merge/merge_context.h"
#include "merge/run_report.h"

namespace jb::merge {

// The new pair is no more open than the user's: each file gets the owner, the group, the
// permission bits and the access ACL of its counterpart in the user's pair (in a first
// installation there is none, and it stays the runner's). What this user may not give is
// said before the question and in the summary.

// Right after the new pair is created, before a company is copied into it: the owner and
// the group, as far as this user may give them; a file of another group keeps no more of
// its group's and others' bits than both had. What could not be given goes into the
// report; a failure ends the run (NotReplaced), the user's files untouched.
void GiveOwners(MergeContext& m);

// Before the exchange: the owner and group again, the permission bits and the ACL. A file
// that cannot take them ends the run, nothing renamed; an ACL that cannot be copied leaves
// the file its owner's alone, and the report says why.
void GivePermissions(MergeContext& m);

// What the new pair belongs to where it could not be given the user's owner or group, in
// words: before the exchange "the new database will belong to nobody, not to daemon, who
// owns it now", after it "... belongs to nobody, not to daemon, who owned your database";
// empty when it could.
std::string OwnersWords(const RunReport& report, bool exchanged);
// The same before the question, as lines of its box ("|" before each); empty when the new
// pair has the user's owner and group.
std::string OwnersLines(const RunReport& report);
// The summary's lines on the owners and on an ACL that could not be copied, once the new
// pair is in place; empty when there is nothing to say.
std::string PermissionsSummary(const RunReport& report);

}  // namespace jb::merge
