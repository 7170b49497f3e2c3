#include "merge/name_checks.h"

#include <cstring>
#include <string_view>

#include "merge/exchange.h"
#include "merge/run_summary.h"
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

std::string NameList(const std::vector<pc::DirectoryEntry>& entries) {
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == 4) return list + " ...";  // a line of the box holds no more
    list += (i == 0 ? "" : ", ") + entries[i].name;
  }
  return list;
}

}  // namespace

NameScan NameScan::Take(pc::FileSystem& file_system) {
  NameScan scan;
  for (const char* name : kProgramNames) {
    std::vector<pc::DirectoryEntry>& entries = scan.entries_[name];
    if (const int err = file_system.EntriesNamed(name, entries); err != 0) {
      scan.refusal_ = {
          std::string("The directory cannot be read (") + std::strerror(err) + ")",
          std::string("the current directory cannot be read (") + std::strerror(err) +
              "), and joinbase must see every file in it to work safely. Run it where you"
              " may list the files."};
      return scan;
    }
    if (entries.size() > 1) {
      const std::string list = NameList(entries);
      scan.refusal_ = {
          std::string("Several files answer to the name ") + name + ":|" + list,
          std::string("several files answer to the name ") + name +
              " in different letter case: " + list +
              ". joinbase does not guess which one is meant. Keep the right one under that"
              " name and move the others to another directory, then run joinbase again."};
      return scan;
    }
    std::optional<pc::FileStatus>& file = scan.files_[name];
    if (entries.empty() || entries[0].kind != pc::EntryKind::File) continue;
    file.emplace();
    if (const int err = file_system.Status(name, *file); err != 0) {
      const std::string problem =
          entries[0].name + " cannot be looked at (" + std::strerror(err) + ")";
      scan.refusal_ = {problem, problem +
                                    ", and joinbase must know which file each of its names "
                                    "leads to. Run it again once the file can be looked at."};
      return scan;
    }
  }
  return scan;
}

bool NameScan::Present(const std::string& name) const {
  const std::vector<pc::DirectoryEntry>& entries = Entries(name);
  return !entries.empty() && entries[0].kind == pc::EntryKind::File;
}

std::optional<Refusal> NamesInTheWay(const NameScan& scan, std::span<const char* const> names) {
  for (const char* name : names) {
    const bool supplied =
        std::string_view(name) == kSuppliedTable || std::string_view(name) == kSuppliedIndex;
    for (const pc::DirectoryEntry& entry : scan.Entries(name)) {
      const std::string problem = NotAFile(entry);
      if (problem.empty()) continue;
      if (!supplied) {
        return Refusal{problem, problem + ". joinbase needs the name " + name +
                                    " for a file: move it out of this directory, then run "
                                    "joinbase again."};
      }
      return Refusal{problem, problem + ". joinbase reads " + name +
                                  " as a part of the supplied database: put the file itself"
                                  " there (a link must lead to a file: is its disk mounted?),"
                                  " or move it out of this directory to merge without the"
                                  " supplied database, then run joinbase again."};
    }
  }
  return std::nullopt;
}

std::optional<Refusal> SharedFiles(const NameScan& scan) {
  for (size_t i = 0; i < kProgramNames.size(); ++i) {
    const std::optional<pc::FileStatus>& one = scan.FileOf(kProgramNames[i]);
    for (size_t j = i + 1; one && j < kProgramNames.size(); ++j) {
      const std::optional<pc::FileStatus>& other = scan.FileOf(kProgramNames[j]);
      if (!other || !SameFile(*one, *other)) continue;
      const std::string both = std::string(kProgramNames[i]) + " and " + kProgramNames[j];
      return Refusal{
          both + " are one and the same file",
          both +
              " lead to one and the same file (one is a link to the other, or both are"
              " names of one file). joinbase would read it under the one name and remove or"
              " replace it under the other, and lose it. Find out which name it belongs to,"
              " put the file itself under that name and take the other name away (delete"
              " nothing before you know where the file is: it may be your only copy), then"
              " run joinbase again."};
    }
  }
  return std::nullopt;
}

void RefuseNothingToMerge(MergeContext& m, const NameScan& scan) {
  if (scan.Present(kUserTable) || scan.Present(kSuppliedTable)) return;
  const std::string where = m.report.directory.empty() ? "this directory" : m.report.directory;
  Refuse(m,
         std::string("Neither ") + kUserTable + " nor " + kSuppliedTable +
             " is in this directory:|there is nothing to merge",
         std::string("neither ") + kUserTable + " nor " + kSuppliedTable + " is in " + where +
             ": there is nothing to merge. Start joinbase in the directory that holds your"
             " database or the supplied one.");
}

uint32_t NewPairPermissions(const NameScan& scan) {
  for (const auto& pair : {std::pair{kUserTable, kUserIndex}, {kSuppliedTable, kSuppliedIndex}}) {
    uint32_t permissions = 0777;
    bool there = false;
    for (const char* name : {pair.first, pair.second}) {
      if (const std::optional<pc::FileStatus>& file = scan.FileOf(name)) {
        permissions &= file->permissions;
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
    if (err == 0 && entries.empty()) continue;
    std::string problem = entries.empty() ? "" : NotAFile(entries[0]);
    if (problem.empty()) {
      problem = std::string(name) + ", left by an earlier run, cannot be removed";
      if (error != 0 && error != pc::run_time_error::kFileNotFound) {
        problem += " (error " + std::to_string(error) + ")";
      }
    }
    Refuse(m, problem,
           problem +
               ". joinbase builds it anew and does not need the old one: remove it yourself"
               " (if it is a link, only the link goes), then run joinbase again.");
  }
}

}  // namespace jb::merge
