// The exchange of names: undone when it fails, kept recoverable when undoing fails too,
// and an exchange left part-way offered to be finished by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "merge/check_run.h"
#include "merge_world.h"
#include "support/company_pairs.h"

namespace jb::test {
namespace {

// Rows are searched one at a time, so a phrase that wraps onto the next row is not found. Expected
// texts must therefore be fragments that fit on one row, which is why the tests look for a long
// message in pieces.
bool OnScreen(const MergeWorld& w, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (w.pc.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Every file of the current directory with its bytes.
std::map<std::string, std::string> DirectoryContents() {
  // Keyed by bare file name, so comparing two of these maps checks names and bytes together: a
  // file renamed, added, removed or rewritten makes them unequal. It reads the current directory,
  // the same place the relative names in these tests refer to.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    contents[entry.path().filename().string()] = TempDir::ReadFile(entry.path().string());
  }
  return contents;
}

// A built new pair beside the user's one (none in a first installation), as a run that
// was answered no leaves them.
void BuildNewPair(MergeWorld& w, bool first_installation) {
  // Firms(0, 3) gives the user three companies and Firms(2, 6) supplies four, one of them shared,
  // so the new pair holds 3 + 4 - 1 = 6. Without a user's pair it holds just the four supplied
  // ones.
  if (!first_installation) {
    WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  }
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
  w.pc.backend.TypeAfter(1000, "n");
  // ASSERT_EQ can be used only in a function that returns void, so the helper hands nothing back.
  ASSERT_EQ(w.Run(), merge::Outcome::Declined);
}

struct HalfDone {
  const char* what;
  // This is a position in the list of four, not a count of renames carried out: a first
  // installation with 3 here has had just one rename, the third.
  size_t renames;  // of the four, in their order; a first installation starts at the third
  bool first_installation;
};

// These are the states strictly between start and end: 0 would be an exchange not begun and 4 a
// finished one. A first installation has only two renames, the third and fourth, and so a single
// state between them.
const HalfDone kHalfDone[] = {
    {"after KVARDB.DAT became KVARDB.OLD", 1, false},
    {"after KVARNDX.DAT became KVARNDX.OLD", 2, false},
    {"after KVARDB.NEW became KVARDB.DAT", 3, false},
    {"a first installation after KVARDB.NEW became KVARDB.DAT", 3, true},
};

// The order matters, because std::filesystem::rename replaces an existing target on POSIX: the
// user's files must have left the .DAT names before the .NEW files take them.
void LeaveHalfDone(const HalfDone& state) {
  const std::pair<const char*, const char*> renames[] = {{"KVARDB.DAT", "KVARDB.OLD"},
                                                         {"KVARNDX.DAT", "KVARNDX.OLD"},
                                                         {"KVARDB.NEW", "KVARDB.DAT"},
                                                         {"KVARNDX.NEW", "KVARNDX.DAT"}};
  // With renames 3, an ordinary state runs i = 0, 1, 2 and moves three files; a first installation
  // runs i = 2 alone, since it has no .DAT files to move aside.
  for (size_t i = state.first_installation ? 2 : 0; i < state.renames; ++i) {
    std::filesystem::rename(renames[i].first, renames[i].second);
  }
}

// A finished exchange ends as a merge does: a box says so, and where the previous
// database is.
TEST(HalfDoneExchange, YesFinishesItAndTheRunEndsAsAMerge) {
  for (const HalfDone& state : kHalfDone) {
    MergeWorld w;
    BuildNewPair(w, state.first_installation);
    // Taken before the names are disturbed, so it still has the user's pair under .DAT and the new
    // one under .NEW. The checks below compare each file with the name it started from.
    const std::map<std::string, std::string> before = DirectoryContents();
    LeaveHalfDone(state);
    // The y answers the question; the space is for the key that the closing box waits for.
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.Run(), merge::Outcome::Merged) << state.what;
    const std::map<std::string, std::string> after = DirectoryContents();
    EXPECT_EQ(after.at("KVARDB.DAT"), before.at("KVARDB.NEW")) << state.what;
    EXPECT_EQ(after.at("KVARNDX.DAT"), before.at("KVARNDX.NEW")) << state.what;
    // Each count is 0 or 1 in a map, so the sum is 0 only when both names are gone.
    EXPECT_EQ(after.count("KVARDB.NEW") + after.count("KVARNDX.NEW"), 0u) << state.what;
    EXPECT_TRUE(OnScreen(w, "The exchange is finished: KVARDB.DAT and KVARNDX.DAT")) << state.what;
    // KVARDB.OLD does exist in the states that are not first installations. The part-way exchange
    // has to be recognised before the ordinary refusal over an existing backup, or it could never
    // be finished.
    EXPECT_FALSE(OnScreen(w, "Backup file already exists")) << state.what;
    if (state.first_installation) {
      EXPECT_EQ(after.count("KVARDB.OLD") + after.count("KVARNDX.OLD"), 0u);
      EXPECT_FALSE(OnScreen(w, "Your previous database"));
    } else {
      EXPECT_EQ(after.at("KVARDB.OLD"), before.at("KVARDB.DAT")) << state.what;
      EXPECT_EQ(after.at("KVARNDX.OLD"), before.at("KVARNDX.DAT")) << state.what;
      EXPECT_TRUE(OnScreen(w, "Your previous database is KVARDB.OLD and KVARNDX.OLD:"))
          << state.what;
    }
    // Four are the supplied companies alone; six are the user's three and the supplied four with
    // the shared one counted once. Table and index are counted separately, so an index paired with
    // the wrong table would show.
    const size_t companies = state.first_installation ? 4 : 6;
    EXPECT_EQ(ReadTable("KVARDB.DAT").size(), companies) << state.what;
    EXPECT_EQ(WalkIndex("KVARNDX.DAT").size(), companies) << state.what;
    EXPECT_TRUE(w.Said("the exchange that stopped part-way is finished"))
        << w.context.report.summary;
  }
}

TEST(HalfDoneExchange, NoTouchesNothing) {
  for (const HalfDone& state : kHalfDone) {
    MergeWorld w;
    BuildNewPair(w, state.first_installation);
    LeaveHalfDone(state);
    // Taken after the renames here, unlike in the test above: answering no must keep the part-way
    // state itself, not bring back the one before it.
    const std::map<std::string, std::string> before = DirectoryContents();
    w.pc.backend.TypeAfter(1000, "n ");
    const std::optional<merge::Outcome> outcome = w.Run();
    EXPECT_EQ(DirectoryContents(), before) << state.what;
    // After a no, the outcome depends on whether a backup is there. A first installation has no
    // KVARDB.OLD and ends as Declined; the other states all have one, so the run goes on to the
    // usual refusal over it, and the space typed after the n serves that box.
    if (state.first_installation) {
      EXPECT_EQ(outcome, merge::Outcome::Declined);
      EXPECT_TRUE(OnScreen(w, "An earlier JOINBASE stopped part-way through replacing your"));
      EXPECT_TRUE(OnScreen(w, "It left KVARDB.DAT, KVARNDX.NEW."));
      EXPECT_TRUE(OnScreen(w, "The new database in them is whole."));
      EXPECT_TRUE(OnScreen(w, "(Y=Yes or N=No)? N"));
    } else {
      EXPECT_EQ(outcome, merge::Outcome::Refused) << state.what;
      EXPECT_TRUE(OnScreen(w, "Backup file already exists (KVARDB.OLD)")) << state.what;
    }
    EXPECT_TRUE(w.Said("Run joinbase again to finish the exchange")) << w.context.report.summary;
  }
}

// A damaged new pair is reported, and nothing is touched. Where the new table stands
// under KVARDB.DAT beside KVARNDX.NEW, damage that makes them disagree leaves no exchange
// to find: those are a table without its index, and the usual refusals hold.
TEST(HalfDoneExchange, ADamagedNewPairIsReportedAndNothingTouched) {
  const struct {
    const char* what;
    std::function<void(const std::string& table, const std::string& index)> damage;
    const char* found;
    bool agree;  // whether the table and the index still agree as --check finds
  } damages[] = {
      {"table cut short",
       [](const std::string& table, const std::string&) {
         std::filesystem::resize_file(table, 545 + 2 * 330);
       },
       "An entry names record 3; the table holds 2", false},
      {"a byte of a company changed",
       [](const std::string& table, const std::string&) {
         std::string bytes = TempDir::ReadFile(table);
         bytes[545 + 330 + 1 + 7] = 'X';  // record 2's COMPANY
         std::ofstream(table, std::ios::binary) << bytes;
       },
       "The entry for record 2 has the key FIRM 00", true},
      // A COMPANY filled with NULs looks like its key unless they are shown.
      {"the blanks of a company made NUL",
       [](const std::string& table, const std::string&) {
         std::string bytes = TempDir::ReadFile(table);
         std::fill_n(bytes.begin() + 545 + 330 + 1 + 8, 31 - 8, '\0');  // record 2's COMPANY
         std::ofstream(table, std::ios::binary) << bytes;
       },
       "\\0{23}", true},
      {"index page damaged",
       [](const std::string&, const std::string& index) {
         std::string bytes = TempDir::ReadFile(index);
         bytes[512] = '\x7F';
         std::ofstream(index, std::ios::binary) << bytes;
       },
       "cannot be read as an index", false},
      {"another table's index in its place, as many records",
       [](const std::string& table, const std::string& index) {
         const int records = static_cast<int>(ReadTable(table).size());
         WritePair("OTHER.DBF", index + ".tmp", CurrentLayout(), Firms(10, 10 + records));
         std::filesystem::rename(index + ".tmp", index);
       },
       "The entry for record 1 has the key FIRM 010", true},
  };
  for (const HalfDone& state : kHalfDone) {
    for (const auto& damage : damages) {
      const std::string what = std::string(state.what) + ", " + damage.what;
      MergeWorld w;
      BuildNewPair(w, state.first_installation);
      LeaveHalfDone(state);
      damage.damage(state.renames >= 3 ? "KVARDB.DAT" : "KVARDB.NEW", "KVARNDX.NEW");
      const std::map<std::string, std::string> before = DirectoryContents();
      w.pc.backend.TypeAfter(1000, "y ");
      EXPECT_EQ(w.Run(), merge::Outcome::Refused) << what;
      EXPECT_EQ(DirectoryContents(), before) << what;
      EXPECT_FALSE(OnScreen(w, "Finish replacing")) << what;
      if (state.renames >= 3 && !damage.agree) {
        EXPECT_FALSE(OnScreen(w, "part-way")) << what;
        EXPECT_TRUE(OnScreen(w, state.first_installation
                                    ? "KVARDB.DAT is here, but not its index KVARNDX.DAT:"
                                    : "Backup file already exists (KVARDB.OLD)"))
            << what;
        continue;
      }
      EXPECT_TRUE(OnScreen(w, "The new database in them is damaged:")) << what;
      EXPECT_TRUE(OnScreen(w, damage.found)) << what;
      EXPECT_TRUE(w.Said("the new database in the files it left is damaged ("))
          << w.context.report.summary;
      EXPECT_TRUE(w.Said(damage.found)) << w.context.report.summary;
      // What else to do needs no rename by hand: --undo takes the exchange back.
      EXPECT_TRUE(w.Said(state.first_installation
                             ? "Run joinbase --undo to put the new database aside as KVARDB.NEW"
                               " and KVARNDX.NEW (you had no database before it)."
                             : "Run joinbase --undo to go back to your own database: it gives your"
                               " table and index their names again, and puts the new database"
                               " aside as KVARDB.NEW and KVARNDX.NEW."))
          << w.context.report.summary;
    }
  }
}

// What an earlier run left beside a table is no exchange left part-way when the table and
// the index the exchange would have left together do not agree: a user who removed the
// files of a declined merge and their own index has a table without its index, and a
// merge refuses as it always does, with no word of moving the table. Nor does --check or
// --undo take it for an exchange.
TEST(HalfDoneExchange, AStrangersFilesAreNoExchange) {
  const struct {
    const char* what;
    std::function<void()> leave;
    const char* shown;
  } cases[] = {
      {"a table beside the index of a declined merge",
       [] {
         std::filesystem::remove("KVARDB.NEW");
         std::filesystem::remove("KVARNDX.DAT");
       },
       "KVARDB.DAT is here, but not its index KVARNDX.DAT:"},
      {"another table under KVARDB.OLD beside the user's index and a declined merge",
       [] {
         std::filesystem::rename("KVARDB.DAT", "KVARDB.OLD");
         WritePair("KVARDB.OLD.tmp", "OTHER.NDX", CurrentLayout(), Firms(20, 30));
         std::filesystem::rename("KVARDB.OLD.tmp", "KVARDB.OLD");
       },
       "Backup file already exists (KVARDB.OLD)"},
  };
  for (const auto& c : cases) {
    MergeWorld w;
    BuildNewPair(w, false);
    c.leave();
    const std::map<std::string, std::string> before = DirectoryContents();
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.Run(), merge::Outcome::Refused) << c.what;
    EXPECT_TRUE(OnScreen(w, c.shown)) << c.what;
    EXPECT_FALSE(OnScreen(w, "part-way")) << c.what;
    EXPECT_EQ(w.context.report.summary.find("part-way"), std::string::npos)
        << w.context.report.summary;
    EXPECT_EQ(DirectoryContents(), before) << c.what;
    const merge::CheckReport check = merge::CheckPairs(w.file_system, w.db, ".");
    EXPECT_TRUE(!check.refusal || check.refusal->said.find("part-way") == std::string::npos)
        << c.what << ": " << check.refusal->said;
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.RunUndo(), merge::Outcome::Refused) << c.what;
    EXPECT_FALSE(OnScreen(w, "part-way")) << c.what;
    EXPECT_EQ(DirectoryContents(), before) << c.what;
  }
}

