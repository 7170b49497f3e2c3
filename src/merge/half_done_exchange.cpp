#include "merge/half_done_exchange.h"

#include <set>

#include "merge/new_pair_check.h"
#include "merge/run_summary.h"
#include "screen/message_box.h"

namespace jb::merge {
namespace {

const char* const kSixNames[] = {kUserTable, kUserIndex, kNewTable,
                                 kNewIndex,  kOldTable,  kOldIndex};

// The names that hold a file after the first `done` renames.
std::set<std::string> NamesAfter(size_t done, bool first_installation) {
  std::set<std::string> names = {kNewTable, kNewIndex};
  if (!first_installation) names.insert({kUserTable, kUserIndex});
  for (size_t i = 0; i < done; ++i) {
    if (names.erase(kRenames[i].from) != 0) names.insert(kRenames[i].to);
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

}  // namespace

std::optional<ExchangeState> FindHalfDoneExchange(const NameScan& scan) {
  std::set<std::string> present;
  for (const char* name : kSixNames) {
    if (scan.Present(name)) present.insert(name);
  }
  // A first installation renames nothing before the third.
  const ExchangeState states[] = {{1, false}, {2, false}, {3, false}, {3, true}};
  for (const ExchangeState& state : states) {
    if (NamesAfter(state.done, state.first_installation) == present) return state;
  }
  return std::nullopt;
}

Outcome OfferToFinish(MergeContext& m, const ExchangeState& state, int16_t& reply) {
  const std::string found =
      "An earlier JOINBASE stopped part-way through replacing your database.|It left " +
      NameList(NamesAfter(state.done, state.first_installation)) + ".";
  std::string problem;
  if (!NewPairIsWhole(m, state.NewTable(), state.NewIndex(), problem)) {
    Refuse(m, found + "|The new database in them is damaged:|" + problem,
           "an earlier joinbase stopped part-way through replacing your database, and the new"
           " database it left is damaged (" +
               SummaryText(problem) + "). Nothing was changed: " + WhereThePairsAre(state) +
               ". To go back to your own database, give its files their names again" +
               (state.first_installation ? "" : " (KVARDB.DAT and KVARNDX.DAT)") +
               " and move the new ones out of this directory.");
  }
  if (m.answer != Answer::Asked) {
    Refuse(m,
           found +
               "|The new database in them is whole.||--yes and --no do not answer whether to"
               " finish:|start JOINBASE once without them, and answer its question",
           "an earlier joinbase stopped part-way through replacing your database, and --yes"
           " and --no do not answer whether to finish that: run joinbase once without them"
           " and answer its question. Nothing was changed: " +
               WhereThePairsAre(state) + ".");
  }
  m.report.summary = HalfDoneSummary(
      "an earlier run stopped part-way through replacing your"
      " database; it was left as it was",
      state);
  screen::ShowMessage(m.con,
                      found +
                          "|The new database in them is whole.||Finish replacing your"
                          " old database with the new one?",
                      2, reply);
  const bool finish = reply == 1;
  if (finish) {
    ExchangeState now = state;
    for (; now.done < kRenames.size(); ++now.done) {
      const Rename& r = kRenames[now.done];
      m.file_routines.RenameFile(r.from, r.to);
      if (const int16_t error = m.file_routines.FileError; error != 0) {
        m.report.summary =
            HalfDoneSummary("finishing the exchange stopped: " + RenameFailed(r, error, true), now);
        EndRun(m, Outcome::NotRestored,
               RenameFailed(r, error) +
                   "||The exchange is still part-way; nothing is lost.|Start JOINBASE again to "
                   "finish it");
      }
    }
    const bool synced = SyncNames(m, FinishedSummary(state.first_installation));
    std::string finished = std::string("The exchange is finished: ") + kUserTable + " and " +
                           kUserIndex + "|are the new database";
    if (!state.first_installation) {
      finished += std::string(".||Your previous database is ") + kOldTable + " and " + kOldIndex +
                  ":|keep them somewhere safe";
    }
    if (!synced) {
      finished +=
          "||But the disk reported an error while saving the new names:|check the disk"
          " before you go on";
    }
    screen::ShowMessage(m.con, finished, 1, reply);
    return Outcome::Merged;
  }
  // The .OLD files exist, so the run ends as every run then does.
  if (!state.first_installation) ShowRefusal(m, "Backup file already exists (KVARDB.OLD)");
  return Outcome::Declined;
}

}  // namespace jb::merge
