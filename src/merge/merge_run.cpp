#include "merge/merge_run.h"

#include <cerrno>
#include <cstring>

#include "merge/exchange.h"
#include "merge/exchange_names.h"
#include "merge/half_done_exchange.h"
#include "merge/index_check.h"
#include "merge/name_checks.h"
#include "merge/new_database.h"
#include "merge/record_transfer.h"
#include "merge/refusals.h"
#include "merge/run_start.h"
#include "merge/run_summary.h"
#include "merge/sources_unchanged.h"

namespace jb::merge {
namespace {}  // namespace

Outcome MergeRun::Run() {
  try {
    return Steps();
  } catch (const RunEnd& end) {
    return end.outcome;
  }
}

Outcome MergeRun::Steps() {
  const RunStart start = StartRun(m_, kMergeNames);
  const NameScan& scan = start.scan;
  if (const std::optional<ExchangeState> state =
          FindHalfDoneExchange(m_.db, m_.file_system, scan, Direction::Merge)) {
    const Outcome outcome = OfferToFinish(m_, scan, *state, Direction::Merge, Reply);
    EndScreen(m_);
    return outcome;
  }
  for (const char* backup : {kOldTable, kOldIndex}) {
    if (m_.file_routines.FileExists(backup) != 0) Refuse(m_, BackupExists(scan.OnDisk(backup)));
  }
  RefuseNothingToMerge(m_, scan);
  RefuseHalfPairs(m_, scan);
  m_.file_routines.DeleteFile(kNewTable);
  const int16_t table_error = m_.file_routines.FileError;
  m_.file_routines.DeleteFile(kNewIndex);
  RefuseStaleNewFiles(m_, table_error, m_.file_routines.FileError);
  m_.report.step = StepCreating();
  // What the new pair will hold must not be readable by more than could read it before.
  m_.file_system.SetCreatePermissions(NewPairPermissions(scan));
  CreateNewDatabase(m_, kNewTable, kNewIndex, NewTable, NewRecordLength, NewIndex);
  m_.report.step = StepCopying(kUserTable, kUserIndex);
  m_.report.user = TransferRecords(m_, kUserTable, kUserIndex, NewTable, NewIndex, NewRecordLength);
  m_.report.step = StepCopying(kSuppliedTable, kSuppliedIndex);
  m_.report.supplied =
      TransferRecords(m_, kSuppliedTable, kSuppliedIndex, NewTable, NewIndex, NewRecordLength);
  // The new pair must be complete and on disk before it may take the user's names.
  m_.report.step = StepClosing();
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
    PutNewPairInPlace(scan);
    if (!SyncNames(m_, MergedSummary(m_.report), Outcome::Merged)) {
      ShowNamesNotSaved(m_, "Your database was replaced");
    }
  } else {
    m_.report.summary = NotRenamedSummary(m_.report, true);
  }
  EndScreen(m_);
  return confirmed ? Outcome::Merged : Outcome::Declined;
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

void MergeRun::PutNewPairInPlace(const NameScan& scan) {
  GivePermissions();
  EndIfSourcesChanged(m_, scan);
  ExchangeNames(m_, Direction::Merge);
}

}  // namespace jb::merge
