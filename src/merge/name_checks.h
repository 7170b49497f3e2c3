#pragma once

#include <map>
#include <string>
#include <vector>

#include "merge/merge_context.h"
#include "pc/dos/file_system.h"

namespace jb::merge {

// What the directory holds under each of the program's names, seen before anything is
// touched. Taking it refuses when the directory cannot be read, or when several entries
// answer to one name in different letter case: which of them is meant is not guessed.
class NameScan {
 public:
  static NameScan Take(MergeContext& m);
  // A file (or a link to one) has the name, in some letter case.
  bool Present(const std::string& name) const;
  const std::vector<pc::DirectoryEntry>& Entries(const std::string& name) const {
    return entries_.at(name);
  }

 private:
  std::map<std::string, std::vector<pc::DirectoryEntry>> entries_;
};

// The names the exchange renames to (the .OLD and the .DAT names) must hold a file or
// nothing: a directory, a link that leads nowhere or a device there makes the run refuse.
// So does a pipe, a device or a socket at the supplied pair's names.
void RefuseNamesInTheWay(MergeContext& m, const NameScan& scan);

// After the stale .NEW pair was deleted: refuses, naming it, when something still has
// one of the names (read-only, a directory, a link that leads nowhere).
void RefuseStaleNewFiles(MergeContext& m, int16_t table_error, int16_t index_error);

}  // namespace jb::merge
