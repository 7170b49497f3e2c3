/*
 * Compares file times to tell whether work done in a merged database is about to be put aside or
 * deleted, once for an undo and once for a merge. Both checks use the NameScan already taken, so
 * they judge the files as they were then. ChangedAfterTheMerge returns ready phrases for the
 * undo's words, while MayRemoveTheNewPair asks the user itself and returns whether the merge may
 * delete the .NEW files. Times are compared to the nanosecond but shown only to the second.
 */
#include "merge/set_aside_pair.h"

#include <cstdio>
#include <optional>

#include "merge/exchange.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "pc/time/real_time.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

struct Moment {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  // Nanoseconds count only when the seconds are equal, and equal moments are not later than each
  // other.
  bool operator>(const Moment& other) const {
    return seconds != other.seconds ? seconds > other.seconds : nanoseconds > other.nanoseconds;
  }
};

Moment Modified(const pc::FileStatus& file) {
  return {file.modified, file.modified_nanoseconds};
}

Moment Changed(const pc::FileStatus& file) {
  return {file.changed, file.changed_nanoseconds};
}

// The latest of the moments of the files there under the names, and which file it is.
struct Latest {
  std::optional<Moment> moment;
  std::string name;
};
template <typename Of>
Latest LatestOf(const NameScan& scan, std::initializer_list<const char*> names, Of of) {
  Latest latest;
  for (const char* name : names) {
    const std::optional<pc::FileStatus>& file = scan.FileOf(name);
    // A missing file is skipped, and on a tie the name listed first stays. With none of the files
    // there, moment stays empty, which callers must test.
    if (!file || (latest.moment && !(of(*file) > *latest.moment))) continue;
    latest = {of(*file), scan.OnDisk(name)};
  }
  return latest;
}

std::string ChangedAt(const std::string& name, const pc::FileStatus& file) {
  return name + " was changed at " + TimeText(file.modified);
}

}  // namespace

std::string TimeText(int64_t seconds) {
  const pc::LocalDateTime t = pc::LocalTimeOf(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::vector<std::string> ChangedAfterTheMerge(const NameScan& scan) {
  const std::optional<pc::FileStatus>& table = scan.FileOf(kUserTable);
  const std::optional<pc::FileStatus>& index = scan.FileOf(kUserIndex);
  const std::optional<pc::FileStatus>& old_table = scan.FileOf(kOldTable);
  const std::optional<pc::FileStatus>& old_index = scan.FileOf(kOldIndex);
  if (!table || !index || !old_table || !old_index) return {};
  // The .OLD files' status change times stand for the merge's renames. The earlier one is the
  // limit, so a write between the two renames counts as later.
  const Moment put_in_place =
      Changed(*old_index) > Changed(*old_table) ? Changed(*old_table) : Changed(*old_index);
  // With renames at 10:00:00 and 10:00:01 the limit is 10:00:00. A table written at 09:59:59 is
  // within it, but is still listed if its index was written at 09:59:58, since the merge closes
  // the index last.
  const bool table_changed = Modified(*table) > put_in_place || Modified(*table) > Modified(*index);
  const bool index_changed = Modified(*index) > put_in_place;
  std::vector<std::string> changed;
  if (table_changed) changed.push_back(ChangedAt(scan.OnDisk(kUserTable), *table));
  if (index_changed) changed.push_back(ChangedAt(scan.OnDisk(kUserIndex), *index));
  return changed;
}

bool MayRemoveTheNewPair(MergeContext& m, const NameScan& scan) {
  const Latest written = LatestOf(scan, {kNewTable, kNewIndex}, Modified);
  // The change time also moves on a rename, so a pair that an undo has just put back counts as
  // newer than the .NEW pair, even if its contents are old.
  const Latest changed = LatestOf(scan, {kUserTable, kUserIndex}, Changed);
  if (!written.moment || !changed.moment || !(*changed.moment > *written.moment)) return true;
  SetAsidePair found;
  found.both = scan.Present(kNewTable) && scan.Present(kNewIndex);
  for (const char* name : {kNewTable, kNewIndex}) {
    if (scan.Present(name)) found.names += (found.names.empty() ? "" : " and ") + scan.OnDisk(name);
  }
  found.found = " (last written at " + TimeText(written.moment->seconds) + ")" +
                (found.both ? " are" : " is") + " older than the last change of " + changed.name +
                ": " + (found.both ? "they" : "it") +
                " may be the merged database an undo set aside, with changes made to it after"
                " that merge";
  found.where = m.report.directory.empty() ? "this directory" : m.report.directory;
  if (m.answer != Answer::Asked) Refuse(m, SetAsidePairStays(found));
  // Set before the question, so the summary already fits if the run ends while the box waits.
  m.report.summary = KeptSetAsideSummary(found, false);
  int16_t reply = 0;
  screen::ShowMessage(m.con,
                      BoxLines(found.names + found.found + ".") +
                          "||To build the new database, JOINBASE removes " + found.Them() +
                          ".|Remove " + found.names + " and merge?",
                      2, reply);
  // Only reply 1 permits removal; whatever else comes back keeps the files.
  if (reply == 1) return true;
  m.report.summary = KeptSetAsideSummary(found, true);
  return false;
}

}  // namespace jb::merge
