#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "merge/exchange.h"
#include "merge/merge_context.h"
#include "pc/files/file_system.h"

namespace jb::merge {

// What the directory holds under each of the program's names, seen before anything is
// touched, and which file each present name leads to. A scan taken when the directory
// cannot be read, when several entries answer to one name in different letter case
// (which of them is meant is not guessed), or when a file cannot be looked at holds the
// refusal, and nothing after what it stopped at.
class NameScan {
 public:
  static NameScan Take(pc::FileSystem& file_system);
  const std::optional<Refusal>& Refused() const { return refusal_; }
  // A file (or a link to one) has the name, in some letter case.
  bool Present(const std::string& name) const;
  const std::vector<pc::DirectoryEntry>& Entries(const std::string& name) const {
    return entries_.at(name);
  }
  // The name as the directory has it (kvardb.old for KVARDB.OLD); the name itself where
  // nothing answers to it.
  std::string OnDisk(const std::string& name) const;
  // The file a present name leads to, as it was when the scan was taken.
  const std::optional<pc::FileStatus>& FileOf(const std::string& name) const {
    return files_.at(name);
  }

 private:
  std::map<std::string, std::vector<pc::DirectoryEntry>> entries_;
  std::map<std::string, std::optional<pc::FileStatus>> files_;
  std::optional<Refusal> refusal_;
};

// Whether two statuses are of one file.
inline bool SameFile(const pc::FileStatus& a, const pc::FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The names a run renames to or reads must hold a file or nothing: a directory, a link
// that leads nowhere or a device there is refused. A supplied pair's name too, where a
// directory or a link to a disk that is not mounted would pass for a pair that is not
// there, and a pipe, a device or a socket that might never answer. The merge needs the .OLD and the
// .DAT names and the supplied pair's.
inline constexpr std::array<const char*, 6> kMergeNames = {
    kOldTable, kOldIndex, kUserTable, kUserIndex, kSuppliedTable, kSuppliedIndex};
std::optional<Refusal> NamesInTheWay(const NameScan& scan, std::span<const char* const> names);

// Two of the program's names that lead to one file (a link, or two names of it) are
// refused: a run would read the file under one name and remove or replace it under the
// other.
std::optional<Refusal> SharedFiles(const NameScan& scan);

// A table without its index, or an index without its table, of either pair: a merge
// takes a pair whole or not at all (and --check finds such a pair not sound). One
// without the other may be a copy cut short, or the wrong directory.
void RefuseHalfPairs(MergeContext& m, const NameScan& scan);

// Neither table there: a merge would install an empty database.
void RefuseNothingToMerge(MergeContext& m, const NameScan& scan);

// The permission bits the new pair is created with: no more than the user's table and
// index have (in a first installation, the supplied pair), but always its owner's to
// read and write, so that the next run can remove it.
uint32_t NewPairPermissions(const NameScan& scan);

// After the stale .NEW pair was deleted: refuses, naming it, when something still has
// one of the names (read-only, a directory, a link that leads nowhere).
void RefuseStaleNewFiles(MergeContext& m, int16_t table_error, int16_t index_error);

}  // namespace jb::merge