TEST(HalfDoneExchange, AnyOtherCombinationIsRefusedAsBefore) {
  MergeWorld w;
  BuildNewPair(w, false);
  // A copy, not a rename: KVARDB.DAT stays beside KVARDB.OLD while both .NEW files are there too.
  // No step of the exchange leaves that, since the rename that makes KVARDB.OLD takes KVARDB.DAT
  // away.
  std::filesystem::copy_file("KVARDB.DAT", "KVARDB.OLD");  // a backup beside the user's pair
  const std::map<std::string, std::string> before = DirectoryContents();
  w.pc.backend.TypeAfter(1000, " ");
  EXPECT_EQ(w.Run(), merge::Outcome::Refused);
  EXPECT_TRUE(OnScreen(w, "Backup file already exists (KVARDB.OLD)"));
  EXPECT_FALSE(OnScreen(w, "part-way"));
  EXPECT_EQ(DirectoryContents(), before);
}

// A file system whose renames to chosen names fail once each, as a full or faulty disk
// may make them.
struct RenameRefusingFiles : pc::PosixFileSystem {
  // Holds target names. A name listed twice fails twice, and a name is used up by the first rename
  // to it, whether that rename goes forward or puts a file back.
  std::multiset<std::string> refused;
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (auto it = refused.find(to); it != refused.end()) {
      // Erasing by iterator removes one entry; erasing by value would drop all equal ones.
      refused.erase(it);
      // The failure is returned as an error number, which the runs below report as error 75,
      // Path/File access error.
      return EACCES;
    }
    return PosixFileSystem::RenameNoReplace(from, to);
  }
};

