/*
 * Carries one merge from the first look at the directory to the exchange of names. The scan taken
 * at the start decides whether the run may go on. After that the .NEW pair is created, filled from
 * the user's pair and then from the supplied one, closed, and renamed only on a yes.
 * CreateNewDatabase sets the handles and record length that both transfers then use, and the
 * report in the context collects what the last screen and the caller are told.
 */
#include "merge/merge_run.h"

#include "merge/exchange.h"
#include "merge/exchange_names.h"
#include "merge/half_done_exchange.h"
#include "merge/index_check.h"
#include "merge/name_checks.h"
#include "merge/new_database.h"
#include "merge/new_pair_permissions.h"
#include "merge/record_transfer.h"
#include "merge/refusals.h"
#include "merge/run_start.h"
#include "merge/run_summary.h"
#include "merge/set_aside_pair.h"
#include "merge/sources_unchanged.h"

namespace jb::merge {

// A RunEnd thrown at any depth under Steps becomes an ordinary return value here; an exception
// that is not a RunEnd goes on to the caller.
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
  // Looked for before the backup check: an exchange cut short may already have made a .OLD file,
  // which the loop below would refuse.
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
  if (!MayRemoveTheNewPair(m_, scan)) {
    EndScreen(m_);
    return Outcome::Declined;
  }
  m_.file_routines.DeleteFile(kNewTable);
  // FileError serves both deletions, so the table's value is saved before the index is deleted.
  // Neither value is judged here; RefuseStaleNewFiles looks at the directory and uses them only
  // for its wording.
  const int16_t table_error = m_.file_routines.FileError;
  m_.file_routines.DeleteFile(kNewIndex);
  RefuseStaleNewFiles(m_, table_error, m_.file_routines.FileError);
  m_.report.step = StepCreating();
  // What the new pair will hold must not be readable by more than could read it before.
  const uint32_t permissions = NewPairPermissions(scan);
  if (m_.entry_report != nullptr) m_.entry_report->Begin(m_, permissions);
  m_.file_system.SetCreatePermissions(permissions);
  CreateNewDatabase(m_, kNewTable, kNewIndex, NewTable, NewRecordLength, NewIndex);
  GiveOwners(m_);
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
  if (m_.entry_report != nullptr) m_.entry_report->Complete(m_);
  // Set before the question, so a run that ends while waiting for the answer already has its
  // summary.
  m_.report.summary = NotRenamedSummary(m_.report, false);
  m_.report.warnings = FindingsSummary(m_.report);
  ShowRecordsLeftOut(m_);
  const bool confirmed = AskToContinue(m_, "About to replace your old database with the new one." +
                                               OwnersLines(m_.report) + "||OK to continue?");
  Reply = confirmed ? 1 : 2;
  if (confirmed) {
    PutNewPairInPlace(scan);
    // The names are exchanged by now, so a failed sync brings a notice but the outcome stays
    // Merged.
    if (!SyncNames(m_, MergedSummary(m_.report) + PermissionsSummary(m_.report), Outcome::Merged)) {
      ShowNamesNotSaved(m_, "Your database was replaced");
    }
  } else {
    const std::string changes = ChangesWhileAsked(m_, scan, kSources, true);
    m_.report.summary = changes.empty() ? NotRenamedSummary(m_.report, true)
                                        : AnsweredNoAfterChangesSummary(changes);
  }
  EndScreen(m_);
  return confirmed ? Outcome::Merged : Outcome::Declined;
}

// GivePermissions can still end the run with nothing renamed, so it comes first. The sources are
// compared with the scan directly before the exchange, to leave little time for a change to go
// unseen.
void MergeRun::PutNewPairInPlace(const NameScan& scan) {
  GivePermissions(m_);
  EndIfSourcesChanged(m_, scan);
  ExchangeNames(m_, Direction::Merge);
}

}  // namespace jb::merge
