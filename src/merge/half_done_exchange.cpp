/*
 * Recognizes an exchange of names that stopped part-way from which files exist, and offers to
 * complete it. Each possible stopping point is turned into the set of names it would leave, and
 * that set is compared with the directory. The state found then drives the check of the pair, the
 * question, the remaining renames and the closing message.
 */
#include "merge/half_done_exchange.h"

#include <set>

#include "merge/exchange_names.h"
#include "merge/new_pair_check.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

const char* const kSixNames[] = {kUserTable, kUserIndex, kNewTable,
                                 kNewIndex,  kOldTable,  kOldIndex};

// The names that hold a file in the state: before the renames, each one's old name
// (a first installation has no user's pair for the first two), then each done moved.
std::set<std::string> NamesAfter(const ExchangeState& state) {
  const std::array<Rename, 4>& renames = RenamesOf(state.direction);
  std::set<std::string> names;
  for (size_t i = state.first_installation ? 2 : 0; i < renames.size(); ++i) {
    names.insert(renames[i].from);
  }
  // Replayed in order, because a later rename moves a file to a name an earlier one freed. A merge
  // with 1 done gives KVARDB.OLD, KVARNDX.DAT and both .NEW names.
  for (size_t i = 0; i < state.done; ++i) {
    // In a first installation the first two names are not in the set, so those steps change
    // nothing.
    if (names.erase(renames[i].from) != 0) names.insert(renames[i].to);
  }
  return names;
}

std::string NameList(const std::set<std::string>& names) {
  std::string list;
  // Goes by kSixNames to list each table before its index; the set itself is in alphabetical
  // order.
  for (const char* name : kSixNames) {
    if (names.count(name) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

}  // namespace

std::optional<ExchangeState> FindHalfDoneExchange(const NameScan& scan, Direction preferred) {
  std::set<std::string> present;
  for (const char* name : kSixNames) {
    if (scan.Present(name)) present.insert(name);
  }
  const Direction other = preferred == Direction::Merge ? Direction::Undo : Direction::Merge;
  // Half-way both ways leave the same names: the run's own way is tried first. A first
  // installation renames nothing before the third.
  const ExchangeState states[] = {{2, false, preferred}, {1, false, preferred},
                                  {3, false, preferred}, {1, false, other},
                                  {3, false, other},     {3, true, Direction::Merge}};
  for (const ExchangeState& state : states) {
    // The sets must be equal: one extra or missing file among the six names means no match. States
    // with none or all four renames done are not candidates.
    if (NamesAfter(state) == present) return state;
  }
  return std::nullopt;
}

Outcome OfferToFinish(MergeContext& m, const ExchangeState& state, int16_t& reply) {
  const bool merge = state.direction == Direction::Merge;
  const HalfDoneWords words = HalfDoneWordsOf(state);
  const std::string found =
      std::string(words.stopped) + "|It left " + NameList(NamesAfter(state)) + ".";
  std::string problem;
  // Only the pair that is to end under the .DAT names is checked, under the names it has at this
  // point.
  const bool whole = merge ? NewPairIsWhole(m, state.NewTable(), state.NewIndex(), problem)
                           : PreviousPairIsWhole(m, state.UserTable(), state.UserIndex(), problem);
  if (!whole) Refuse(m, HalfDonePairDamaged(state, found, problem));
  // A person decides.
  if (m.answer != Answer::Asked) Refuse(m, HalfDoneAnsweredUnasked(state, found));
  // Set before the question, so that it holds if the answer is no; a failed rename replaces it in
  // FinishExchange.
  m.report.summary = HalfDoneSummary(std::string("an earlier run stopped part-way through ") +
                                         words.doing + "; it was left as it was",
                                     state);
  screen::ShowMessage(m.con, found + "|The " + words.pair + " in them is whole.||" + words.question,
                      2, reply);
  if (reply == 1) {
    // FinishExchange advances this copy; the state as found is still needed below for the summary
    // and the first installation test.
    ExchangeState now = state;
    FinishExchange(m, now);
    // Reached only when all remaining renames succeeded, since FinishExchange ends the run
    // otherwise.
    const bool synced =
        SyncNames(m, FinishedSummary(state), merge ? Outcome::Merged : Outcome::Undone);
    std::string finished;
    if (merge) {
      finished = std::string("The exchange is finished: ") + kUserTable + " and " + kUserIndex +
                 "|are the new database";
      if (!state.first_installation) {
        finished += std::string(".||Your previous database is ") + kOldTable + " and " + kOldIndex +
                    ":|keep them somewhere safe";
      }
    } else {
      finished = std::string("The undo is finished: ") + kUserTable + " and " + kUserIndex +
                 "|are your previous database again.||The merged one is " + kNewTable + " and " +
                 kNewIndex;
    }
    // The renames are done by now, so a failed sync adds a warning but leaves the outcome as it
    // is.
    if (!synced) {
      finished +=
          "||But the disk reported an error while saving the new names:|check the disk"
          " before you go on";
    }
    screen::ShowMessage(m.con, finished, 1, reply);
    return merge ? Outcome::Merged : Outcome::Undone;
  }
  // A .OLD file stands, so the run ends as every run then does.
  for (const char* backup : {kOldTable, kOldIndex}) {
    // Nothing was renamed, so the state found still describes the directory. A first
    // installation's state has no .OLD name and goes on to Declined.
    if (NamesAfter(state).count(backup) != 0) {
      ShowRefusal(m, std::string("Backup file already exists (") + backup + ")");
    }
  }
  return Outcome::Declined;
}

}  // namespace jb::merge
