#include "merge/name_checks.h"

#include <cstring>

#include "merge/exchange.h"
#include "merge/run_summary.h"
#include "pc/dos/channel_errors.h"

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

NameScan NameScan::Take(MergeContext& m) {
  NameScan scan;
  for (const char* name : kProgramNames) {
    std::vector<pc::DirectoryEntry>& entries = scan.entries_[name];
    if (const int err = m.file_system.EntriesNamed(name, entries); err != 0) {
      Refuse(m, std::string("The directory cannot be read (") + std::strerror(err) + ")",
             std::string("the current directory cannot be read (") + std::strerror(err) +
                 "), and joinbase must see every file in it to work safely. Run it where you"
                 " may list the files.");
    }
    if (entries.size() > 1) {
      const std::string list = NameList(entries);
      Refuse(m, std::string("Several files answer to the name ") + name + ":|" + list,
             std::string("several files answer to the name ") + name +
                 " in different letter case: " + list +
                 ". joinbase does not guess which one is meant. Keep the right one under that"
                 " name and move the others to another directory, then run joinbase again.");
    }
  }
  return scan;
}

bool NameScan::Present(const std::string& name) const {
  const std::vector<pc::DirectoryEntry>& entries = Entries(name);
  return !entries.empty() && entries[0].kind == pc::EntryKind::File;
}

void RefuseNamesInTheWay(MergeContext& m, const NameScan& scan) {
  for (const Rename& rename : kRenames) {
    for (const pc::DirectoryEntry& entry : scan.Entries(rename.to)) {
      if (const std::string problem = NotAFile(entry); !problem.empty()) {
        Refuse(m, problem,
               problem + ". joinbase needs the name " + rename.to +
                   " for a file: move it out of this directory, then run joinbase again.");
      }
    }
  }
  // The user's names are among those above. A pipe, a device or a socket would be read
  // as the supplied table or index, and might never answer.
  for (const char* supplied : {kSuppliedTable, kSuppliedIndex}) {
    for (const pc::DirectoryEntry& entry : scan.Entries(supplied)) {
      if (entry.kind != pc::EntryKind::Other) continue;
      const std::string problem = NotAFile(entry);
      Refuse(m, problem,
             problem + ". joinbase reads the supplied pair from " + supplied +
                 ": put the file supplied with the release there, then run joinbase again.");
    }
  }
}

void RefuseStaleNewFiles(MergeContext& m, int16_t table_error, int16_t index_error) {
  for (const auto& [name, error] : {std::pair{kNewTable, table_error}, {kNewIndex, index_error}}) {
    std::vector<pc::DirectoryEntry> entries;
    const int err = m.file_system.EntriesNamed(name, entries);
    if (err == 0 && entries.empty()) continue;
    std::string problem = entries.empty() ? "" : NotAFile(entries[0]);
    if (problem.empty()) {
      problem = std::string(name) + ", left by an earlier run, cannot be removed";
      if (error != 0 && error != pc::kFileNotFound) {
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
