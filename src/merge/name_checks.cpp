/*
 * Judges from the directory's entries whether a run may go on, and works out the permission bits
 * of the new pair. NameScan::Take looks at each program name once, and the checks that are given
 * the scan answer from that snapshot, so they agree with one another even if the directory changes
 * meanwhile. Some hand a refusal back to the caller, while those that take the context call Refuse
 * themselves. RefuseStaleNewFiles reads the directory anew, because it runs after the deletions
 * and the scan is out of date for the .NEW names.
 */
#include "merge/name_checks.h"

#include <string_view>
#include <tuple>

#include "dosfile/error_tables.h"
#include "merge/exchange.h"
#include "merge/refusals.h"
#include "pc/basic/run_time_errors.h"

namespace jb::merge {
namespace {

// "KVARDB.OLD is a directory, not a file"; empty for a file.
std::string NotAFile(const pc::DirectoryEntry& entry) {
  switch (entry.kind) {
    case pc::EntryKind::File:
      return "";
    case pc::EntryKind::Directory:
      return entry.name + " is a directory, not a file";
    case pc::EntryKind::DanglingLink:
      return entry.name + " is a link that leads nowhere";
    case pc::EntryKind::Other:
      break;
  }
  return entry.name + " is not an ordinary file";
}

// Why a file the run would remove stays, in words: the DOS layer says only that access
// was denied (error 75), which a file without write permission is, as on DOS.
std::string WhyNotRemoved(MergeContext& m, const char* name, int16_t error) {
  pc::FileStatus file;
  // Read-only here means that nobody has a write bit: 0444 & 0222 is 0, while 0644 & 0222 leaves
  // 0200 and the error code has to explain the failure.
  if (m.file_system.Status(name, file) == 0 && (file.permissions & 0222) == 0) {
    return "it is read-only";
  }
  if (error == pc::run_time_error::kPathFileAccessError) {
    return "access was denied (see the permissions of the file and of the directory)";
  }
  return std::string(dosfile::FileErrorText(error)) + " (error " + std::to_string(error) + ")";
}

std::string NameList(const std::vector<pc::DirectoryEntry>& entries) {
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Four names are listed in full; a fifth turns the end into " ...", as in "a, b, c, d ...".
    if (i == 4) return list + " ...";  // a line of the box holds no more
    list += (i == 0 ? "" : ", ") + entries[i].name;
  }
  return list;
}

}  // namespace

// Stops at the first refusal, so later names have no map entry and Entries or FileOf would throw
// for them. Refused() has to be asked before the scan is used.
NameScan NameScan::Take(pc::FileSystem& file_system) {
  NameScan scan;
  for (const char* name : kProgramNames) {
    std::vector<pc::DirectoryEntry>& entries = scan.entries_[name];
    if (const int err = file_system.EntriesNamed(name, entries); err != 0) {
      scan.refusal_ = DirectoryUnreadable(err);
      return scan;
    }
    if (entries.size() > 1) {
      scan.refusal_ = SeveralFilesAnswer(name, NameList(entries));
      return scan;
    }
    // The slot is made before the test below, so a name without a file keeps an empty optional and
    // FileOf can still look it up.
    std::optional<pc::FileStatus>& file = scan.files_[name];
    if (entries.empty() || entries[0].kind != pc::EntryKind::File) continue;
    file.emplace();
    if (const int err = file_system.Status(name, *file); err != 0) {
      scan.refusal_ = CannotLookAt(entries[0].name, err);
      return scan;
    }
  }
  return scan;
}

// Looking at the first entry is enough, since Take refuses a name that has more than one.
bool NameScan::Present(const std::string& name) const {
  const std::vector<pc::DirectoryEntry>& entries = Entries(name);
  return !entries.empty() && entries[0].kind == pc::EntryKind::File;
}

std::string NameScan::OnDisk(const std::string& name) const {
  const std::vector<pc::DirectoryEntry>& entries = Entries(name);
  return entries.empty() ? name : entries[0].name;
}

