// A power failure at every file operation of a merge in turn, and once after it ended:
// whatever the disk kept of what had not been synced, the user's pair survives under its
// own names or the .OLD ones, a table or index under the .DAT names is whole, and a run
// that said the database was replaced is not undone.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "merge_world.h"
#include "support/company_pairs.h"

namespace jb::test {
namespace {

// The companies of a table in record order; nothing when it cannot be read.
std::vector<std::string> CompaniesOf(const std::string& table) {
  std::vector<std::string> names;
  try {
    for (const Company& row : ReadTable(table)) {
      const std::string& company = row.at("COMPANY");
      // Trailing blanks are cut so that a padded field compares equal to a name from FirmName. A
      // field of blanks alone gives npos, and npos + 1 wraps to 0, so the name becomes empty.
      names.push_back(company.substr(0, company.find_last_not_of(' ') + 1));
    }
  } catch (const std::runtime_error&) {
    // Rows read before the fault are dropped too, so a damaged table cannot pass as a shorter
    // whole one.
    names.clear();
  }
  return names;
}

// The record numbers of an index in the order of its keys. An index that cannot be walked gives an
// empty list, which then fails the comparison with the expected entries instead of ending the test
// by an exception.
std::vector<uint32_t> EntriesOf(const std::string& index) {
  try {
    return WalkIndex(index);
  } catch (const std::runtime_error&) {
    return {};
  }
}

// The companies of one starting directory. Both ranges are half-open: 0 to 30 with 20 to 60 means
// firms 0..29 and 20..59, ten of them in both, so 60 after the merge.
struct Scenario {
  const char* what;
  int user_from, user_to;  // the user's companies; none for a first installation
  int supplied_from, supplied_to;
};

// What the modelled disk does at the crash with file contents and with names that were not yet
// synced; the two are varied apart from each other.
struct Loss {
  pc::UnsyncedData data;
  pc::UnsyncedNames names;
  const char* what;
};

// An undisturbed run first counts the file operations. Then, for each way of losing unsynced
// state, the merge is repeated from the same files with the crash one operation later each time,
// and what the disk kept is compared with the original bytes.
TEST(MergeRun, APowerFailureAtEveryFileOperation) {
  const Scenario scenarios[] = {{"with the user's pair", 0, 30, 20, 60},
                                {"first installation", 0, 0, 20, 45}};
  const Loss losses[] = {
      {pc::UnsyncedData::Lost, pc::UnsyncedNames::Lost, "data and names lost"},
      {pc::UnsyncedData::Lost, pc::UnsyncedNames::Kept, "data lost, names kept"},
      {pc::UnsyncedData::Torn, pc::UnsyncedNames::Lost, "data torn, names lost"},
      {pc::UnsyncedData::Torn, pc::UnsyncedNames::Kept, "data torn, names kept"},
  };
  for (const Scenario& s : scenarios) {
    TempDir originals;
    const bool user_pair = s.user_to > s.user_from;
    if (user_pair) {
      WritePair(originals / "KVARDB.DAT", originals / "KVARNDX.DAT", CurrentLayout(),
                Firms(s.user_from, s.user_to));
    }
    WritePair(originals / "KVARDB.DEF", originals / "KVARNDX.DEF", CurrentLayout(),
              Firms(s.supplied_from, s.supplied_to));
    // Kept as bytes, so that a file counts as the user's further down when it is identical and not
    // merely readable. Without a user's pair these two say nothing, which is why each comparison
    // with them is guarded by user_pair.
    const std::string user_table = originals.Read("KVARDB.DAT");
    const std::string user_index = originals.Read("KVARNDX.DAT");
    // Copies to bare names, that is into the current directory, so it has to be called after the
    // MergeWorld whose directory is to be filled. Names that the scenario lacks are skipped.
    auto prepare = [&] {
      for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
        if (std::filesystem::exists(originals / name)) {
          std::filesystem::copy_file(originals / name, name);
        }
      }
    };
    std::vector<std::string> merged;
    // Counting straight through from the first company to supplied_to gives the union because the
    // two ranges overlap and the supplied one ends last. A new scenario with a gap between its
    // ranges would need another way to build this list.
    for (int n = user_pair ? s.user_from : s.supplied_from; n < s.supplied_to; ++n) {
      merged.push_back(FirmName(n));
    }
    // The merged table is expected in key order, so walking its index must give records 1, 2, 3
    // and so on up to the number of companies.
    std::vector<uint32_t> merged_entries;
    for (uint32_t r = 1; r <= merged.size(); ++r) merged_entries.push_back(r);

    uint64_t operations = 0;
    {
      MergeWorld w;
      prepare();
      w.pc.backend.TypeAfter(1000, "y");
      ASSERT_EQ(w.Run(), merge::Outcome::Merged) << s.what;
      // The number of operations bounds the crash loop below, so this run must start from the same
      // files as the runs that crash.
      operations = w.file_system.Operations();
    }
    for (const Loss& loss : losses) {
      int exchanges_begun = 0, new_tables_at_dat = 0;
      // The extra round, n = operations + 1, lies past the last counted operation: the run gets to
      // its end, and the power fails after it.
      for (uint64_t n = 1; n <= operations + 1; ++n) {
        const std::string at = std::string(s.what) + ", " + loss.what + ", crash at operation " +
                               std::to_string(n) + " of " + std::to_string(operations);
        MergeWorld w;
        prepare();
        w.file_system.skip_syncs = true;
        w.file_system.ModelCrashes(loss.data, loss.names);
        w.file_system.CrashAt(n);
        // The blank after the answer is there for a box that waits for a key when the run ends
        // badly.
        w.pc.backend.TypeAfter(1000, "y ");
        const std::optional<merge::Outcome> reason = w.Run();
        // Has to be read before the Crash() below, since afterwards a failure during the run could
        // not be told from the one that follows it.
        const bool crashed_in_run = w.file_system.Crashed();
        w.file_system.Crash();  // a run that ended is followed by the power failure

        const bool table_at_old = user_pair && w.dir.Read("KVARDB.OLD") == user_table;
        const bool index_at_old = user_pair && w.dir.Read("KVARNDX.OLD") == user_index;
        const bool table_at_dat = user_pair && w.dir.Read("KVARDB.DAT") == user_table;
        const bool index_at_dat = user_pair && w.dir.Read("KVARNDX.DAT") == user_index;
        if (user_pair) {
          EXPECT_TRUE(table_at_dat || table_at_old) << at << ": the user's table";
          EXPECT_TRUE(index_at_dat || index_at_old) << at << ": the user's index";
        } else {
          EXPECT_FALSE(w.dir.Exists("KVARDB.OLD") || w.dir.Exists("KVARNDX.OLD")) << at;
        }
        // Whatever stands under the .DAT name and is not the user's own file must be the complete
        // merged one. No file at all is accepted, as the exchange passes through states where the
        // name is free.
        if (w.dir.Exists("KVARDB.DAT") && !table_at_dat) {
          EXPECT_EQ(CompaniesOf("KVARDB.DAT"), merged) << at << ": the new table";
          ++new_tables_at_dat;
        }
        if (w.dir.Exists("KVARNDX.DAT") && !index_at_dat) {
          EXPECT_EQ(EntriesOf("KVARNDX.DAT"), merged_entries) << at << ": the new index";
        }
        // Here the run reported success before the power failed, so even a disk that loses
        // unsynced names must show the exchange complete: no .NEW name left, and the user's pair
        // under .OLD.
        if (reason == merge::Outcome::Merged && !crashed_in_run) {
          EXPECT_FALSE(w.dir.Exists("KVARDB.NEW") || w.dir.Exists("KVARNDX.NEW"))
              << at << ": a replaced database stays replaced";
          EXPECT_EQ(CompaniesOf("KVARDB.DAT"), merged) << at;
          EXPECT_TRUE(!user_pair || (table_at_old && index_at_old)) << at;
        }
        exchanges_begun += table_at_old ? 1 : 0;
      }
      // The crashes reached the exchange, and left new pairs under the user's names.
      EXPECT_GT(new_tables_at_dat, 0) << s.what << ", " << loss.what;
      // The round past the last operation already accounts for one table under .OLD, so more than
      // one shows that a crash inside the run was caught after the first rename as well. This is
      // asked just where unsynced renames survive; where they are lost, a crash may take them
      // back.
      if (user_pair && loss.names == pc::UnsyncedNames::Kept) {
        EXPECT_GT(exchanges_begun, 1) << s.what << ", " << loss.what;
      }
    }
  }
}

// The undo under the same power failures: whatever the disk kept, the previous pair and
// the merged one each survive whole under their names before or after, no table stands
// beside an index of the other pair, an undo that said it was done stays done, and the
// next undo finds what was left and finishes it.
TEST(UndoRun, APowerFailureAtEveryFileOperation) {
  TempDir originals;
  // The previous pair has 30 companies and the merged one 60, so their bytes differ and each file
  // can be recognised under whatever name it is found.
  WritePair(originals / "KVARDB.OLD", originals / "KVARNDX.OLD", CurrentLayout(), Firms(0, 30));
  WritePair(originals / "KVARDB.DAT", originals / "KVARNDX.DAT", CurrentLayout(), Firms(0, 60));
  const char* const kNames[] = {"KVARDB.DAT",  "KVARNDX.DAT", "KVARDB.OLD",
                                "KVARNDX.OLD", "KVARDB.NEW",  "KVARNDX.NEW"};
  // Serves both for the starting files and for handing on what a crash left. Names that are absent
  // are skipped, so the copy shows the same part-way state as its source.
  const auto copy_from = [&](const std::string& directory) {
    for (const char* name : kNames) {
      if (std::filesystem::exists(directory + "/" + name)) {
        std::filesystem::copy_file(directory + "/" + name, name);
      }
    }
  };
  const std::string previous_table = originals.Read("KVARDB.OLD");
  const std::string previous_index = originals.Read("KVARNDX.OLD");
  const std::string merged_table = originals.Read("KVARDB.DAT");
  const std::string merged_index = originals.Read("KVARNDX.DAT");
  uint64_t operations = 0;
  {
    MergeWorld w;
    copy_from(originals.Path());
    w.pc.backend.TypeAfter(1000, "y");
    ASSERT_EQ(w.RunUndo(), merge::Outcome::Undone);
    operations = w.file_system.Operations();
  }
  // The undo is checked with unsynced data lost throughout; what changes between the rounds is
  // whether unsynced renames survive.
  const Loss losses[] = {
      {pc::UnsyncedData::Lost, pc::UnsyncedNames::Lost, "names lost"},
      {pc::UnsyncedData::Lost, pc::UnsyncedNames::Kept, "names kept"},
  };
  for (const Loss& loss : losses) {
    int left_part_way = 0;
    for (uint64_t n = 1; n <= operations + 1; ++n) {
      const std::string at = std::string(loss.what) + ", crash at operation " + std::to_string(n) +
                             " of " + std::to_string(operations);
      MergeWorld w;
      copy_from(originals.Path());
      w.file_system.skip_syncs = true;
      w.file_system.ModelCrashes(loss.data, loss.names);
      w.file_system.CrashAt(n);
      w.pc.backend.TypeAfter(1000, "y ");
      const std::optional<merge::Outcome> outcome = w.RunUndo();
      const bool crashed_in_run = w.file_system.Crashed();
      w.file_system.Crash();

      // The inequality of the two tests is an exclusive or: the bytes must stand under exactly one
      // of the names. A file that is gone (false, false) fails, and so does one present twice
      // (true, true).
      const auto at_one_of = [&](const std::string& bytes, const char* before, const char* after) {
        return (w.dir.Read(before) == bytes) != (w.dir.Read(after) == bytes);
      };
      EXPECT_TRUE(at_one_of(previous_table, "KVARDB.OLD", "KVARDB.DAT")) << at;
      EXPECT_TRUE(at_one_of(previous_index, "KVARNDX.OLD", "KVARNDX.DAT")) << at;
      EXPECT_TRUE(at_one_of(merged_table, "KVARDB.DAT", "KVARDB.NEW")) << at;
      EXPECT_TRUE(at_one_of(merged_index, "KVARNDX.DAT", "KVARNDX.NEW")) << at;
      // Part-way states may lack one of the two names. When both are there, the table is the
      // previous one exactly when the index is.
      if (w.dir.Exists("KVARDB.DAT") && w.dir.Exists("KVARNDX.DAT")) {
        EXPECT_EQ(w.dir.Read("KVARDB.DAT") == previous_table,
                  w.dir.Read("KVARNDX.DAT") == previous_index)
            << at << ": a table beside an index of the other pair";
      }
      const bool undone =
          w.dir.Read("KVARDB.DAT") == previous_table && w.dir.Read("KVARNDX.DAT") == previous_index;
      if (outcome == merge::Outcome::Undone && !crashed_in_run) {
        EXPECT_TRUE(undone) << at << ": an undone database stays undone";
      }
      // Counts the crashes that left no index under KVARNDX.DAT, which is the state after the
      // second and the third of the undo's four renames. After the first, just the table's name is
      // free, and that is not counted.
      left_part_way += !undone && !w.dir.Exists("KVARNDX.DAT") ? 1 : 0;

      // The next undo, on what the disk kept.
      MergeWorld next;
      copy_from(w.dir.Path());
      next.pc.backend.TypeAfter(1000, "y ");
      const std::optional<merge::Outcome> again = next.RunUndo();
      // A refusal is accepted in one case: the stopped undo had already put both files back, so
      // nothing remained to be done. From any other state, including one where no rename was kept,
      // the second undo must complete.
      EXPECT_TRUE(again == merge::Outcome::Undone ||
                  (undone && again == merge::Outcome::Refused && next.Said("nothing to undo")))
          << at << "\n"
          << next.context.report.summary;
      EXPECT_EQ(next.dir.Read("KVARDB.DAT"), previous_table) << at;
      EXPECT_EQ(next.dir.Read("KVARNDX.DAT"), previous_index) << at;
      EXPECT_EQ(next.dir.Read("KVARDB.NEW"), merged_table) << at;
      EXPECT_EQ(next.dir.Read("KVARNDX.NEW"), merged_index) << at;
      EXPECT_FALSE(next.dir.Exists("KVARDB.OLD") || next.dir.Exists("KVARNDX.OLD")) << at;
    }
    // The crashes reached the renames, and some left the undo part-way.
    if (loss.names == pc::UnsyncedNames::Kept) {
      EXPECT_GT(left_part_way, 1) << loss.what;
    }
  }
}

// --undo taking back a merge a power loss left after its third rename, itself stopped by
// a power failure at every file operation in turn: each file stays under a name of its
// own, no table beside the other pair's index, and the next --undo takes it back.
TEST(UndoRun, APowerFailureAtEveryFileOperationWhileTakingAMergeBack) {
  TempDir originals;
  const char* const kNames[] = {"KVARDB.DAT",  "KVARNDX.DAT", "KVARDB.OLD",
                                "KVARNDX.OLD", "KVARDB.NEW",  "KVARNDX.NEW"};
  const auto copy_between = [&](const std::string& from, const std::string& to) {
    for (const char* name : kNames) {
      if (std::filesystem::exists(from + "/" + name)) {
        std::filesystem::copy_file(from + "/" + name, to + "/" + name);
      }
    }
  };
  {
    // A merge answered no builds the .NEW pair and renames nothing, which gives real merged files
    // to set up the part-way state with.
    MergeWorld w;
    WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 30));
    WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(20, 60));
    w.pc.backend.TypeAfter(1000, "n");
    ASSERT_EQ(w.Run(), merge::Outcome::Declined);
    copy_between(w.dir.Path(), originals.Path());
  }
  // Read before the renames below, while each file still has the name it is called by here.
  const std::string user_table = originals.Read("KVARDB.DAT");
  const std::string user_index = originals.Read("KVARNDX.DAT");
  const std::string new_table = originals.Read("KVARDB.NEW");
  const std::string new_index = originals.Read("KVARNDX.NEW");
  // The first three of the exchange's four renames, in its order: KVARDB.DAT must be moved away
  // before KVARDB.NEW takes its name, or the user's table would be overwritten. The new table now
  // stands under KVARDB.DAT, its index is still KVARNDX.NEW, and KVARNDX.DAT is free.
  for (const auto& [from, to] : {std::pair{"KVARDB.DAT", "KVARDB.OLD"},
                                 {"KVARNDX.DAT", "KVARNDX.OLD"},
                                 {"KVARDB.NEW", "KVARDB.DAT"}}) {
    std::filesystem::rename(originals / from, originals / to);
  }
  uint64_t operations = 0;
  {
    MergeWorld w;
    copy_between(originals.Path(), ".");
    w.pc.backend.TypeAfter(1000, "y ");
    ASSERT_EQ(w.RunUndo(), merge::Outcome::Undone);
    operations = w.file_system.Operations();
  }
  for (const pc::UnsyncedNames names : {pc::UnsyncedNames::Lost, pc::UnsyncedNames::Kept}) {
    int left_part_way = 0;
    for (uint64_t n = 1; n <= operations + 1; ++n) {
      const std::string at = std::string(names == pc::UnsyncedNames::Lost ? "names lost" : "kept") +
                             ", crash at operation " + std::to_string(n);
      MergeWorld w;
      copy_between(originals.Path(), ".");
      w.file_system.skip_syncs = true;
      w.file_system.ModelCrashes(pc::UnsyncedData::Lost, names);
      w.file_system.CrashAt(n);
      w.pc.backend.TypeAfter(1000, "y ");
      // The outcome is not looked at: the checks below must hold whether the undo was cut off or
      // got to its end.
      w.RunUndo();
      w.file_system.Crash();
      const auto at_one_of = [&](const std::string& bytes, const char* one, const char* other) {
        return (w.dir.Read(one) == bytes) != (w.dir.Read(other) == bytes);
      };
      EXPECT_TRUE(at_one_of(user_table, "KVARDB.OLD", "KVARDB.DAT")) << at;
      EXPECT_TRUE(at_one_of(user_index, "KVARNDX.OLD", "KVARNDX.DAT")) << at;
      EXPECT_TRUE(at_one_of(new_table, "KVARDB.DAT", "KVARDB.NEW")) << at;
      // The fourth rename of the exchange was not made, so the new index already has the name it
      // should end with, and taking the merge back must leave it alone.
      EXPECT_EQ(w.dir.Read("KVARNDX.NEW"), new_index) << at;
      // The new index stays under .NEW, so an index under KVARNDX.DAT is the user's, and the table
      // beside it has to be the user's too.
      if (w.dir.Exists("KVARDB.DAT") && w.dir.Exists("KVARNDX.DAT")) {
        EXPECT_EQ(w.dir.Read("KVARDB.DAT"), user_table) << at << ": a table beside another index";
      }
      // Going back, KVARDB.DAT becomes .NEW, then KVARNDX.OLD and last KVARDB.OLD become .DAT. The
      // user's table is thus the last to regain its name, and finding it there tells that the way
      // back was complete.
      const bool back = w.dir.Read("KVARDB.DAT") == user_table && !w.dir.Exists("KVARDB.OLD");
      // KVARDB.NEW together with KVARDB.OLD means that the new table was already put aside and the
      // user's not yet put back.
      left_part_way += w.dir.Exists("KVARDB.NEW") && w.dir.Exists("KVARDB.OLD") ? 1 : 0;

      MergeWorld next;
      copy_between(w.dir.Path(), ".");
      next.pc.backend.TypeAfter(1000, "y ");
      const std::optional<merge::Outcome> again = next.RunUndo();
      EXPECT_TRUE(again == merge::Outcome::Undone ||
                  (back && again == merge::Outcome::Refused && next.Said("nothing to undo")))
          << at << "\n"
          << next.context.report.summary;
      EXPECT_EQ(next.dir.Read("KVARDB.DAT"), user_table) << at;
      EXPECT_EQ(next.dir.Read("KVARNDX.DAT"), user_index) << at;
      EXPECT_EQ(next.dir.Read("KVARDB.NEW"), new_table) << at;
      EXPECT_EQ(next.dir.Read("KVARNDX.NEW"), new_index) << at;
    }
    // The crashes reached the renames, and some left the exchange on its way back.
    if (names == pc::UnsyncedNames::Kept) {
      EXPECT_GT(left_part_way, 0);
    }
  }
}

