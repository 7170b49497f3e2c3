#include "merge/merge_run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "merge/exchange.h"
#include "merge/half_done_exchange.h"
#include "merge/index_check.h"
#include "merge/name_checks.h"
#include "merge/new_database.h"
#include "merge/record_transfer.h"
#include "merge/run_summary.h"
#include "merge/sources_unchanged.h"
#include "pc/dos/channel_errors.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

std::string BackupAdvice(const char* backup) {
  return std::string(backup) +
         " exists: it is part of the previous database, kept by an earlier merge. Move the"
         " .OLD files somewhere safe (never delete them: they are your previous database),"
         " then run joinbase again.";
}

std::string Step(const char* table, const char* index) {
  return std::string("copying the companies of ") + table + " and " + index +
         " into the new database";
}

}  // namespace

Outcome MergeRun::Run() {
  try {
    return Steps();
  } catch (const RunEnd& end) {
    return end.outcome;
  }
}

Outcome MergeRun::Steps() {
  m_.display.InitDisplay();
  if (m_.display.ColorOK != 0) m_.con.SetColors(7, 1);
  // Two runs in one directory would build and rename the same files.
  std::unique_ptr<pc::File> lock;
  if (m_.file_system.LockDirectory("", lock) == EWOULDBLOCK) {
    Refuse(m_, "Another JOINBASE is already working in this directory",
           "another joinbase is working in this directory. Let it end, then run joinbase again.");
  }
  const NameScan scan = NameScan::Take(m_.file_system);
  if (scan.Refused()) Refuse(m_, *scan.Refused());
  if (const std::optional<Refusal> refusal = NamesInTheWay(scan, kMergeNames)) {
    Refuse(m_, *refusal);
  }
  if (const std::optional<Refusal> refusal = SharedFiles(scan)) Refuse(m_, *refusal);
  if (const std::optional<ExchangeState> state = FindHalfDoneExchange(scan)) {
    const Outcome outcome = OfferToFinish(m_, *state, Reply);
    EndScreen();
    return outcome;
  }
  if (m_.file_routines.FileExists(kOldTable) != 0) {
    Refuse(m_, "Backup file already exists (KVARDB.OLD)", BackupAdvice(kOldTable));
  }
  if (m_.file_routines.FileExists(kOldIndex) != 0) {
    Refuse(m_, "Backup file already exists (KVARNDX.OLD)", BackupAdvice(kOldIndex));
  }
  RefuseNothingToMerge(m_, scan);
  m_.file_routines.DeleteFile(kNewTable);
  const int16_t table_error = m_.file_routines.FileError;
  m_.file_routines.DeleteFile(kNewIndex);
  RefuseStaleNewFiles(m_, table_error, m_.file_routines.FileError);
  m_.report.step = "creating KVARDB.NEW and KVARNDX.NEW";
  // What the new pair will hold must not be readable by more than could read it before.
  m_.file_system.SetCreatePermissions(NewPairPermissions(scan));
  CreateNewDatabase(m_, kNewTable, kNewIndex, NewTable, NewRecordLength, NewIndex);
  m_.report.step = Step(kUserTable, kUserIndex);
  TransferRecords(m_, kUserTable, kUserIndex, NewTable, NewIndex, NewRecordLength);
  m_.report.user = m_.report.pass;
  m_.report.step = Step(kSuppliedTable, kSuppliedIndex);
  TransferRecords(m_, kSuppliedTable, kSuppliedIndex, NewTable, NewIndex, NewRecordLength);
  m_.report.supplied = m_.report.pass;
  // The new pair must be complete and on disk before it may take the user's names.
  m_.report.step = "closing KVARDB.NEW and KVARNDX.NEW";
  int16_t status = 0;
  m_.db.CloseDBF(NewTable, status, 1);
  if (status != 0) EndOnDbError(m_, status, "Closing database KVARDB.NEW");
  m_.db.CloseNDX(NewIndex, status);
  if (status != 0) EndOnDbError(m_, status, "Closing index KVARNDX.NEW");
  m_.report.summary = NotRenamedSummary(m_.report, false);
  m_.report.warnings = FindingsSummary(m_.report);
  ShowRecordsLeftOut(m_);
  const bool confirmed =
      AskToContinue(m_, "About to replace your old database with the new one.||OK to continue?");
  Reply = confirmed ? 1 : 2;
  if (confirmed) {
    ExchangeNames(scan);
    if (!SyncNames(m_, MergedSummary(m_.report))) {
      int16_t reply = 0;
      screen::ShowMessage(m_.con,
                          "Your database was replaced, but the disk reported an error"
                          "|while saving the new names||Check the disk before you go on",
                          1, reply);
    }
  } else {
    m_.report.summary = NotRenamedSummary(m_.report, true);
  }
  EndScreen();
  return confirmed ? Outcome::Merged : Outcome::Declined;
}

void MergeRun::EndScreen() {
  m_.con.MoveCursor(24, 1);
  m_.con.WriteText("");
}

// The new pair takes the mode, owner and group of the user's pair, where there is one.
void MergeRun::GivePermissions() {
  for (const auto& [user, fresh] : {std::pair{kUserTable, kNewTable}, {kUserIndex, kNewIndex}}) {
    const int err = m_.file_system.CopyPermissions(user, fresh);
    if (err == 0 || err == ENOENT) continue;
    const std::string failure = std::string("Giving ") + fresh + " the permissions of " + user +
                                " failed (" + std::strerror(err) + ")";
    m_.report.summary = ExchangeFailedSummary(failure, ExchangeState{});
    EndRun(m_, Outcome::NotReplaced, failure + "||Your database was not replaced; it is as it was");
  }
}

// The four renames in their order. The first two may find nothing to rename (the first
// installation); any other failure puts back what was renamed, so a table never stands
// beside an index that is not its own. Putting back stops at the first rename that
// fails too: the names then stand as the exchange left them on its way, which the next
// run finds and offers to finish.
void MergeRun::ExchangeNames(const NameScan& scan) {
  GivePermissions();
  EndIfSourcesChanged(m_, scan);
  std::vector<size_t> done;
  bool first_installation = false;
  for (size_t i = 0; i < kRenames.size(); ++i) {
    const Rename& r = kRenames[i];
    m_.file_routines.RenameFile(r.from, r.to);
    const int16_t error = m_.file_routines.FileError;
    if (error == 0) {
      done.push_back(i);
      continue;
    }
    if (error == pc::kFileNotFound && i < 2) {
      first_installation = true;
      continue;
    }
    int16_t undo_error = 0;
    while (!done.empty()) {
      const Rename& back = kRenames[done.back()];
      m_.file_routines.RenameFile(back.to, back.from);
      undo_error = m_.file_routines.FileError;
      if (undo_error != 0) break;
      done.pop_back();
    }
    const ExchangeState left{done.empty() ? 0 : done.back() + 1, first_installation};
    m_.report.summary = ExchangeFailedSummary(
        RenameFailed(r, error, true) +
            (done.empty() ? "" : ", and " + PutBackFailed(kRenames[done.back()], undo_error, true)),
        left);
    EndRun(m_, done.empty() ? Outcome::NotReplaced : Outcome::NotRestored,
           RenameFailed(r, error) +
               (done.empty() ? "||Your database was not replaced; it is as it was"
                             : "|and " + PutBackFailed(kRenames[done.back()], undo_error) +
                                   "||Your database could not be put back as "
                                   "it was.|Nothing is lost: start JOINBASE "
                                   "again to finish the exchange"));
  }
}

}  // namespace jb::merge