// The merge of a world, with its renames going through such a file system.
struct RenameRefusingMerge {
  // The world must exist first: the pairs are written under relative names and the keys are queued
  // in its backend. The caller then passes file_routines to its own MergeContext in place of the
  // world's.
  RenameRefusingMerge(MergeWorld& w, std::multiset<std::string> refused_names,
                      const std::string& keys = "y ") {
    file_system.refused = std::move(refused_names);
    WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
    WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
    w.pc.backend.TypeAfter(1000, keys);
  }
  // Each of these three members is built from the one above it, and members are constructed in the
  // order of declaration, so that order must be kept.
  RenameRefusingFiles file_system;
  pc::Dos dos{file_system};
  dosfile::FileRoutines file_routines{dos};
};

TEST(ExchangeNames, AFailedRenameIsUndoneInReverse) {
  // These are the targets of the second, third and fourth renames, leaving one, two and three
  // renames to undo. The refusal of a .DAT name is used up by the forward rename, so putting the
  // user's file back under that name succeeds.
  for (const char* refused : {"KVARNDX.OLD", "KVARDB.DAT", "KVARNDX.DAT"}) {
    MergeWorld w;
    RenameRefusingMerge refusing(w, {refused});
    merge::MergeContext context{w.pc.con, w.display,     w.progress, refusing.file_routines,
                                w.db,     w.file_system, ""};
    const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
    EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::NotReplaced) << refused;
    EXPECT_EQ(w.dir.Read("KVARDB.DAT"), table) << refused;
    EXPECT_EQ(w.dir.Read("KVARNDX.DAT"), index) << refused;
    EXPECT_FALSE(w.dir.Exists("KVARDB.OLD")) << refused;
    EXPECT_FALSE(w.dir.Exists("KVARNDX.OLD")) << refused;
    EXPECT_TRUE(w.dir.Exists("KVARDB.NEW")) << refused;
    EXPECT_TRUE(w.dir.Exists("KVARNDX.NEW")) << refused;
    EXPECT_NE(w.pc.ColumnOf(13, "Your database was not replaced; it is as it was"), 0) << refused;
    EXPECT_EQ(w.pc.Row(25), "Press any key to continue...");
  }
}