std::optional<Refusal> NamesInTheWay(const NameScan& scan, std::span<const char* const> names) {
  for (const char* name : names) {
    const bool supplied =
        std::string_view(name) == kSuppliedTable || std::string_view(name) == kSuppliedIndex;
    // A name nothing answers to has no entries, so it passes. The first problem in the order of
    // names is the one returned.
    for (const pc::DirectoryEntry& entry : scan.Entries(name)) {
      const std::string problem = NotAFile(entry);
      if (!problem.empty()) return NotAFileUnder(problem, name, supplied);
    }
  }
  return std::nullopt;
}

std::optional<Refusal> SharedFiles(const NameScan& scan) {
  for (size_t i = 0; i < kProgramNames.size(); ++i) {
    const std::optional<pc::FileStatus>& one = scan.FileOf(kProgramNames[i]);
    // Starting at i + 1 compares each two names once and never a name with itself. The test of one
    // skips the inner loop when the first name has no file.
    for (size_t j = i + 1; one && j < kProgramNames.size(); ++j) {
      const std::optional<pc::FileStatus>& other = scan.FileOf(kProgramNames[j]);
      if (!other || !SameFile(*one, *other)) continue;
      return OneFileUnderTwoNames(std::string(kProgramNames[i]) + " and " + kProgramNames[j]);
    }
  }
  return std::nullopt;
}

void RefuseHalfPairs(MergeContext& m, const NameScan& scan) {
  for (const auto& [table, index, supplied] :
       {std::tuple{kUserTable, kUserIndex, false}, {kSuppliedTable, kSuppliedIndex, true}}) {
    // Both there or both missing is fine; only a difference between the two goes on to the
    // refusal, which names the half found and the half missing.
    if (scan.Present(table) == scan.Present(index)) continue;
    const bool table_there = scan.Present(table);
    Refuse(m, PairHalfThere(scan.OnDisk(table_there ? table : index), table_there,
                            table_there ? index : table, supplied,
                            m.report.directory.empty() ? "this directory" : m.report.directory));
  }
}

void RefuseNothingToMerge(MergeContext& m, const NameScan& scan) {
  // Only tables count. Steps calls this before RefuseHalfPairs, so a directory with an index but
  // neither table is refused here.
  if (scan.Present(kUserTable) || scan.Present(kSuppliedTable)) return;
  Refuse(m, NothingToMerge(m.report.directory.empty() ? "this directory" : m.report.directory));
}

// The first pair with a file present decides, so the supplied pair matters only when the user has
// neither file. Bits survive only if both files have them: open_to values of 0644 and 0640 give
// 0777 & 0644 & 0640 = 0640. Adding 0600 then turns a 0444 pair into 0644. With no file at all the
// result is 0600.
uint32_t NewPairPermissions(const NameScan& scan) {
  for (const auto& pair : {std::pair{kUserTable, kUserIndex}, {kSuppliedTable, kSuppliedIndex}}) {
    uint32_t permissions = 0777;
    bool there = false;
    for (const char* name : {pair.first, pair.second}) {
      if (const std::optional<pc::FileStatus>& file = scan.FileOf(name)) {
        permissions &= file->open_to;
        there = true;
      }
    }
    if (there) return permissions | 0600;
  }
  return 0600;
}

void RefuseStaleNewFiles(MergeContext& m, int16_t table_error, int16_t index_error) {
  for (const auto& [name, error] : {std::pair{kNewTable, table_error}, {kNewIndex, index_error}}) {
    std::vector<pc::DirectoryEntry> entries;
    const int err = m.file_system.EntriesNamed(name, entries);
    // A name counts as free only when the directory could be read and held nothing under it. If
    // the reading failed, entries is empty and the message below falls back on the program's own
    // spelling.
    if (err == 0 && entries.empty()) continue;
    std::string problem = entries.empty() ? "" : NotAFile(entries[0]);
    if (problem.empty()) {
      problem = (entries.empty() ? std::string(name) : entries[0].name) +
                ", left by an earlier run, cannot be removed";
      // A deletion that reported no error, or no such file, cannot explain why something is still
      // there, so the sentence then ends without a reason.
      if (error != 0 && error != pc::run_time_error::kFileNotFound) {
        problem += ": " + WhyNotRemoved(m, name, error);
      }
    }
    Refuse(m, StaleNewFileStays(problem));
  }
}

}  // namespace jb::merge
