/*
 * Carries out the exchange of names one rename at a time, reading FileError after each.
 * ExchangeNames does a whole exchange and, on a failure, renames back what it had done;
 * FinishExchange goes on from a half-done one, forward or back, and on a failure leaves the names
 * where they are. Both fill in the summary before EndRun and count on EndRun not returning.
 */
#include "merge/exchange_names.h"

#include <vector>

#include "merge/run_summary.h"
#include "pc/basic/run_time_errors.h"

namespace jb::merge {

void ExchangeNames(MergeContext& m, Direction direction) {
  const std::array<Rename, 4>& renames = RenamesOf(direction);
  const bool merge = direction == Direction::Merge;
  std::vector<size_t> done;
  bool first_installation = false;
  for (size_t i = 0; i < renames.size(); ++i) {
    const Rename& r = renames[i];
    m.file_routines.RenameFile(r.from, r.to);
    const int16_t error = m.file_routines.FileError;
    if (error == 0) {
      done.push_back(i);
      continue;
    }
    // A skipped rename stays out of done, so that putting back does not try to reverse it. In an
    // undo a missing file is a failure.
    if (merge && error == pc::run_time_error::kFileNotFound && i < 2) {
      first_installation = true;
      continue;
    }
    int16_t undo_error = 0;
    // Last first, so that a .DAT name is free again before its earlier file returns to it. The
    // first failure stops this, and done then ends with the rename that could not be reversed.
    while (!done.empty()) {
      const Rename& back = renames[done.back()];
      m.file_routines.RenameFile(back.to, back.from);
      undo_error = m.file_routines.FileError;
      if (undo_error != 0) break;
      done.pop_back();
    }
    // The state counts places in the order, not renames made: if a first installation's third
    // rename went through and cannot be reversed, it is 3.
    const ExchangeState left{done.empty() ? 0 : done.back() + 1, first_installation, direction};
    m.report.summary = ExchangeFailedSummary(
        RenameFailed(r, error, true) +
            (done.empty() ? "" : ", and " + PutBackFailed(renames[done.back()], undo_error, true)),
        left);
    std::string outcome;
    if (done.empty()) {
      outcome = merge ? "||Your database was not replaced; it is as it was"
                      : "||Your previous database was not put back;|the merged one is as it was";
    } else {
      outcome = "|and " + PutBackFailed(renames[done.back()], undo_error) +
                (merge ? "||Your database could not be put back as it was.|Nothing is lost: "
                         "start JOINBASE again to finish the exchange"
                       : "||The names could not be put back as they were.|Nothing is lost: "
                         "start JOINBASE --undo again to finish");
    }
    EndRun(m, done.empty() ? Outcome::NotReplaced : Outcome::NotRestored,
           RenameFailed(r, error) + outcome);
  }
}

void FinishExchange(MergeContext& m, ExchangeState& state, bool back) {
  const bool merge = state.direction == Direction::Merge;
  for (const Rename& r : state.RenamesLeft(back)) {
    m.file_routines.RenameFile(r.from, r.to);
    if (const int16_t error = m.file_routines.FileError; error != 0) {
      m.report.summary = HalfDoneSummary((back    ? "taking the exchange back stopped: "
                                          : merge ? "finishing the exchange stopped: "
                                                  : "finishing the undo stopped: ") +
                                             RenameFailed(r, error, true),
                                         state);
      EndRun(m, Outcome::NotRestored,
             RenameFailed(r, error) +
                 "||The exchange is still part-way; nothing is lost.|Start JOINBASE " +
                 (back    ? "--undo again to take it back"
                  : merge ? "again to finish it"
                          : "--undo again to finish it"));
    }
    // The list was made before the loop, so changing done does not alter it; the summary of a
    // later failure then tells how far the exchange got.
    state.done = back ? state.done - 1 : state.done + 1;
  }
}

}  // namespace jb::merge