// The rename of KVARDB.NEW fails, and so does putting KVARNDX.DAT back: the names stay as
// the exchange left them on its way, the run says so in words of its own, and the next
// run finishes the exchange.
TEST(ExchangeNames, AnUndoThatFailsStopsWhereTheNextRunCanFinish) {
  MergeWorld w;
  // The third rename uses up the refusal of KVARDB.DAT. The undo then begins with the latest
  // rename done, KVARNDX.OLD back to KVARNDX.DAT, and uses up the other.
  RenameRefusingMerge refusing(w, {"KVARDB.DAT", "KVARNDX.DAT"});
  merge::MergeContext context{w.pc.con, w.display,     w.progress, refusing.file_routines,
                              w.db,     w.file_system, ""};
  const std::string table = w.dir.Read("KVARDB.DAT"), index = w.dir.Read("KVARNDX.DAT");
  EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::NotRestored);
  EXPECT_TRUE(OnScreen(w, "Renaming KVARDB.NEW to KVARDB.DAT failed (error 75)"));
  EXPECT_TRUE(OnScreen(w, "and putting KVARNDX.DAT back failed (error 75)"));
  EXPECT_TRUE(OnScreen(w, "Your database could not be put back as it was."));
  EXPECT_TRUE(OnScreen(w, "Nothing is lost: start JOINBASE again to finish the exchange"));
  // The undo must stop at its first failure. Had it gone on to put the table back, KVARDB.DAT
  // would stand beside KVARNDX.OLD and both .NEW files, which is what an --undo leaves after three
  // renames, and the next run would finish it in that direction instead.
  EXPECT_EQ(w.dir.Read("KVARDB.OLD"), table);
  EXPECT_EQ(w.dir.Read("KVARNDX.OLD"), index);
  const std::string& summary = context.report.summary;
  EXPECT_NE(summary.find("Renaming KVARDB.NEW to KVARDB.DAT failed (error 75: Path/File access"
                         " error), and putting KVARNDX.DAT back failed (error 75: Path/File"
                         " access error)."),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("your table is KVARDB.OLD and your index KVARNDX.OLD; the new table is "
                         "KVARDB.NEW and its index KVARNDX.NEW. Run joinbase again"),
            std::string::npos)
      << summary;

  // The second run goes through the world's own file system, which refuses nothing.
  w.pc.backend.TypeAfter(1000, "y ");
  EXPECT_EQ(w.Run(), merge::Outcome::Merged) << "finished";
  EXPECT_EQ(ReadTable("KVARDB.DAT").size(), 6u);
  EXPECT_EQ(w.dir.Read("KVARDB.OLD"), table);
  EXPECT_FALSE(w.dir.Exists("KVARNDX.NEW"));
}

