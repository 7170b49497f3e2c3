#include "merge/undo_run.h"

#include <array>

#include "merge/exchange.h"
#include "merge/exchange_names.h"
#include "merge/half_done_exchange.h"
#include "merge/new_pair_check.h"
#include "merge/refusals.h"
#include "merge/run_start.h"
#include "merge/run_summary.h"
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
  if (const std::optional<ExchangeState> state =
          FindHalfDoneExchange(m_.db, m_.file_system, scan, Direction::Undo)) {
    const Outcome outcome = OfferToFinish(m_, scan, *state, Direction::Undo, Reply);
    EndScreen(m_);
    return outcome;
  }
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
  for (const char* name : {kNewTable, kNewIndex}) {
    if (scan.Present(name)) Refuse(m_, UndoNameInTheWay(name, Where(m_.report)));
  }
  std::string problem;
  if (!PreviousPairIsWhole(m_, kOldTable, kOldIndex, problem)) {
    Refuse(m_, PreviousPairDamaged(problem));
  }
  m_.report.summary = UndoDeclinedSummary(m_.report, false);
  const bool confirmed = AskToContinue(
      m_, std::string("About to put your previous database back in place of the merged one.|") +
              kOldTable + " and " + kOldIndex + " become " + kUserTable + " and " + kUserIndex +
              " again;|the merged database becomes " + kNewTable + " and " + kNewIndex +
              ".||OK to continue?");
  Reply = confirmed ? 1 : 2;
  if (confirmed) {
    EndIfUndoPairsChanged(m_, scan);
    ExchangeNames(m_, Direction::Undo);
    if (!SyncNames(m_, UndoneSummary(m_.report), Outcome::Undone)) {
      ShowNamesNotSaved(m_, "Your previous database was put back");
    }
  } else {
    m_.report.summary = UndoDeclinedSummary(m_.report, true);
  }
  EndScreen(m_);
  return confirmed ? Outcome::Undone : Outcome::Declined;
}

}  // namespace jb::merge
