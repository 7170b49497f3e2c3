#include "merge/sources_unchanged.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "merge/exchange.h"
#include "merge/run_summary.h"

namespace jb::merge {
namespace {

// "KVARDB.DAT was replaced by another file"; empty when it is as the scan found it.
std::string ChangeOf(MergeContext& m, const std::string& name,
                     const std::optional<pc::FileStatus>& before) {
  pc::FileStatus now;
  const int err = m.file_system.Status(name, now);
  if (err == ENOENT) return before ? name + " was removed" : "";
  if (err != 0) return "looking at " + name + " failed (" + std::strerror(err) + ")";
  if (!before) return name + " appeared";
  if (!SameFile(*before, now)) return name + " was replaced by another file";
  if (before->size != now.size || before->modified != now.modified ||
      before->modified_nanoseconds != now.modified_nanoseconds) {
    return name + " was written to";
  }
  return "";
}

}  // namespace

void EndIfSourcesChanged(MergeContext& m, const NameScan& scan) {
  std::vector<std::string> changes;
  for (const char* name : {kUserTable, kUserIndex, kSuppliedTable, kSuppliedIndex}) {
    if (std::string change = ChangeOf(m, name, scan.FileOf(name)); !change.empty()) {
      changes.push_back(std::move(change));
    }
  }
  if (changes.empty()) return;
  m.file_routines.DeleteFile(kNewTable);
  bool removed = m.file_routines.FileError == 0;
  m.file_routines.DeleteFile(kNewIndex);
  removed = removed && m.file_routines.FileError == 0;
  std::string lines, list;
  for (const std::string& change : changes) {
    lines += "|" + change;
    list += (list.empty() ? "" : ", ") + change;
  }
  const std::string fate = removed ? "was removed" : "could not all be removed";
  m.report.warnings.clear();  // they were of the new pair
  m.report.summary = SourcesChangedSummary(list, fate);
  EndRun(m, Outcome::NotReplaced,
         "While JOINBASE merged and waited for your answer:" + lines +
             "||Nothing was renamed. The new database, built from what|the files held before, " +
             fate + ".||Start JOINBASE again to merge what is there now");
}

}  // namespace jb::merge