// Input that ends at the failure's last key (`printf y | joinbase`) leaves the run's end
// as it was decided: main gives its status, not that of input that ended.
TEST(ExchangeNames, HowTheRunEndsIsDecidedBeforeTheLastKey) {
  // The only key typed is the y, so the wait for a key at the failure box finds the input at its
  // end and throws ProgramEnd. The outcome must already be in the report by then, because Run
  // returns none.
  const struct {
    std::multiset<std::string> refused;
    merge::Outcome outcome;
  } cases[] = {{{"KVARNDX.OLD"}, merge::Outcome::NotReplaced},
               {{"KVARDB.DAT", "KVARNDX.DAT"}, merge::Outcome::NotRestored}};
  for (const auto& c : cases) {
    MergeWorld w;
    RenameRefusingMerge refusing(w, c.refused, "y");
    merge::MergeContext context{w.pc.con, w.display,     w.progress, refusing.file_routines,
                                w.db,     w.file_system, ""};
    EXPECT_THROW(merge::MergeRun(context).Run(), pc::ProgramEnd);
    // The context outlives the temporary MergeRun, so its report can still be read after the
    // exception.
    EXPECT_EQ(context.report.outcome, c.outcome);
  }
}

// Permissions that cannot be given stop the exchange before any name changes.
TEST(ExchangeNames, PermissionsThatCannotBeGivenReplaceNothing) {
  struct PermissionsFailing : pc::PosixFileSystem {
    int CopyPermissions(const std::string&, const std::string&, int&) override { return EIO; }
  } failing;
  MergeWorld w;
  merge::MergeContext context{w.pc.con, w.display, w.progress, w.file_routines, w.db, failing, ""};
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
  const std::string table = w.dir.Read("KVARDB.DAT");
  w.pc.backend.TypeAfter(1000, "y ");
  EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::NotReplaced);
  EXPECT_TRUE(
      OnScreen(w, "Giving KVARDB.NEW the permissions of KVARDB.DAT failed (Input/output error)"));
  EXPECT_TRUE(OnScreen(w, "Your database was not replaced; it is as it was"));
  EXPECT_EQ(w.dir.Read("KVARDB.DAT"), table);
  EXPECT_FALSE(w.dir.Exists("KVARDB.OLD"));
}

// An access list that cannot be copied does not stop the exchange (the new pair is then its
// owner's alone), but the summary says why and how to give it by hand.
TEST(ExchangeNames, AnAccessListThatCannotBeCopiedIsSaid) {
  struct AccessListsRefused : pc::PosixFileSystem {
    int CopyPermissions(const std::string& from, const std::string& to,
                        int& access_list_error) override {
      const int err = pc::PosixFileSystem::CopyPermissions(from, to, access_list_error);
      access_list_error = ENOTSUP;
      return err;
    }
  } refusing;
  MergeWorld w;
  merge::MergeContext context{w.pc.con, w.display, w.progress, w.file_routines, w.db, refusing, ""};
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
  w.pc.backend.TypeAfter(1000, "y");
  EXPECT_EQ(merge::MergeRun(context).Run(), merge::Outcome::Merged);
  EXPECT_NE(context.report.summary.find(
                "joinbase: the access list (ACL) of your KVARDB.DAT could not be given to the new"
                " database (Operation not supported): only its owner may read it. To give it the"
                " list yourself: getfacl KVARDB.OLD | setfacl --set-file=- KVARDB.DAT"),
            std::string::npos)
      << context.report.summary;
}

