// joinbase --undo through the real program: the previous database back, the merged one
// aside, asked in a box or answered by --yes and --no; refused where names are not as a
// merge left them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "joinbase_directory.h"
#include "support/joinbase_process.h"

namespace jb::test {
namespace {

// A directory after a merge that was answered yes.
struct Merged : Directory {
  Merged() {
    const ProcessResult run = RunJoinbase(dir.Path(), {"--yes", "--quiet"}, "");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    merged_table = dir.Read("KVARDB.DAT");
    merged_index = dir.Read("KVARNDX.DAT");
  }
  std::string merged_table, merged_index;
};

void ExpectUndone(const Merged& d) {
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.DAT"), d.user_index);
  EXPECT_EQ(d.dir.Read("KVARDB.NEW"), d.merged_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.NEW"), d.merged_index);
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD") || d.dir.Exists("KVARNDX.OLD"));
}

TEST(UndoCommand, AskedInABox) {
  for (const char* keys : {"xy", "n"}) {
    Merged d;
    const ProcessResult run = RunJoinbase(d.dir.Path(), {"--undo"}, keys);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.Showed("About to put your previous database back in place of the merged one."));
    EXPECT_TRUE(run.Showed("KVARDB.OLD and KVARNDX.OLD become KVARDB.DAT and KVARNDX.DAT again;"));
    if (keys[0] == 'n') {
      EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? N"));
      EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.merged_table);
      EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
      EXPECT_TRUE(run.Said("joinbase: you answered no, so nothing was renamed: KVARDB.DAT and"))
          << run.errors;
      continue;
    }
    EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? Y"));
    ExpectUndone(d);
    EXPECT_TRUE(run.Said("joinbase: undone: KVARDB.DAT and KVARNDX.DAT in " + d.dir.Path() +
                         " are your previous database again."))
        << run.errors;
    // Undone, it can be merged again, and undone again.
    EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--yes"}, "").status, 0);
    EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "").status, 0);
    ExpectUndone(d);
  }
}

// As a script does it: a merge and an undo answered on the command line, in a directory
// named, without input; --quiet leaves nothing to say when all went well.
TEST(UndoCommand, ScriptedWithYesAndQuiet) {
  Merged d;
  TempDir elsewhere;
  const ProcessResult run =
      RunJoinbase(elsewhere.Path(), {"--undo", "--yes", "-q", d.dir.Path()}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? Y"));
  ExpectUndone(d);
  const ProcessResult again = RunJoinbase(elsewhere.Path(), {"--undo", "--yes", d.dir.Path()}, "");
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(again.Showed("There is nothing to undo:"));
  EXPECT_TRUE(again.Said("joinbase: nothing to undo: neither KVARDB.OLD nor KVARNDX.OLD is in " +
                         d.dir.Path()))
      << again.errors;
  ExpectUndone(d);
}

TEST(UndoCommand, RefusedWhereTheNamesAreNotAsAMergeLeftThem) {
  const struct {
    const char* what;
    std::function<void(TempDir&)> make;
    const char* shown;
    const char* said;
  } cases[] = {
      {"a .NEW in the way", [](TempDir& d) { d.Write("KVARNDX.NEW", "a merge answered no"); },
       "KVARNDX.NEW is in the way of the merged database", "joinbase: refused: KVARNDX.NEW is in "},
      {"a directory in the way",
       [](TempDir& d) { std::filesystem::create_directory(d / "KVARDB.NEW"); },
       "KVARDB.NEW is a directory, not a file",
       "joinbase: refused: KVARDB.NEW is a directory, not a file. joinbase needs the name"},
      {"the previous index gone", [](TempDir& d) { unlink((d / "KVARNDX.OLD").c_str()); },
       "KVARNDX.OLD is not here: there is no whole pair to exchange",
       "joinbase: refused: KVARNDX.OLD is not in "},
      {"the previous table damaged", [](TempDir& d) { d.Write("KVARDB.OLD", "no table"); },
       "KVARDB.OLD cannot be read as a table (status 115:",
       "joinbase: refused: your previous database, KVARDB.OLD and KVARNDX.OLD, is damaged"},
      {"two names of one file",
       [](TempDir& d) {
         unlink((d / "KVARDB.DEF").c_str());
         std::filesystem::create_hard_link(d / "KVARDB.OLD", d / "KVARDB.DEF");
       },
       "KVARDB.DEF and KVARDB.OLD are one and the same file",
       "joinbase: refused: KVARDB.DEF and KVARDB.OLD lead to one and the same file"},
  };
  for (const auto& c : cases) {
    Merged d;
    c.make(d.dir);
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "");
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.output;
    EXPECT_TRUE(run.Showed(c.shown)) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors.rfind(c.said, 0), 0u) << c.what << "\n" << run.errors;
    EXPECT_FALSE(run.Showed("OK to continue?")) << c.what;
    EXPECT_EQ(Snapshot(d.dir), before) << c.what;
  }
}

