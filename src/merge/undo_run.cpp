/*
 * Puts the previous database back under the .DAT names and the merged one aside under .NEW. Steps
 * goes from looking to asking to renaming: an exchange left part-way is dealt with first, then the
 * names and the previous pair are checked, and the user is asked before anything is renamed.
 * Refusals and early ends leave Steps as a RunEnd, which Run turns into the outcome it returns.
 * Reply keeps the user's answer beside that outcome.
 */
#include "merge/undo_run.h"

#include <array>

#include "merge/exchange.h"
#include "merge/exchange_names.h"
#include "merge/half_done_exchange.h"
#include "merge/new_pair_check.h"
#include "merge/refusals.h"
#include "merge/run_start.h"
#include "merge/run_summary.h"
#include "merge/set_aside_pair.h"
#include "merge/sources_unchanged.h"

namespace jb::merge {
namespace {

// The names the undo renames from and to.
constexpr std::array<const char*, 6> kUndoNames = {kUserTable, kUserIndex, kNewTable,
                                                   kNewIndex,  kOldTable,  kOldIndex};

std::string Where(const RunReport& report) {
  return report.directory.empty() ? "this directory" : report.directory;
}

}  // namespace

Outcome UndoRun::Run() {
  try {
    return Steps();
  } catch (const RunEnd& end) {
    return end.outcome;
  }
}

Outcome UndoRun::Steps() {
  const RunStart start = StartRun(m_, kUndoNames);
  const NameScan& scan = start.scan;
  // This comes before the name checks because an exchange stopped between renames can leave names
  // missing or taken, which those checks would refuse.
  if (const std::optional<ExchangeState> state =
          FindHalfDoneExchange(m_.db, m_.file_system, scan, Direction::Undo)) {
    const Outcome outcome = OfferToFinish(m_, scan, *state, Direction::Undo, Reply);
    EndScreen(m_);
    return outcome;
  }
  // Only when both are missing is there nothing to undo; a single missing file is refused below as
  // an incomplete pair.
  if (!scan.Present(kOldTable) && !scan.Present(kOldIndex)) {
    m_.report.summary = NothingToUndoSummary(Where(m_.report));
    EndRun(m_, Outcome::Refused,
           std::string("There is nothing to undo:|neither ") + kOldTable + " nor " + kOldIndex +
               " is in this directory");
  }
  // The previous pair beside the merged one, and the names to put the merged one aside.
  for (const char* name : {kOldTable, kOldIndex, kUserTable, kUserIndex}) {
    if (!scan.Present(name)) Refuse(m_, UndoPairIncomplete(name, Where(m_.report)));
  }
  // The merged pair is renamed to these names, so both must be free.
  for (const char* name : {kNewTable, kNewIndex}) {
    if (scan.Present(name)) Refuse(m_, UndoNameInTheWay(name, Where(m_.report)));
  }
  std::string problem;
  if (!PreviousPairIsWhole(m_, kOldTable, kOldIndex, problem)) {
    Refuse(m_, PreviousPairDamaged(problem));
  }
  // What was done in the merged database since goes aside with it.
  std::string changed;
  // The same findings are kept in two forms: lines for the box, each begun by "|" and closed by a
  // full stop, and a list parted by commas for the report.
  for (const std::string& file : ChangedAfterTheMerge(scan)) {
    changed += "|" + file + ".";
    m_.report.changed_after_merge += (m_.report.changed_after_merge.empty() ? "" : ", ") + file;
  }
  if (!changed.empty()) {
    changed = "||The merged database was changed after the merge put it in place:" + changed +
              "|Those changes go aside with it; your previous database lacks them.";
  }
  // Stands as the summary while the question waits, and is replaced once the answer is known.
  m_.report.summary = UndoDeclinedSummary(m_.report, false);
  const bool confirmed = AskToContinue(
      m_, std::string("About to put your previous database back in place of the merged one.|") +
              kOldTable + " and " + kOldIndex + " become " + kUserTable + " and " + kUserIndex +
              " again;|the merged database becomes " + kNewTable + " and " + kNewIndex + "." +
              changed + "||OK to continue?");
  Reply = confirmed ? 1 : 2;
  if (confirmed) {
    // The files may have changed while the box waited, so they are compared with the scan again; a
    // difference ends the run here, before the first rename.
    EndIfUndoPairsChanged(m_, scan);
    ExchangeNames(m_, Direction::Undo);
    // A failed sync does not undo the renames: the user is warned, and the outcome is still
    // Undone.
    if (!SyncNames(m_, UndoneSummary(m_.report), Outcome::Undone)) {
      ShowNamesNotSaved(m_, "Your previous database was put back");
    }
  } else {
    // False, because an undo has built no .NEW pair whose absence could count as a change.
    const std::string changes = ChangesWhileAsked(m_, scan, kUndoPairs, false);
    m_.report.summary = changes.empty() ? UndoDeclinedSummary(m_.report, true)
                                        : AnsweredNoAfterChangesSummary(changes);
  }
  EndScreen(m_);
  return confirmed ? Outcome::Undone : Outcome::Declined;
}

}  // namespace jb::merge