// A merged directory: the merged pair under the .DAT names, the user's as .OLD.
void MergePairs(MergeWorld& w) {
  // The pairs come from a real merge, so .OLD holds the user's three companies and .DAT the merged
  // six.
  WritePair("KVARDB.DAT", "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  WritePair("KVARDB.DEF", "KVARNDX.DEF", CurrentLayout(), Firms(2, 6));
  w.pc.backend.TypeAfter(1000, "y");
  ASSERT_EQ(w.Run(), merge::Outcome::Merged);
}

// The undo's renames up to a point, as a power loss may leave them.
void LeaveUndoHalfDone(size_t renames) {
  const std::pair<const char*, const char*> undo[] = {{"KVARDB.DAT", "KVARDB.NEW"},
                                                      {"KVARNDX.DAT", "KVARNDX.NEW"},
                                                      {"KVARDB.OLD", "KVARDB.DAT"},
                                                      {"KVARNDX.OLD", "KVARNDX.DAT"}};
  for (size_t i = 0; i < renames; ++i) std::filesystem::rename(undo[i].first, undo[i].second);
}

TEST(Undo, PutsThePreviousDatabaseBackAndTheMergedOneAside) {
  for (const char* keys : {"y", "n"}) {
    MergeWorld w;
    MergePairs(w);
    const std::map<std::string, std::string> merged = DirectoryContents();
    w.pc.backend.TypeAfter(1000, keys);
    const bool yes = keys[0] == 'y';
    EXPECT_EQ(w.RunUndo(), yes ? merge::Outcome::Undone : merge::Outcome::Declined);
    EXPECT_TRUE(OnScreen(w, "About to put your previous database back in place of the merged"));
    const std::map<std::string, std::string> after = DirectoryContents();
    if (!yes) {
      EXPECT_EQ(after, merged);
      EXPECT_TRUE(w.Said("you answered no, so nothing was renamed")) << w.context.report.summary;
      continue;
    }
    EXPECT_EQ(after.at("KVARDB.DAT"), merged.at("KVARDB.OLD"));
    EXPECT_EQ(after.at("KVARNDX.DAT"), merged.at("KVARNDX.OLD"));
    EXPECT_EQ(after.at("KVARDB.NEW"), merged.at("KVARDB.DAT"));
    EXPECT_EQ(after.at("KVARNDX.NEW"), merged.at("KVARNDX.DAT"));
    EXPECT_EQ(after.count("KVARDB.OLD") + after.count("KVARNDX.OLD"), 0u);
    EXPECT_TRUE(w.Said("joinbase: undone: KVARDB.DAT and KVARNDX.DAT")) << w.context.report.summary;
    // Once undone, there is nothing more to undo, and a merge may run again, once asked
    // whether to remove the merged database set aside.
    w.pc.backend.TypeAfter(1000, " ");
    EXPECT_EQ(w.RunUndo(), merge::Outcome::Refused);
    EXPECT_TRUE(OnScreen(w, "There is nothing to undo:"));
    w.pc.backend.TypeAfter(1000, "yy");
    EXPECT_EQ(w.Run(), merge::Outcome::Merged);
  }
}

// Every state the undo's renames pass through is found by the next run and finished the
// way it went. Half-way, where a merge's exchange passes too, the run decides: an undo
// finishes the undo, a merge the merge.
TEST(Undo, AnUndoLeftPartWayIsFinished) {
  for (size_t renames = 1; renames <= 3; ++renames) {
    for (const bool undo : {true, false}) {
      const std::string what =
          std::to_string(renames) + " renames done, then " + (undo ? "--undo" : "a merge");
      MergeWorld w;
      MergePairs(w);
      const std::map<std::string, std::string> merged = DirectoryContents();
      LeaveUndoHalfDone(renames);
      w.pc.backend.TypeAfter(1000, "y ");
      // Of the six combinations only one goes forward: a merge run that finds two renames done.
      // After one or three the names fit only an undo, so even a merge run finishes that.
      const bool back = undo || renames != 2;
      const std::optional<merge::Outcome> outcome = undo ? w.RunUndo() : w.Run();
      EXPECT_EQ(outcome, back ? merge::Outcome::Undone : merge::Outcome::Merged) << what;
      EXPECT_TRUE(OnScreen(w, back ? "The undo is finished: KVARDB.DAT and KVARNDX.DAT"
                                   : "The exchange is finished: KVARDB.DAT and KVARNDX.DAT"))
          << what;
      const std::map<std::string, std::string> after = DirectoryContents();
      if (back) {
        EXPECT_EQ(after.at("KVARDB.DAT"), merged.at("KVARDB.OLD")) << what;
        EXPECT_EQ(after.at("KVARNDX.DAT"), merged.at("KVARNDX.OLD")) << what;
        EXPECT_EQ(after.at("KVARDB.NEW"), merged.at("KVARDB.DAT")) << what;
        EXPECT_EQ(after.at("KVARNDX.NEW"), merged.at("KVARNDX.DAT")) << what;
        EXPECT_TRUE(w.Said("the undo that stopped part-way is finished")) << what;
      } else {
        // Finishing the exchange from half-way gives both pairs the names they had before the undo
        // began, so the whole directory is as it was merged.
        EXPECT_EQ(after, merged) << what;
      }
    }
  }
}

TEST(Undo, APreviousPairThatIsDamagedIsNotPutBack) {
  // Zero is an undo not yet begun, one an undo left part-way. KVARNDX.OLD is moved only by the
  // fourth rename, so the damaged file has the same name in both.
  for (const size_t renames : {0, 1}) {
    MergeWorld w;
    MergePairs(w);
    std::filesystem::resize_file("KVARNDX.OLD", 512);  // the index without its pages
    LeaveUndoHalfDone(renames);
    const std::map<std::string, std::string> before = DirectoryContents();
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.RunUndo(), merge::Outcome::Refused) << renames;
    EXPECT_EQ(DirectoryContents(), before) << renames;
    EXPECT_TRUE(OnScreen(w, "KVARNDX.OLD cannot be read as an index (status 120:")) << renames;
    EXPECT_TRUE(w.Said("is damaged (KVARNDX.OLD cannot be read as an index"))
        << w.context.report.summary;
    // The first question belongs to a fresh undo, the second to finishing one; neither may be
    // asked once the damage is found.
    EXPECT_FALSE(OnScreen(w, "OK to continue?") || OnScreen(w, "Finish putting")) << renames;
  }
}