// A directory sync that fails leaves the exchange done, and the run says so: on the
// screen, and in the summary however the program ends at that box (its key, input that
// ends, a signal). The same when a half-done exchange is finished.
TEST(MergeRun, ADirectorySyncThatFailsIsReported) {
  // Everything but the directory sync works as on a real disk. The renames go through the world's
  // own file_routines, so the exchange itself succeeds and just the saving of its names fails.
  struct FailingDirectorySync : pc::PosixFileSystem {
    int SyncDirectory(const std::string&) override { return EIO; }
  } file_system;
  for (const bool half_done : {false, true}) {
    // With the blank, the closing box gets its key; without it, input ends while the box waits,
    // and the run is left by an exception.
    for (const char* keys : {"y ", "y"}) {
      const std::string what =
          std::string(half_done ? "finishing" : "merging") + ", keys '" + keys + "'";
      MergeWorld w;
      w.file_system.skip_syncs = true;
      WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
      WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
      // Read before the table can be renamed, to be compared with KVARDB.OLD at the end.
      const std::string table = w.dir.Read("KVARDB.DAT");
      if (half_done) {
        // The declined run leaves a built .NEW pair, and the rename made by hand is the first of
        // the exchange, so the next run finds an exchange to finish.
        w.pc.backend.TypeAfter(1000, "n");
        ASSERT_EQ(w.Run(), merge::Outcome::Declined);
        std::filesystem::rename("KVARDB.DAT", "KVARDB.OLD");
      }
      merge::MergeContext context{w.pc.con, w.display,   w.progress, w.file_routines,
                                  w.db,     file_system, ""};
      w.pc.backend.TypeAfter(1000, keys);
      std::optional<merge::Outcome> outcome;
      try {
        outcome = merge::MergeRun(context).Run();
      } catch (const pc::ProgramEnd&) {
        // The report must already hold the outcome when the box starts to wait, because Run()
        // returns nothing once the exception has left it.
        outcome = context.report.outcome;  // as main takes it
      }
      // A failed sync does not turn the outcome into a failure: the names have changed, and
      // calling the database not replaced would be false.
      EXPECT_EQ(outcome, merge::Outcome::Merged) << what;
      const std::string said =
          half_done ? "the exchange that stopped part-way is finished" : "joinbase: merged.";
      EXPECT_NE(context.report.summary.find(said), std::string::npos) << what << "\n"
                                                                      << context.report.summary;
      EXPECT_NE(context.report.warnings.find("the disk reported an error while saving the new"),
                std::string::npos)
          << what << "\n"
          << context.report.warnings;
      EXPECT_EQ(context.report.summary.find("nothing was renamed"), std::string::npos) << what;
      bool shown = false;
      for (int row = 2; row <= 23; ++row) {
        shown = shown || w.pc.Row(row).find("the disk reported an error") != std::string::npos;
      }
      EXPECT_TRUE(shown) << what;
      EXPECT_EQ(w.dir.Read("KVARDB.OLD"), table) << what;
      // Firms 0 to 2 and 2 to 5 share one company, so 3 + 4 - 1 = 6 remain.
      EXPECT_EQ(CompaniesOf("KVARDB.DAT").size(), 6u) << what;
    }
  }
}

}  // namespace
}  // namespace jb::test
