#include "merge/sources_unchanged.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "merge/exchange.h"
#include "merge/run_summary.h"
#include "pc/basic/run_time_errors.h"

namespace jb::merge {
namespace {

// "KVARDB.DAT was replaced by another file", the file named as the directory had it
// (shown); empty when it is as the scan found it.
std::string ChangeOf(MergeContext& m, const char* name, const std::string& shown,
                     const std::optional<pc::FileStatus>& before) {
  pc::FileStatus now;
  const int err = m.file_system.Status(name, now);
  if (err == ENOENT) return before ? shown + " was removed" : "";
  if (err != 0) return "looking at " + shown + " failed (" + std::strerror(err) + ")";
  if (!before) return shown + " appeared";
  if (!SameFile(*before, now)) return shown + " was replaced by another file";
  if (before->size != now.size || before->modified != now.modified ||
      before->modified_nanoseconds != now.modified_nanoseconds) {
    return shown + " was written to";
  }
  return "";
}

// The changes as lines of a box ("|" before each) and as a list for the summary.
std::pair<std::string, std::string> Said(const std::vector<std::string>& changes) {
  // "A appeared" and "B was removed" give lines "|A appeared|B was removed" and list "A appeared,
  // B was removed".
  std::string lines, list;
  for (const std::string& change : changes) {
    lines += "|" + change;
    list += (list.empty() ? "" : ", ") + change;
  }
  return {lines, list};
}

// What changed of the files under `names` since the scan found them; empty when none.
std::vector<std::string> ChangesSinceScan(MergeContext& m, const NameScan& scan,
                                          std::span<const char* const> names) {
  std::vector<std::string> changes;
  for (const char* name : names) {
    if (std::string change = ChangeOf(m, name, scan.OnDisk(name), scan.FileOf(name));
        !change.empty()) {
      changes.push_back(std::move(change));
    }
  }
  return changes;
}

// A run that checked what it would rename and asked: when a file under names is not as
// the scan found it, nothing is renamed, and the run ends saying so. direction is the
// command that looks again; then, what it goes on to do.
void EndIfChangedWhileAsked(MergeContext& m, const NameScan& scan,
                            std::span<const char* const> names, Direction direction,
                            const char* then) {
  const std::vector<std::string> changes = ChangesSinceScan(m, scan, names);
  if (changes.empty()) return;
  const auto [lines, list] = Said(changes);
  const char* option = direction == Direction::Undo ? " --undo" : "";
  m.report.summary = ChangedWhileAskedSummary(list, option, then);
  EndRun(m, Outcome::NotReplaced,
         "While JOINBASE checked and waited for your answer:" + lines +
             "||Nothing was renamed: your files are as they are now.||Start JOINBASE" + option +
             " again to check what is there now");
}

}  // namespace

void EndIfSourcesChanged(MergeContext& m, const NameScan& scan) {
  const std::vector<std::string> changes = ChangesSinceScan(m, scan, kSources);
  if (changes.empty()) return;
  // A file already gone (its directory removed meanwhile) is removed too.
  bool removed = true;
  for (const char* name : {kNewTable, kNewIndex}) {
    m.file_routines.DeleteFile(name);
    const int16_t error = m.file_routines.FileError;
    removed = removed && (error == 0 || error == pc::run_time_error::kFileNotFound);
  }
  const auto [lines, list] = Said(changes);
  const std::string fate = removed ? "was removed" : "could not all be removed";
  m.report.warnings.clear();  // they were of the new pair
  m.report.summary = SourcesChangedSummary(list, fate);
  EndRun(m, Outcome::NotReplaced,
         "While JOINBASE merged and waited for your answer:" + lines +
             "||Nothing was renamed. The new database, built from what|the files held before, " +
             fate + ".||Start JOINBASE again to merge what is there now");
}

std::string ChangesWhileAsked(MergeContext& m, const NameScan& scan,
                              std::span<const char* const> names, bool new_pair) {
  std::vector<std::string> changes = ChangesSinceScan(m, scan, names);
  for (const char* name : {kNewTable, kNewIndex}) {
    pc::FileStatus file;
    if (new_pair && m.file_system.Status(name, file) == ENOENT) {
      changes.push_back(std::string(name) + " was removed");
    }
  }
  return Said(changes).second;
}

void EndIfUndoPairsChanged(MergeContext& m, const NameScan& scan) {
  EndIfChangedWhileAsked(m, scan, kUndoPairs, Direction::Undo, " and put it back");
}

void EndIfHalfDoneFilesChanged(MergeContext& m, const NameScan& scan, const ExchangeState& state,
                               bool back) {
  std::vector<const char*> names;
  for (const Rename& r : state.RenamesLeft(back)) {
    names.push_back(r.from);
    names.push_back(r.to);
  }
  EndIfChangedWhileAsked(m, scan, names, back ? Direction::Undo : state.direction, "");
}

}  // namespace jb::merge