// A previous pair that cannot be read (each file operation of the undo failing in turn,
// with a read fault or with no descriptor left) is not damaged: the undo ends as on a
// database error, or refuses what it cannot look at, and renames nothing.
TEST(Undo, APreviousPairThatCannotBeReadIsNotCalledDamaged) {
  uint64_t operations = 0;
  {
    MergeWorld w;
    MergePairs(w);
    const uint64_t before = w.file_system.Operations();
    w.pc.backend.TypeAfter(1000, "n");
    ASSERT_EQ(w.RunUndo(), merge::Outcome::Declined);
    operations = w.file_system.Operations() - before;
  }
  int unread = 0;
  for (const int error : {EIO, EMFILE}) {
    for (uint64_t n = 1; n <= operations; ++n) {
      MergeWorld w;
      MergePairs(w);
      const std::map<std::string, std::string> merged = DirectoryContents();
      w.file_system.FailOperation(n, error);
      w.pc.backend.TypeAfter(1000, "n ");
      const std::optional<merge::Outcome> outcome = w.RunUndo();
      EXPECT_FALSE(w.Said("damaged") || OnScreen(w, "damaged")) << error << " at " << n;
      if (outcome == merge::Outcome::DatabaseError) {
        ++unread;
        EXPECT_TRUE(w.Said("stopped on a database error while checking KVARDB.OLD and KVARNDX.OLD"))
            << w.context.report.summary;
      }
      EXPECT_EQ(DirectoryContents(), merged) << error << " at " << n;
    }
  }
  EXPECT_GT(unread, 0);
}

// A rename of the undo that fails is put back as the merge's are; when putting back fails
// too, the next undo finishes it.
TEST(Undo, AFailedRenameIsPutBack) {
  for (const bool put_back_fails : {false, true}) {
    MergeWorld w;
    MergePairs(w);
    const std::map<std::string, std::string> merged = DirectoryContents();
    RenameRefusingFiles refusing;
    // KVARDB.DAT is refused to the undo's third rename. Putting back then starts with KVARNDX.NEW
    // to KVARNDX.DAT, which the second name refuses. The merge above ran through the world's own
    // file system and used up neither.
    refusing.refused = put_back_fails ? std::multiset<std::string>{"KVARDB.DAT", "KVARNDX.DAT"}
                                      : std::multiset<std::string>{"KVARDB.DAT"};
    pc::Dos dos{refusing};
    dosfile::FileRoutines file_routines{dos};
    merge::MergeContext context{w.pc.con, w.display,     w.progress, file_routines,
                                w.db,     w.file_system, ""};
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(merge::UndoRun(context).Run(),
              put_back_fails ? merge::Outcome::NotRestored : merge::Outcome::NotReplaced);
    EXPECT_TRUE(OnScreen(w, "Renaming KVARDB.OLD to KVARDB.DAT failed (error 75)"));
    if (!put_back_fails) {
      EXPECT_EQ(DirectoryContents(), merged);
      EXPECT_TRUE(OnScreen(w, "Your previous database was not put back;"));
      continue;
    }
    EXPECT_TRUE(OnScreen(w, "start JOINBASE --undo again to finish"));
    // The message has to name --undo: the names are left half-way, where a plain joinbase would
    // finish the merge instead.
    EXPECT_NE(context.report.summary.find("Run joinbase --undo again to finish"), std::string::npos)
        << context.report.summary;
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.RunUndo(), merge::Outcome::Undone);
    EXPECT_EQ(DirectoryContents().at("KVARDB.DAT"), merged.at("KVARDB.OLD"));
  }
}

