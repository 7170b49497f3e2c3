#include "merge/undo_run.h"

#include <array>

#include "merge/exchange.h"
#include "merge/exchange_names.h"
#include "merge/half_done_exchange.h"
#include "merge/new_pair_check.h"
#include "merge/run_start.h"
#include "merge/run_summary.h"
#include "screen/message_box.h"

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
  if (const std::optional<ExchangeState> state = FindHalfDoneExchange(scan, Direction::Undo)) {
    const Outcome outcome = OfferToFinish(m_, *state, Reply);
    EndScreen(m_);
    return outcome;
  }
  if (!scan.Present(kOldTable) && !scan.Present(kOldIndex)) {
    m_.report.summary = SummaryLine(std::string("nothing to undo: neither ") + kOldTable + " nor " +
                                    kOldIndex + " is in " + Where(m_.report) +
                                    ", so there is no previous database to put back.");
    EndRun(m_, Outcome::Refused,
           std::string("There is nothing to undo:|neither ") + kOldTable + " nor " + kOldIndex +
               " is in this directory");
  }
  // The previous pair beside the merged one, and the names to put the merged one aside.
  for (const char* name : {kOldTable, kOldIndex, kUserTable, kUserIndex}) {
    if (scan.Present(name)) continue;
    Refuse(m_, std::string(name) + " is not here: there is no whole pair to exchange",
           std::string(name) + " is not in " + Where(m_.report) +
               ": the undo exchanges the previous database, KVARDB.OLD and KVARNDX.OLD, with"
               " the merged one, KVARDB.DAT and KVARNDX.DAT, and all four must be there. Put"
               " the file back, or give the files their names by hand.");
  }
  for (const char* name : {kNewTable, kNewIndex}) {
    if (!scan.Present(name)) continue;
    Refuse(m_, std::string(name) + " is in the way of the merged database",
           std::string(name) + " is in " + Where(m_.report) +
               ": the undo gives the merged database the names KVARDB.NEW and KVARNDX.NEW, and"
               " never replaces a file. Move it out of this directory, then run joinbase --undo"
               " again.");
  }
  std::string problem;
  if (!PreviousPairIsWhole(m_, kOldTable, kOldIndex, problem)) {
    Refuse(m_,
           std::string("Your previous database, ") + kOldTable + " and " + kOldIndex +
               ",|is damaged:|" + BoxLines(problem),
           std::string("your previous database, ") + kOldTable + " and " + kOldIndex +
               ", is damaged (" + SummaryText(problem) +
               "), so it was not put back. Nothing was changed: the merged database is still " +
               kUserTable + " and " + kUserIndex + ".");
  }
  m_.report.summary = UndoDeclinedSummary(m_.report, false);
  const bool confirmed = AskToContinue(
      m_, std::string("About to put your previous database back in place of the merged one.|") +
              kOldTable + " and " + kOldIndex + " become " + kUserTable + " and " + kUserIndex +
              " again;|the merged database becomes " + kNewTable + " and " + kNewIndex +
              ".||OK to continue?");
  Reply = confirmed ? 1 : 2;
  if (confirmed) {
    ExchangeNames(m_, Direction::Undo);
    if (!SyncNames(m_, UndoneSummary(m_.report), Outcome::Undone)) {
      int16_t reply = 0;
      screen::ShowMessage(m_.con,
                          "Your previous database was put back, but the disk reported an error"
                          "|while saving the new names||Check the disk before you go on",
                          1, reply);
    }
  } else {
    m_.report.summary = UndoDeclinedSummary(m_.report, true);
  }
  EndScreen(m_);
  return confirmed ? Outcome::Undone : Outcome::Declined;
}

}  // namespace jb::merge