// While the question waits, another program changes a file the undo checked or would
// rename: what it checked is not what it would put back, so nothing is renamed and the
// run says what changed (status 4).
TEST(UndoCommand, FilesChangedWhileTheQuestionWaits) {
  const struct {
    const char* what;
    std::function<void(TempDir&)> change;
    const char* said;
  } cases[] = {
      {"the previous table cut short",
       [](TempDir& d) { d.Write("KVARDB.OLD", d.Read("KVARDB.OLD").substr(0, 600)); },
       "KVARDB.OLD was written to"},
      {"the merged index replaced",
       [](TempDir& d) {
         d.Write("fresh", d.Read("KVARNDX.DAT"));
         std::filesystem::rename(d / "fresh", d / "KVARNDX.DAT");
       },
       "KVARNDX.DAT was replaced by another file"},
      {"the previous index removed", [](TempDir& d) { unlink((d / "KVARNDX.OLD").c_str()); },
       "KVARNDX.OLD was removed"},
  };
  for (const auto& c : cases) {
    Merged d;
    // Times long past, so that a write now shows whatever the clock's grain.
    for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.OLD", "KVARNDX.OLD"}) {
      const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
      utimensat(AT_FDCWD, (d.dir / name).c_str(), past, 0);
    }
    ExpectAChangeWhileAskedRenamesNothing(d.dir, {"--undo"}, "OK to continue?", c.change, c.said,
                                          c.what);
  }
}

// An undo a power loss left part-way is finished by the next one; --yes does not decide
// that for a person.
TEST(UndoCommand, AnUndoLeftPartWayIsFinishedByHand) {
  Merged d;
  std::filesystem::rename(d.dir / "KVARDB.DAT", d.dir / "KVARDB.NEW");
  const auto before = Snapshot(d.dir);
  const ProcessResult scripted = RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "");
  EXPECT_EQ(scripted.status, 2);
  EXPECT_TRUE(scripted.Showed("An earlier JOINBASE --undo stopped part-way.")) << scripted.output;
  EXPECT_TRUE(scripted.Said("run joinbase --undo once without them")) << scripted.errors;
  EXPECT_EQ(Snapshot(d.dir), before);
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--undo"}, "y ");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("Finish putting your previous database back?"));
  EXPECT_TRUE(run.Said("joinbase: the undo that stopped part-way is finished")) << run.errors;
  ExpectUndone(d);
}

// A merge a power loss left after its third rename: --undo offers to go back, not to
// finish, and does, the user's pair under its names again and the new one aside; --yes
// does not decide it, and a file changed while the question waits stops it.
TEST(UndoCommand, AMergeLeftPartWayIsTakenBack) {
  const auto leave_part_way = [](TempDir& dir) {
    ASSERT_EQ(RunJoinbase(dir.Path(), {"--no", "--quiet"}, "").status, 0);
    for (const auto& [from, to] : {std::pair{"KVARDB.DAT", "KVARDB.OLD"},
                                   {"KVARNDX.DAT", "KVARNDX.OLD"},
                                   {"KVARDB.NEW", "KVARDB.DAT"}}) {
      std::filesystem::rename(dir / from, dir / to);
    }
  };
  Directory d;
  leave_part_way(d.dir);
  const std::string new_table = d.dir.Read("KVARDB.DAT"), new_index = d.dir.Read("KVARNDX.NEW");
  const auto before = Snapshot(d.dir);
  const ProcessResult scripted = RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "");
  EXPECT_EQ(scripted.status, 2);
  EXPECT_TRUE(scripted.Showed("start JOINBASE --undo once without them")) << scripted.output;
  EXPECT_TRUE(
      scripted.Said("--yes and --no do not answer whether to take it back: run joinbase"
                    " --undo once without them"))
      << scripted.errors;
  EXPECT_TRUE(Snapshot(d.dir) == before);

  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--undo"}, "y ");
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_TRUE(run.Showed("It left KVARDB.DAT, KVARNDX.NEW, KVARDB.OLD, KVARNDX.OLD."))
      << run.output;
  EXPECT_TRUE(run.Showed("Your own database in them is whole.")) << run.output;
  EXPECT_TRUE(run.Showed("Go back to your own database, and put the new one")) << run.output;
  EXPECT_FALSE(run.Showed("Finish replacing")) << run.output;
  EXPECT_TRUE(run.Showed("The exchange is taken back: KVARDB.DAT and KVARNDX.DAT")) << run.output;
  EXPECT_TRUE(
      run.Said("joinbase: the exchange that stopped part-way is taken back: KVARDB.DAT"
               " and KVARNDX.DAT are your own database again."))
      << run.errors;
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.DAT"), d.user_index);
  EXPECT_EQ(d.dir.Read("KVARDB.NEW"), new_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.NEW"), new_index);
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD") || d.dir.Exists("KVARNDX.OLD"));

  Directory changed;
  leave_part_way(changed.dir);
  for (const char* name : {"KVARDB.DAT", "KVARNDX.NEW", "KVARDB.OLD", "KVARNDX.OLD"}) {
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, (changed.dir / name).c_str(), past, 0);
  }
  ExpectAChangeWhileAskedRenamesNothing(
      changed.dir, {"--undo"}, "Go back to your own database, and put the new one",
      [](TempDir& dir) { dir.Write("KVARDB.OLD", dir.Read("KVARDB.OLD") + " "); },
      "KVARDB.OLD was written to", "the user's table written to");
}

}  // namespace
}  // namespace jb::test