// --undo facing a merge left part-way takes it back: the user's pair under its names
// again, the new pair aside as .NEW, as a merge answered no leaves them. Half-way, where
// the names are the undo's too, it finishes the undo, which renames the same. No, or no
// answer, touches nothing.
TEST(HalfDoneExchange, UndoTakesAMergeLeftPartWayBack) {
  for (const HalfDone& state : kHalfDone) {
    for (const char* keys : {"", "y ", "n "}) {
      const std::string what = std::string(state.what) + ", keys \"" + keys + "\"";
      MergeWorld w;
      BuildNewPair(w, state.first_installation);
      const std::map<std::string, std::string> declined = DirectoryContents();
      LeaveHalfDone(state);
      const std::map<std::string, std::string> left = DirectoryContents();
      w.pc.backend.TypeAfter(1000, keys);
      const std::optional<merge::Outcome> outcome = w.RunUndo();
      const bool half_way = state.renames == 2;
      if (keys[0] != 'y') {
        EXPECT_EQ(DirectoryContents(), left) << what;
        if (keys[0] == 'n') continue;
        EXPECT_TRUE(OnScreen(w, half_way ? "Finish putting your previous database back?"
                                : state.first_installation
                                    ? "Put the new database aside as KVARDB.NEW and KVARNDX.NEW?"
                                    : "Go back to your own database, and put the new one"))
            << what;
        EXPECT_EQ(OnScreen(w, "Your own database in them is whole."),
                  !half_way && !state.first_installation)
            << what;
        EXPECT_FALSE(OnScreen(w, "Finish replacing")) << what;
        continue;
      }
      EXPECT_EQ(outcome, merge::Outcome::Undone) << what;
      EXPECT_EQ(DirectoryContents(), declined) << what;
      if (half_way) continue;
      EXPECT_TRUE(OnScreen(w, "The exchange is taken back:")) << what;
      EXPECT_TRUE(w.Said(state.first_installation
                             ? "the exchange that stopped part-way is taken back: you had no"
                               " database before it. The merged database is now KVARDB.NEW"
                             : "the exchange that stopped part-way is taken back: KVARDB.DAT and"
                               " KVARNDX.DAT are your own database again. The merged database"
                               " is now KVARDB.NEW"))
          << w.context.report.summary;
    }
  }
}

// Going back, the pair put in place is the user's: damaged, it is refused, and finishing
// the exchange is what is left to do. A rename that fails on the way back leaves a state
// the next --undo takes back.
TEST(HalfDoneExchange, TakingItBackChecksTheUsersPairAndStopsWhereTheNextUndoGoesOn) {
  {
    MergeWorld w;
    BuildNewPair(w, false);
    LeaveHalfDone(kHalfDone[2]);
    std::string index = w.dir.Read("KVARNDX.OLD");
    index.resize(512);  // the index without its pages
    w.dir.Write("KVARNDX.OLD", index);
    const std::map<std::string, std::string> left = DirectoryContents();
    w.pc.backend.TypeAfter(1000, "y ");
    EXPECT_EQ(w.RunUndo(), merge::Outcome::Refused);
    EXPECT_EQ(DirectoryContents(), left);
    EXPECT_TRUE(OnScreen(w, "Your own database in them is damaged:"));
    EXPECT_TRUE(w.Said("Run joinbase without --undo to finish the exchange instead"))
        << w.context.report.summary;
  }
  MergeWorld w;
  BuildNewPair(w, false);
  const std::map<std::string, std::string> declined = DirectoryContents();
  LeaveHalfDone(kHalfDone[2]);
  RenameRefusingFiles refusing;
  refusing.refused = {"KVARNDX.DAT"};  // KVARNDX.OLD's, the second rename back
  pc::Dos dos{refusing};
  dosfile::FileRoutines file_routines{dos};
  merge::MergeContext context{w.pc.con, w.display,     w.progress, file_routines,
                              w.db,     w.file_system, ""};
  w.pc.backend.TypeAfter(1000, "y ");
  EXPECT_EQ(merge::UndoRun(context).Run(), merge::Outcome::NotRestored);
  EXPECT_TRUE(OnScreen(w, "Renaming KVARNDX.OLD to KVARNDX.DAT failed (error 75)"));
  EXPECT_TRUE(OnScreen(w, "Start JOINBASE --undo again to take it back"));
  EXPECT_NE(context.report.summary.find(
                "taking the exchange back stopped: Renaming KVARNDX.OLD to KVARNDX.DAT failed"),
            std::string::npos)
      << context.report.summary;
  EXPECT_NE(context.report.summary.find("your table is KVARDB.OLD and your index KVARNDX.OLD;"
                                        " the new table is KVARDB.NEW and its index KVARNDX.NEW."
                                        " Run joinbase again to finish the exchange, or joinbase"
                                        " --undo to take it back."),
            std::string::npos)
      << context.report.summary;
  w.pc.backend.TypeAfter(1000, "y ");
  EXPECT_EQ(w.RunUndo(), merge::Outcome::Undone);
  EXPECT_EQ(DirectoryContents(), declined);
}

}  // namespace
}  // namespace jb::test
