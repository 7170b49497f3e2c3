#include "merge/half_done_exchange.h"

#include <set>

#include "merge/exchange_names.h"
#include "merge/new_pair_check.h"
#include "merge/pair_check.h"
#include "merge/refusals.h"
#include "merge/run_summary.h"
#include "merge/sources_unchanged.h"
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

// The names as the directory has them (kvardb.old for KVARDB.OLD).
std::string NameList(const NameScan& scan, const std::set<std::string>& names) {
  std::string list;
  for (const char* name : kSixNames) {
    if (names.count(name) == 0) continue;
    list += (list.empty() ? "" : ", ") + scan.OnDisk(name);
  }
  return list;
}

}  // namespace

std::optional<ExchangeState> FindHalfDoneExchange(dbase::Engine& db, pc::FileSystem& file_system,
                                                  const NameScan& scan, Direction preferred) {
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
    if (NamesAfter(state) != present) continue;
    // After an odd number of renames a table stands under a name of the pair it goes to,
    // its index under one of the pair it comes from.
    if (state.done % 2 == 1) {
      const Rename& table = RenamesOf(state.direction)[state.done - 1];
      const Rename& index = RenamesOf(state.direction)[state.done];
      if (!CheckPair(db, file_system, table.to, index.from).merge_takes) return std::nullopt;
    }
    return state;
  }
  return std::nullopt;
}

Outcome OfferToFinish(MergeContext& m, const NameScan& scan, const ExchangeState& state,
                      Direction run, int16_t& reply) {
  const bool merge = state.direction == Direction::Merge;
  const bool back = merge && run == Direction::Undo;
  const HalfDoneWords words = HalfDoneWordsOf(state, back);
  const std::string found =
      std::string(words.stopped) + "|It left " + NameList(scan, NamesAfter(state)) + ".";
  // Going back puts the user's pair in place, where there is one.
  std::string problem;
  const bool whole =
      words.pair == nullptr ||
      (merge && !back ? NewPairIsWhole(m, state.NewTable(), state.NewIndex(), problem)
                      : PreviousPairIsWhole(m, state.UserTable(), state.UserIndex(), problem));
  if (!whole) Refuse(m, HalfDonePairDamaged(state, back, found, problem));
  // A person decides.
  if (m.answer != Answer::Asked) Refuse(m, HalfDoneAnsweredUnasked(state, back, found));
  m.report.summary = HalfDoneSummary(std::string("an earlier run stopped part-way through ") +
                                         words.doing + "; it was left as it was",
                                     state);
  screen::ShowMessage(m.con,
                      found + (words.pair != nullptr ? "|" + InThem(words.pair, "whole.") : "") +
                          "||" + words.question,
                      2, reply);
  if (reply == 1) {
    EndIfHalfDoneFilesChanged(m, scan, state, back);
    // A merge's previous database as the directory names it (a .OLD name that finishing
    // gives is the program's).
    const std::string old_table = scan.OnDisk(kOldTable), old_index = scan.OnDisk(kOldIndex);
    ExchangeState now = state;
    FinishExchange(m, now, back);
    const bool synced =
        SyncNames(m, back ? TakenBackSummary(state) : FinishedSummary(state, old_table, old_index),
                  merge && !back ? Outcome::Merged : Outcome::Undone);
    std::string finished;
    if (back) {
      finished = state.first_installation
                     ? std::string("The exchange is taken back: the new database|is ") + kNewTable +
                           " and " + kNewIndex + " again.||You had no database before it"
                     : std::string("The exchange is taken back: ") + kUserTable + " and " +
                           kUserIndex + "|are your own database again.||The new one is " +
                           kNewTable + " and " + kNewIndex;
    } else if (merge) {
      finished = std::string("The exchange is finished: ") + kUserTable + " and " + kUserIndex +
                 "|are the new database";
      if (!state.first_installation) {
        finished += ".||Your previous database is " + old_table + " and " + old_index +
                    ":|keep them somewhere safe";
      }
    } else {
      finished = std::string("The undo is finished: ") + kUserTable + " and " + kUserIndex +
                 "|are your previous database again.||The merged one is " + kNewTable + " and " +
                 kNewIndex;
    }
    if (!synced) {
      finished +=
          "||But the disk reported an error while saving the new names:|check the disk"
          " before you go on";
    }
    screen::ShowMessage(m.con, finished, 1, reply);
    return merge && !back ? Outcome::Merged : Outcome::Undone;
  }
  // A .OLD file stands, so the run ends as every run then does.
  for (const char* backup : {kOldTable, kOldIndex}) {
    if (NamesAfter(state).count(backup) != 0) {
      ShowRefusal(m, BackupExists(scan.OnDisk(backup)).shown);
    }
  }
  return Outcome::Declined;
}

}  // namespace jb::merge
