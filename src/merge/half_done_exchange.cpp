#include "merge/half_done_exchange.h"

#include <set>

#include "merge/exchange_names.h"
#include "merge/new_pair_check.h"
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
  for (size_t i = 0; i < state.done; ++i) {
    if (names.erase(renames[i].from) != 0) names.insert(renames[i].to);
  }
  return names;
}

std::string NameList(const std::set<std::string>& names) {
  std::string list;
  for (const char* name : kSixNames) {
    if (names.count(name) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

// The words that differ between the two ways of an exchange.
struct Words {
  const char* stopped;   // the box's first line
  const char* doing;     // what the earlier run was doing, for the summary
  const char* pair;      // the pair the exchange puts in place
  const char* question;  // whether to finish
  const char* again;     // the command that finishes it
  const char* go_back;   // how to go back by hand, for the summary
};

const Words kMergeWords = {"An earlier JOINBASE stopped part-way through replacing your database.",
                           "replacing your database",
                           "new database",
                           "Finish replacing your old database with the new one?",
                           "joinbase",
                           "To go back to your own database, give its files their names again"};
const Words kUndoWords = {"An earlier JOINBASE --undo stopped part-way.",
                          "putting your previous database back",
                          "previous database",
                          "Finish putting your previous database back?",
                          "joinbase --undo",
                          "To keep the merged database, give its files the .DAT names again"};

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
    if (NamesAfter(state) == present) return state;
  }
  return std::nullopt;
}

Outcome OfferToFinish(MergeContext& m, const ExchangeState& state, int16_t& reply) {
  const bool merge = state.direction == Direction::Merge;
  Words words = merge ? kMergeWords : kUndoWords;
  // Half-way, the names do not tell which way the earlier run went.
  if (state.done == 2) {
    words.stopped = "An earlier JOINBASE stopped half-way through exchanging the names.";
    words.doing = "exchanging the names";
  }
  const std::string found =
      std::string(words.stopped) + "|It left " + NameList(NamesAfter(state)) + ".";
  std::string problem;
  const bool whole = merge ? NewPairIsWhole(m, state.NewTable(), state.NewIndex(), problem)
                           : PreviousPairIsWhole(m, state.UserTable(), state.UserIndex(), problem);
  if (!whole) {
    Refuse(m, found + "|The " + words.pair + " in them is damaged:|" + BoxLines(problem),
           std::string("an earlier joinbase stopped part-way through ") + words.doing +
               ", and the " + words.pair + " it left is damaged (" + SummaryText(problem) +
               "). Nothing was changed: " + WhereThePairsAre(state) + ". " + words.go_back +
               (merge && !state.first_installation ? " (KVARDB.DAT and KVARNDX.DAT)" : "") +
               " and move the " + (merge ? "new" : "previous") + " ones out of this directory.");
  }
  if (m.answer != Answer::Asked) {
    Refuse(m,
           found + "|The " + words.pair +
               " in them is whole.||--yes and --no do not answer whether to finish:|start "
               "JOINBASE once without them, and answer its question",
           std::string("an earlier joinbase stopped part-way through ") + words.doing +
               ", and --yes and --no do not answer whether to finish that: run " + words.again +
               " once without them and answer its question. Nothing was changed: " +
               WhereThePairsAre(state) + ".");
  }
  m.report.summary = HalfDoneSummary(std::string("an earlier run stopped part-way through ") +
                                         words.doing + "; it was left as it was",
                                     state);
  screen::ShowMessage(m.con, found + "|The " + words.pair + " in them is whole.||" + words.question,
                      2, reply);
  if (reply == 1) {
    ExchangeState now = state;
    FinishExchange(m, now);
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
    if (NamesAfter(state).count(backup) != 0) {
      ShowRefusal(m, std::string("Backup file already exists (") + backup + ")");
    }
  }
  return Outcome::Declined;
}

}  // namespace jb::merge
