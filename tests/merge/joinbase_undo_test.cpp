// joinbase --undo through the real program: the previous database back, the merged one
// aside, asked in a box or answered by --yes and --no; refused where names are not as a
// merge left them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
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

// A moment seconds from now, and as joinbase says it under TZ=UTC.
time_t FromNow(time_t seconds) {
  return time(nullptr) + seconds;
}
std::string TimeText(time_t at) {
  tm utc{};
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// Gives a file the modification time at, as a program that wrote it then would.
void WrittenAt(const TempDir& dir, const char* name, time_t at) {
  const timespec times[2] = {{at, 0}, {at, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
}

// The merged pair an undo set aside was written a while before the undo renamed the pair
// it put back, as it always is but for a clock too coarse to tell. Returns when.
time_t AgeTheSetAsidePair(const TempDir& dir) {
  const time_t at = FromNow(-60);
  WrittenAt(dir, "KVARDB.NEW", at);
  WrittenAt(dir, "KVARNDX.NEW", at);
  return at;
}

// An edit of the merged database: the city of its first record, as a dBASE program
// rewrites it in place.
void EditTheMergedTable(TempDir& dir) {
  std::fstream table((dir / "KVARDB.DAT").c_str(), std::ios::in | std::ios::out | std::ios::binary);
  table.seekp(545 + 194);
  table << "EDITED";
}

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
    EXPECT_TRUE(run.Said("joinbase: undone: KVARDB.DAT and KVARNDX.DAT in " + d.dir.Path() +
                         " are your previous database again. The merged database is now"
                         " KVARDB.NEW and KVARNDX.NEW: keep them while you may need them; a"
                         " merge asks before it removes them."))
        << run.errors;
    EXPECT_FALSE(run.Showed("was changed after the merge")) << "nothing was";
    // Undone, it can be merged again once the merged database set aside may go, and
    // undone again.
    AgeTheSetAsidePair(d.dir);
    EXPECT_EQ(RunJoinbase(d.dir.Path(), {}, "yy").status, 0);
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

// The merged database may have been worked in since the merge: the undo says which file
// was changed after the merge put it in place, and when, in its question and its summary.
// The merge renamed the user's pair to .OLD as it put its own in place, and wrote the
// table before the index: so a table written after its index was changed even when the
// .OLD files were moved away and back since.
TEST(UndoCommand, SaysWhatWasChangedAfterTheMerge) {
  const time_t later = FromNow(3600), even_later = FromNow(7200);
  const time_t before = FromNow(-3600), long_before = FromNow(-7200);
  const struct {
    const char* what;
    std::function<void(TempDir&)> change;
    std::vector<std::string> said;
  } cases[] = {
      {"nothing", [](TempDir&) {}, {}},
      {"the table",
       [&](TempDir& d) {
         EditTheMergedTable(d);
         WrittenAt(d, "KVARDB.DAT", later);
       },
       {"KVARDB.DAT was changed at " + TimeText(later)}},
      {"the table and its index",
       [&](TempDir& d) {
         EditTheMergedTable(d);
         WrittenAt(d, "KVARDB.DAT", later);
         WrittenAt(d, "KVARNDX.DAT", even_later);
       },
       {"KVARDB.DAT was changed at " + TimeText(later),
        "KVARNDX.DAT was changed at " + TimeText(even_later)}},
      {"the table, before the .OLD files were moved away and back",
       [&](TempDir& d) {
         EditTheMergedTable(d);
         WrittenAt(d, "KVARNDX.DAT", long_before);
         WrittenAt(d, "KVARDB.DAT", before);
         for (const char* name : {"KVARDB.OLD", "KVARNDX.OLD"}) {
           std::filesystem::rename(d / name, d / "away");
           std::filesystem::rename(d / "away", d / name);
         }
       },
       {"KVARDB.DAT was changed at " + TimeText(before)}},
  };
  for (const auto& c : cases) {
    Merged d;
    c.change(d.dir);
    const std::string edited = d.dir.Read("KVARDB.DAT");
    const ProcessResult run = RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "", {"TZ=UTC"});
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.errors;
    EXPECT_EQ(d.dir.Read("KVARDB.NEW"), edited) << c.what << ": set aside, edits and all";
    EXPECT_EQ(run.Showed("The merged database was changed after the merge put it in place:"),
              !c.said.empty())
        << c.what << "\n"
        << run.output;
    std::string list;
    for (const std::string& file : c.said) {
      EXPECT_TRUE(run.Showed(file)) << c.what << "\n" << run.output;
      list += (list.empty() ? "" : ", ") + file;
    }
    if (c.said.empty()) {
      EXPECT_FALSE(run.Said("changed")) << c.what << "\n" << run.errors;
      continue;
    }
    EXPECT_TRUE(run.Showed("Those changes go aside with it; your previous database lacks them."))
        << c.what;
    EXPECT_TRUE(
        run.Said("The merged database is now KVARDB.NEW and KVARNDX.NEW, with what was"
                 " changed in it after the merge (" +
                 list + "), which your previous database lacks"))
        << c.what << "\n"
        << run.errors;
  }
}

// No run removes the merged database an undo set aside unasked: a merge names it in a
// box and removes it only on yes; --yes and --no stop, saying where it is and how to keep
// it.
TEST(UndoCommand, NoMergeRemovesWhatAnUndoSetAsideUnasked) {
  Merged d;
  EditTheMergedTable(d.dir);
  ASSERT_EQ(RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "").status, 0);
  const std::string written = TimeText(AgeTheSetAsidePair(d.dir));
  const std::string set_aside = d.dir.Read("KVARDB.NEW");
  const auto before = Snapshot(d.dir);
  for (const char* answer : {"--yes", "--no"}) {
    const ProcessResult run = RunJoinbase(d.dir.Path(), {answer}, "", {"TZ=UTC"});
    EXPECT_EQ(run.status, 2) << answer << "\n" << run.output;
    EXPECT_TRUE(
        run.Showed("KVARDB.NEW and KVARNDX.NEW (last written at " + written + ") are older"))
        << run.output;
    EXPECT_TRUE(run.Showed("--yes and --no do not answer whether to remove them:")) << run.output;
    // The undo renamed both files of the pair: either may be the one changed last.
    const std::string refused = "joinbase: refused: KVARDB.NEW and KVARNDX.NEW in " + d.dir.Path() +
                                " (last written at " + written +
                                ") are older than the last change of ";
    const std::string why = ": they may be the merged database an undo set aside";
    EXPECT_TRUE(run.Said(refused + "KVARDB.DAT" + why) || run.Said(refused + "KVARNDX.DAT" + why))
        << run.errors;
    EXPECT_TRUE(run.Said("To keep them, move them out of this directory or give them other names"))
        << run.errors;
    EXPECT_EQ(Snapshot(d.dir), before) << answer;
  }
  const ProcessResult kept = RunJoinbase(d.dir.Path(), {}, "xn");
  EXPECT_EQ(kept.status, 0) << kept.output;
  EXPECT_TRUE(kept.Showed("Remove KVARDB.NEW and KVARNDX.NEW and merge?")) << kept.output;
  EXPECT_TRUE(
      kept.Said("joinbase: you answered no, so nothing was merged and nothing removed: "
                "KVARDB.NEW and KVARNDX.NEW in " +
                d.dir.Path() + " are as before."))
      << kept.errors;
  EXPECT_FALSE(kept.Showed("OK to continue?"));
  EXPECT_EQ(Snapshot(d.dir), before);
  // Asked and answered yes, it goes, and a merge builds its own.
  const ProcessResult merged = RunJoinbase(d.dir.Path(), {}, "yn");
  EXPECT_EQ(merged.status, 0) << merged.output;
  EXPECT_TRUE(merged.Showed("OK to continue?"));
  EXPECT_NE(d.dir.Read("KVARDB.NEW"), set_aside);
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table);
  EXPECT_EQ(ReadTable(d.dir / "KVARDB.NEW").size(), 5u);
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
