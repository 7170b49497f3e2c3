#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dbase/engine.h"
#include "merge/merge_context.h"
#include "merge/pair_check.h"
#include "pc/files/file_system.h"

namespace jb::merge {

// joinbase --check: the user's pair and the supplied pair checked as a merge would check
// them, reading only, without a screen.
struct CheckReport {
  // The names refused before anything was read, as a merge would refuse them: several
  // files to one name, a name in the way, two names of one file, nothing to check; or an
  // exchange an earlier run left part-way, which a merge would offer to finish.
  std::optional<Refusal> refusal;
  PairCheck user, supplied;
  bool Sound() const { return user.Sound() && supplied.Sound(); }
  // Whether every file could be read: one that could not says nothing of soundness.
  bool Read() const { return user.Read() && supplied.Read(); }
};

// Every finding of a pair, as it is made: the pair's names, then as PairCheck::each.
using EachPairFinding =
    std::function<void(const char* table, const char* index, const std::string& finding,
                       double record, const std::string& key)>;

// directory names the current directory in the words, escaped.
CheckReport CheckPairs(pc::FileSystem& file_system, dbase::Engine& db, const std::string& directory,
                       const EachPairFinding& each = {});

// What the check found, a line for each pair and each finding, each beginning with the
// pair's names, and what could not be read; quiet leaves out the pairs that are sound
// or not there.
std::string CheckWords(const CheckReport& report, bool quiet);

}  // namespace jb::merge
