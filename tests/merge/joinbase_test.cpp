// joinbase end to end: a real process through the plain backend, keys on standard input,
// screens on standard output, the files checked afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "joinbase_directory.h"
#include "support/access_lists.h"
#include "support/company_pairs.h"
#include "support/joinbase_process.h"
#include "support/padded.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

std::vector<std::string> Companies(const std::vector<Company>& rows) {
  std::vector<std::string> names;
  for (const Company& row : rows) names.push_back(row.at("COMPANY"));
  return names;
}

TEST(Joinbase, ConfirmedMergeKeepsTheUsersPairAsOldAndTheNextRunRefuses) {
  Directory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.Showed("OK to continue?"));
  EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? Y"));
  EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.OLD"), d.user_index);
  EXPECT_FALSE(d.dir.Exists("KVARDB.NEW"));
  EXPECT_FALSE(d.dir.Exists("KVARNDX.NEW"));

  const std::vector<Company> merged = ReadTable(d.dir / "KVARDB.DAT");
  // The user's companies in their index order, then the supplied ones the user lacks.
  EXPECT_EQ(Companies(merged),
            (std::vector<std::string>{Padded("ALPHA", 31), Padded("BETA", 31), Padded("DELTA", 31),
                                      Padded("EPSILON", 31), Padded("GAMMA", 31)}));
  EXPECT_EQ(merged[1].at("CITY"), Padded("CIT uBETA", 20))
      << "a shared company keeps the user's fields";
  EXPECT_EQ(merged[3].at("CITY"), Padded("CIT sEPSILON", 20));
  EXPECT_EQ(WalkIndex(d.dir / "KVARNDX.DAT"), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  const std::string table = d.dir.Read("KVARDB.DAT");
  EXPECT_EQ(table.size(), 545u + 5 * 330 + 1);

  const ProcessResult again = RunJoinbase(d.dir.Path(), {}, " ");
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(again.Showed("Backup file already exists (KVARDB.OLD)"));
  EXPECT_TRUE(again.Showed("JOINBASE will not proceed, due to the danger of loss of data"));
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), table) << "a refusal touches nothing";
}

TEST(Joinbase, AnswerNoLeavesTheNewPairAndTheUsersPairAsItWas) {
  Directory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "xn");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? N"));
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table);
  EXPECT_EQ(d.dir.Read("KVARNDX.DAT"), d.user_index);
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD"));
  EXPECT_EQ(ReadTable(d.dir / "KVARDB.NEW").size(), 5u);
  // The next run deletes the stale pair and builds it again.
  d.dir.Write("KVARDB.NEW", "stale");
  EXPECT_EQ(RunJoinbase(d.dir.Path(), {}, "n").status, 0);
  EXPECT_EQ(ReadTable(d.dir / "KVARDB.NEW").size(), 5u);
}

TEST(Joinbase, Backups) {
  const struct {
    std::vector<const char*> present;
    const char* named;
  } cases[] = {{{"KVARDB.OLD", "KVARNDX.OLD"}, "KVARDB.OLD"}, {{"KVARNDX.OLD"}, "KVARNDX.OLD"}};
  for (const auto& c : cases) {
    Directory d;
    for (const char* name : c.present) d.dir.Write(name, "backup");
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "q");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.Showed(std::string("Backup file already exists (") + c.named + ")"));
    EXPECT_EQ(run.Screens().size(), 1u) << "only the one message";
    EXPECT_TRUE(run.Showed("Press any key to continue..."));
    EXPECT_FALSE(d.dir.Exists("KVARDB.NEW"));
  }
}

TEST(Joinbase, FirstInstallation) {
  TempDir dir;
  WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
            {MakeCompany("ONE"), MakeCompany("TWO")});
  const ProcessResult run = RunJoinbase(dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.Showed("File not found: KVARDB.DAT, continuing"));
  EXPECT_EQ(ReadTable(dir / "KVARDB.DAT").size(), 2u);
  EXPECT_TRUE(dir.Exists("KVARNDX.DAT"));
  EXPECT_FALSE(dir.Exists("KVARDB.OLD"));
  EXPECT_FALSE(dir.Exists("KVARNDX.OLD"));
  EXPECT_EQ(RunJoinbase(dir.Path(), {}, "n").status, 0) << "no backup: it can run again at once";
}

// Each pass's first record finds the fields by name; the records after it take the
// fields from the same places, and must come out as the first did.
TEST(Joinbase, SourcesOfOtherShapes) {
  TempDir dir;
  // The user's: a company twice (index not unique), one record marked deleted and not
  // first in key order.
  WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(),
            {MakeCompany("TWICE", "first"), MakeCompany("TWICE", "second"), MakeCompany("GONE"),
             MakeCompany("ALPHA")},
            false, {2});
  // The supplied: an older layout in another order, other widths, an extra field.
  Layout older = {{"CITY", 30}, {"COMPANY", 31}, {"PHONE", 12}, {"DESCRIP", 20}};
  for (const auto& field : CurrentLayout()) {
    if (field.first != "CITY" && field.first != "COMPANY" && field.first != "DESCRIP") {
      older.push_back(field);
    }
  }
  std::vector<Company> wide = {MakeCompany("WIDE"), MakeCompany("WIDER")};
  for (Company& c : wide) {
    c["CITY"] = "A city name of thirty letters.";
    c["DESCRIP"] = "Twenty letters long.";
  }
  WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", older, wide);
  // Field names in lower case, as another writer may leave them.
  std::string supplied = dir.Read("KVARDB.DEF");
  for (size_t at = 32; at + 32 <= 545 + 32 && supplied[at] != '\r'; at += 32) {
    for (size_t i = at; i < at + 11 && supplied[i] != '\0'; ++i) {
      supplied[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(supplied[i])));
    }
  }
  dir.Write("KVARDB.DEF", supplied);

  const ProcessResult run = RunJoinbase(dir.Path(), {}, "y");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Company> merged = ReadTable(dir / "KVARDB.DAT");
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(merged[0].at("COMPANY"), Padded("ALPHA", 31));
  EXPECT_EQ(merged[1].at("COMPANY"), Padded("GONE", 31));
  EXPECT_EQ(merged[1].at("*"), " ") << "a deleted record reached by its index is copied live";
  for (const auto& [name, width] : CurrentLayout()) {
    EXPECT_EQ(merged[1].at(name), Padded(MakeCompany("GONE").at(name), static_cast<size_t>(width)))
        << name;
  }
  EXPECT_EQ(merged[2].at("COMPANY"), Padded("TWICE", 31));
  EXPECT_EQ(merged[2].at("CITY"), Padded("CIT firstTWICE", 20)) << "the first in index order";
  for (const size_t r : {3, 4}) {
    EXPECT_EQ(merged[r].at("CITY"), "A city name of thirt") << "cut to 20, record " << r;
    EXPECT_EQ(merged[r].at("DESCRIP"), Padded("Twenty letters long.", 74)) << "filled to 74";
  }
  for (const auto& [name, width] : CurrentLayout()) {
    if (name == "CITY" || name == "DESCRIP") continue;
    for (const size_t r : {3, 4}) {
      const Company& given = wide[r - 3];
      EXPECT_EQ(merged[r].at(name), Padded(given.at(name), static_cast<size_t>(width)))
          << name << ", record " << r;
    }
  }
}

TEST(Joinbase, DiagnosticNotes) {
  Directory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"/deBug"}, "n");
  EXPECT_EQ(run.status, 0);
  for (const char* note :
       {"Created database KVARDB.NEW, reclen= 330", "Created new index KVARNDX.NEW",
        "Opened database KVARDB.DAT, rlen= 330, nrec= 3", "Opened index KVARNDX.DAT"}) {
    EXPECT_TRUE(run.Showed(note)) << note << "\n" << run.output;
  }
  const ProcessResult plain = RunJoinbase(d.dir.Path(), {}, "n");
  EXPECT_FALSE(plain.Showed("Created database"));
}

TEST(Joinbase, DatabaseProblemsAreReportedAndTheUsersPairStays) {
  const struct {
    const char* what;
    std::function<void(TempDir&)> damage;
    const char* report;
  } cases[] = {
      {"table damaged", [](TempDir& d) { d.Write("KVARDB.DAT", "this is no table"); },
       " Operation: Opening database KVARDB.DAT."},
      {"index page damaged",
       [](TempDir& d) {
         std::string index = d.Read("KVARNDX.DAT");
         index[512] = '\x7F';  // the root leaf claims 127 keys
         d.Write("KVARNDX.DAT", index);
       },
       " Operation: Opening index KVARNDX.DAT."},
      {"record missing",
       [](TempDir& d) {
         std::string table = d.Read("KVARDB.DAT");
         table.resize(545 + 330);  // the index still points at records 2 and 3
         d.Write("KVARDB.DAT", table);
       },
       " Operation: Reading record."},
  };
  for (const auto& c : cases) {
    Directory d;
    c.damage(d.dir);
    const std::string table = d.dir.Read("KVARDB.DAT");
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, " ");
    EXPECT_EQ(run.status, 3) << c.what << "\n" << run.output;
    EXPECT_TRUE(run.Showed("A database processing error has occurred.")) << c.what;
    EXPECT_TRUE(run.Showed(c.report)) << c.what << "\n" << run.output;
    EXPECT_FALSE(run.Showed("OK to continue?")) << c.what;
    EXPECT_EQ(d.dir.Read("KVARDB.DAT"), table) << c.what;
    EXPECT_FALSE(d.dir.Exists("KVARDB.OLD")) << c.what;
  }
}

TEST(Joinbase, AWalkThatStopsOnADamagedPageIsReported) {
  TempDir dir;
  std::vector<Company> many;
  for (int i = 0; i < 100; ++i) many.push_back(MakeCompany("FIRM " + std::to_string(1000 + i)));
  WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), many);
  std::string index = dir.Read("KVARNDX.DAT");
  const size_t pages = index.size() / 512;
  ASSERT_GT(pages, 4u);
  // The last page written is the rightmost leaf: the walk reaches it last.
  const auto* root = reinterpret_cast<const uint8_t*>(index.data());
  const uint32_t root_page = root[0] | (root[1] << 8);
  const size_t last_leaf = root_page == pages - 1 ? pages - 2 : pages - 1;
  index[last_leaf * 512] = '\x7F';
  dir.Write("KVARNDX.DAT", index);
  const std::string table = dir.Read("KVARDB.DAT");
  const ProcessResult run = RunJoinbase(dir.Path(), {}, " ");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_TRUE(run.Showed(" Error number:  120")) << run.output;
  EXPECT_TRUE(run.Showed(" Operation: Reading index KVARNDX.DAT.")) << run.output;
  EXPECT_EQ(dir.Read("KVARDB.DAT"), table);
  EXPECT_EQ(dir.Read("KVARNDX.DAT"), index);
}

// A stale .NEW that cannot be removed, whatever it is, stops the run before anything is
// built; a link that can be removed goes, and never the file it leads to.
TEST(Joinbase, StaleNewFilesAndLinks) {
  const struct {
    const char* what;
    std::function<void(TempDir&)> make;
    const char* refusal;  // empty: the run goes on
  } cases[] = {
      {"read-only table",
       [](TempDir& d) {
         d.Write("KVARDB.NEW", "stale and read-only");
         d.ReadOnly("KVARDB.NEW");
       },
       "KVARDB.NEW, left by an earlier run, cannot be removed: it is read-only"},
      {"dangling link",
       [](TempDir& d) { std::filesystem::create_symlink("GONE", d / "KVARDB.NEW"); },
       "KVARDB.NEW is a link that leads nowhere"},
      {"directory", [](TempDir& d) { std::filesystem::create_directory(d / "KVARNDX.NEW"); },
       "KVARNDX.NEW is a directory, not a file"},
      {"link to a file of another name",
       [](TempDir& d) {
         d.Write("ELSEWHERE.DBF", "kept");
         std::filesystem::create_symlink("ELSEWHERE.DBF", d / "KVARNDX.NEW");
       },
       ""},
  };
  for (const auto& c : cases) {
    Directory d;
    c.make(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "n ");
    EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table) << c.what;
    EXPECT_EQ(d.dir.Read("KVARNDX.DAT"), d.user_index) << c.what;
    if (c.refusal[0] != '\0') {
      EXPECT_EQ(run.status, 2) << c.what;
      EXPECT_TRUE(run.Showed(c.refusal)) << c.what << "\n" << run.output;
      EXPECT_TRUE(run.Showed("JOINBASE will not proceed, due to the danger of loss of data"));
      EXPECT_TRUE(run.Said(std::string("joinbase: refused: ") + c.refusal)) << run.errors;
      EXPECT_FALSE(run.Showed("Adding records from")) << c.what;
    } else {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_EQ(ReadTable(d.dir / "KVARDB.NEW").size(), 5u) << c.what;
      EXPECT_FALSE(std::filesystem::is_symlink(d.dir / "KVARNDX.NEW")) << c.what;
      EXPECT_EQ(d.dir.Read("ELSEWHERE.DBF"), "kept") << c.what;
    }
  }
}

// Two of the names that lead to one file: reading it under the one and removing or
// replacing it under the other would lose it, so the run refuses and touches nothing.
TEST(Joinbase, NamesThatLeadToOneFileAreRefused) {
  const auto moved_and_linked = [](const char* from, const char* to) {
    return [=](TempDir& d) {
      std::filesystem::rename(d / from, d / to);
      std::filesystem::create_symlink(to, d / from);
    };
  };
  const auto linked = [](const char* target, const char* name) {
    return [=](TempDir& d) { std::filesystem::create_symlink(target, d / name); };
  };
  const auto hard_linked = [](const char* target, const char* name, bool read_only) {
    return [=](TempDir& d) {
      std::filesystem::create_hard_link(d / target, d / name);
      if (read_only) d.ReadOnly(name);
    };
  };
  const struct {
    std::function<void(TempDir&)> make;
    const char* both;
  } cases[] = {
      {moved_and_linked("KVARDB.DAT", "KVARDB.NEW"), "KVARDB.DAT and KVARDB.NEW"},
      {moved_and_linked("KVARNDX.DAT", "KVARNDX.NEW"), "KVARNDX.DAT and KVARNDX.NEW"},
      {moved_and_linked("KVARDB.DEF", "KVARNDX.NEW"), "KVARDB.DEF and KVARNDX.NEW"},
      {moved_and_linked("KVARNDX.DEF", "KVARDB.NEW"), "KVARNDX.DEF and KVARDB.NEW"},
      {linked("KVARNDX.DAT", "KVARNDX.NEW"), "KVARNDX.DAT and KVARNDX.NEW"},
      {hard_linked("KVARDB.DAT", "KVARDB.NEW", false), "KVARDB.DAT and KVARDB.NEW"},
      {hard_linked("KVARNDX.DAT", "KVARNDX.NEW", true), "KVARNDX.DAT and KVARNDX.NEW"},
      {hard_linked("KVARDB.DAT", "KVARDB.OLD", false), "KVARDB.DAT and KVARDB.OLD"},
      {[](TempDir& d) {
         unlink((d / "KVARDB.DEF").c_str());
         std::filesystem::create_symlink("KVARDB.DAT", d / "KVARDB.DEF");
       },
       "KVARDB.DAT and KVARDB.DEF"},
  };
  for (const auto& c : cases) {
    Directory d;
    c.make(d.dir);
    const std::map<std::string, std::string> before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y ");
    EXPECT_EQ(run.status, 2) << c.both << "\n" << run.output;
    EXPECT_TRUE(run.Showed(std::string(c.both) + " are one and the same file")) << c.both << "\n"
                                                                                << run.output;
    EXPECT_TRUE(
        run.Said(std::string("joinbase: refused: ") + c.both + " lead to one and the same file"))
        << run.errors;
    EXPECT_EQ(Snapshot(d.dir), before) << c.both;
  }
}

// While the question waits, another program changes a source: the new pair holds what
// was there before, so nothing is renamed, the new pair goes, and the run says why.
TEST(Joinbase, SourcesChangedWhileTheQuestionWaits) {
  const auto replace_users_pair = [](TempDir& d) {
    WritePair(d / "fresh.dbf", d / "fresh.ndx", CurrentLayout(), Firms(0, 4));
    std::filesystem::rename(d / "fresh.dbf", d / "KVARDB.DAT");
    std::filesystem::rename(d / "fresh.ndx", d / "KVARNDX.DAT");
  };
  const struct {
    const char* what;
    bool first_installation;
    std::function<void(TempDir&)> change;  // none: the merge goes on
    std::vector<const char*> changes;
  } cases[] = {
      {"the user's pair replaced",
       false,
       replace_users_pair,
       {"KVARDB.DAT was replaced by another file", "KVARNDX.DAT was replaced by another file"}},
      {"the user's table written in place",
       false,
       [](TempDir& d) {
         std::string table = d.Read("KVARDB.DAT");
         table[545 + 1] = 'Z';  // the first record's COMPANY
         d.Write("KVARDB.DAT", table);
       },
       {"KVARDB.DAT was written to"}},
      {"the supplied index grown",
       false,
       [](TempDir& d) { d.Write("KVARNDX.DEF", d.Read("KVARNDX.DEF") + std::string(512, '\0')); },
       {"KVARNDX.DEF was written to"}},
      {"the supplied table removed",
       false,
       [](TempDir& d) { unlink((d / "KVARDB.DEF").c_str()); },
       {"KVARDB.DEF was removed"}},
      {"a user's pair arriving in a first installation",
       true,
       replace_users_pair,
       {"KVARDB.DAT appeared", "KVARNDX.DAT appeared"}},
      {"nothing changed", false, nullptr, {}},
  };
  for (const auto& c : cases) {
    Directory d;
    if (c.first_installation) {
      unlink((d.dir / "KVARDB.DAT").c_str());
      unlink((d.dir / "KVARNDX.DAT").c_str());
    }
    // Times long past, so that a write now shows whatever the clock's grain.
    for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
      const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
      utimensat(AT_FDCWD, (d.dir / name).c_str(), past, 0);
    }
    const ProcessResult run = RunProgramWhenShown(
        "joinbase", d.dir.Path(), {}, "OK to continue?",
        [&] {
          if (c.change) c.change(d.dir);
        },
        "y ");
    if (!c.change) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
      continue;
    }
    EXPECT_EQ(run.status, 4) << c.what << "\n" << run.output;
    EXPECT_TRUE(run.Showed("While JOINBASE merged and waited for your answer:")) << c.what;
    for (const char* change : c.changes) {
      EXPECT_TRUE(run.Showed(change)) << c.what << ": " << change << "\n" << run.output;
      EXPECT_TRUE(run.Said(change)) << c.what << ": " << change << "\n" << run.errors;
    }
    EXPECT_TRUE(run.Said("So nothing was renamed: your files are as they are now")) << run.errors;
    EXPECT_TRUE(run.Said("Run joinbase again to merge what is there now.")) << run.errors;
    EXPECT_FALSE(d.dir.Exists("KVARDB.OLD")) << c.what;
    EXPECT_FALSE(d.dir.Exists("KVARNDX.OLD")) << c.what;
    EXPECT_FALSE(d.dir.Exists("KVARDB.NEW")) << c.what << ": the stale merge is removed";
    EXPECT_FALSE(d.dir.Exists("KVARNDX.NEW")) << c.what;
    if (c.first_installation || c.what == std::string("the user's pair replaced")) {
      EXPECT_EQ(ReadTable(d.dir / "KVARDB.DAT").size(), 4u) << c.what << ": what is there now";
    }
  }
}

// The whole directory removed while the question waits: whatever the answer, the summary
// says what became of the files, the new pair (already gone) removed too.
TEST(Joinbase, TheDirectoryRemovedWhileTheQuestionWaits) {
  const std::string removed =
      "KVARDB.DAT was removed, KVARNDX.DAT was removed, KVARDB.DEF was removed, KVARNDX.DEF was"
      " removed";
  for (const char* keys : {"y ", "n"}) {
    Directory d;
    const ProcessResult run = RunProgramWhenShown(
        "joinbase", d.dir.Path(), {}, "OK to continue?",
        [&] { std::filesystem::remove_all(d.dir.Path()); }, keys);
    EXPECT_FALSE(run.Showed("could not all be removed")) << run.output;
    EXPECT_FALSE(run.Said("could not all be removed")) << run.errors;
    if (keys[0] == 'y') {
      EXPECT_EQ(run.status, 4) << run.output;
      EXPECT_TRUE(run.Showed("the files held before, was removed.")) << run.output;
      EXPECT_TRUE(run.Said(removed + ". So nothing was renamed: your files are as they are now,"
                                     " and the new database, built from what they held before,"
                                     " was removed."))
          << run.errors;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(
        run.Said("joinbase: you answered no, so nothing was renamed. While the question"
                 " waited, " +
                 removed +
                 ", KVARDB.NEW was removed, KVARNDX.NEW was removed: the files are as"
                 " they are now."))
        << run.errors;
  }
}

// The user's pair and the supplied pair are opened for reading only, never for writing,
// even where the permissions would allow it (as for root).
TEST(Joinbase, TheSourcesAreNeverOpenedForWriting) {
  Directory d;
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
    ASSERT_GE(inotify_add_watch(watch, (d.dir / name).c_str(), IN_CLOSE_WRITE | IN_MODIFY), 0);
  }
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y");
  EXPECT_EQ(run.status, 0);
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "a source was opened for writing";
  close(watch);
}

// Copies from DOS disks come in other letter cases. Several files answering to one name
// are refused before anything is touched; one alone is read, and what is written takes
// the exact name.
TEST(Joinbase, NamesInOtherLetterCases) {
  const struct {
    std::vector<std::pair<const char*, const char*>> renamed;  // the user's pair as copied
    const char* copy;                                          // a copy of the user's table
    const char* refusal;
  } cases[] = {
      {{}, "kvardb.dat", "KVARDB.DAT, kvardb.dat"},
      {{{"KVARDB.DAT", "Kvardb.Dat"}}, "kvardb.dat", "Kvardb.Dat, kvardb.dat"},
      // A lower-case backup is a backup, named as it is.
      {{}, "kvardb.old", "Backup file already exists (kvardb.old)"},
      {{{"KVARDB.DAT", "kvardb.dat"}, {"KVARNDX.DAT", "kvarndx.dat"}}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Directory d;
    for (const auto& [from, to] : c.renamed) {
      std::filesystem::rename(d.dir / from, d.dir / to);
    }
    if (c.copy != nullptr) d.dir.Write(c.copy, d.user_table);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y ");
    if (c.refusal != nullptr) {
      EXPECT_EQ(run.status, 2) << c.refusal << "\n" << run.output;
      EXPECT_TRUE(run.Showed(c.refusal)) << c.refusal << "\n" << run.output;
      EXPECT_FALSE(d.dir.Exists("KVARDB.NEW")) << "touches nothing";
      EXPECT_FALSE(d.dir.Exists("KVARNDX.OLD"));
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
    EXPECT_EQ(d.dir.Read("KVARNDX.OLD"), d.user_index);
    EXPECT_EQ(ReadTable(d.dir / "KVARDB.DAT").size(), 5u) << "the user's companies are in";
    EXPECT_FALSE(d.dir.Exists("kvardb.dat"));
  }
  {
    Directory d;  // the refusal names the files
    d.dir.Write("kvardb.dat", "a copy");
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, " ");
    EXPECT_TRUE(run.Showed("Several files answer to the name KVARDB.DAT:")) << run.output;
    EXPECT_TRUE(
        run.Said("refused: several files answer to the name KVARDB.DAT in different "
                 "letter case: KVARDB.DAT, kvardb.dat."))
        << run.errors;
  }
}

// The names the exchange gives must hold a file or nothing; FileExists does not see a
// directory or a link that leads nowhere, so they are looked for at the start. So are the
// supplied names, where a directory, or a link to a disk that is not mounted, would pass
// for a supplied pair that is not there.
TEST(Joinbase, NamesThatMustHoldAFile) {
  const struct {
    const char* name;
    bool directory;
    const char* refusal;
    const char* advice;
  } cases[] = {
      {"KVARDB.OLD", true, "KVARDB.OLD is a directory, not a file", "joinbase needs the name"},
      {"KVARNDX.OLD", false, "KVARNDX.OLD is a link that leads nowhere", "joinbase needs the name"},
      {"KVARNDX.DAT", true, "KVARNDX.DAT is a directory, not a file", "joinbase needs the name"},
      {"KVARDB.DEF", false, "KVARDB.DEF is a link that leads nowhere", "joinbase reads"},
      {"KVARNDX.DEF", false, "KVARNDX.DEF is a link that leads nowhere", "joinbase reads"},
      {"KVARDB.DEF", true, "KVARDB.DEF is a directory, not a file", "joinbase reads"},
  };
  for (const auto& c : cases) {
    Directory d;
    unlink((d.dir / c.name).c_str());
    if (c.directory) {
      std::filesystem::create_directory(d.dir / c.name);
    } else {
      std::filesystem::create_symlink("/media/not-mounted/ELSEWHERE", d.dir / c.name);
    }
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y ");
    EXPECT_EQ(run.status, 2) << c.refusal;
    EXPECT_TRUE(run.Showed(c.refusal)) << c.refusal << "\n" << run.output;
    EXPECT_TRUE(run.Said(std::string(c.refusal) + ". " + c.advice + " " + c.name)) << run.errors;
    EXPECT_FALSE(d.dir.Exists("KVARDB.NEW")) << c.refusal;
    EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table) << c.refusal;
  }
}

TEST(Joinbase, TheNewPairKeepsTheUsersPermissions) {
  Directory d;
  ASSERT_EQ(chmod((d.dir / "KVARDB.DAT").c_str(), 0640), 0);
  ASSERT_EQ(chmod((d.dir / "KVARNDX.DAT").c_str(), 0604), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((d.dir / "KVARDB.DAT").c_str(), 4321, 8765), 0);
    ASSERT_EQ(chown((d.dir / "KVARNDX.DAT").c_str(), 4321, 8765), 0);
  }
  ASSERT_EQ(RunJoinbase(d.dir.Path(), {}, "y").status, 0);
  struct stat table {
  }, index{};
  ASSERT_EQ(stat((d.dir / "KVARDB.DAT").c_str(), &table), 0);
  ASSERT_EQ(stat((d.dir / "KVARNDX.DAT").c_str(), &index), 0);
  EXPECT_EQ(table.st_mode & 07777, 0640u);
  EXPECT_EQ(index.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(table.st_uid, 4321u);
    EXPECT_EQ(index.st_gid, 8765u);
  }
}

// The user's access lists go with the pair: the new pair takes them in place of what the
// directory's default ACL would give it (which lets user daemon and the owning group read),
// and while it is built nobody reads it whom the user's table keeps out (its own group
// may nothing). The undo moves the pairs whole, their lists too.
TEST(Joinbase, TheNewPairTakesTheUsersAccessLists) {
  Directory d;
  if (SetAccessList(d.dir.Path(), DaemonMayRead(), true) != 0) {
    GTEST_SKIP() << "the temporary directory's file system keeps no ACLs";
  }
  for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT"}) {
    ASSERT_EQ(SetAccessList(d.dir / name, OwnerAndBinRead()), 0);
  }
  const auto mode_of = [&](const char* name) {
    struct stat st {};
    return stat((d.dir / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
  };
  std::string list_while_asked = "not looked at";
  mode_t mode_while_asked = 0;
  const ProcessResult run = RunProgramWhenShown(
      "joinbase", d.dir.Path(), {}, "OK to continue?",
      [&] {
        list_while_asked = AccessListOf(d.dir / "KVARDB.NEW");
        mode_while_asked = mode_of("KVARDB.NEW");
      },
      "y");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(list_while_asked, "") << "nothing from the directory's default";
  EXPECT_EQ(mode_while_asked, 0600u) << "the owning group may not read what it builds";
  for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT"}) {
    EXPECT_EQ(AccessListOf(d.dir / name), OwnerAndBinRead()) << name;
    EXPECT_EQ(mode_of(name), 0640u) << name;
  }
  ASSERT_EQ(RunJoinbase(d.dir.Path(), {"--undo", "--yes"}, "").status, 0);
  for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.NEW", "KVARNDX.NEW"}) {
    EXPECT_EQ(AccessListOf(d.dir / name), OwnerAndBinRead()) << name << " after the undo";
  }
}

// Another user's run (here nobody's, in a shared directory) cannot give the new pair the
// owner of the user's (daemon): it says so before the question and in the summary. Where
// it cannot give the group either, the new pair's group may do no more than others, and
// where an ACL let nobody read the user's pair, only its owner may read the new one.
TEST(Joinbase, AnotherUsersRunSaysWhomTheNewDatabaseBelongsTo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the pair to daemon";
  // The build may lie where nobody may not go.
  TempDir anyones;
  ASSERT_EQ(chmod(anyones.Path().c_str(), 0755), 0);
  std::filesystem::copy_file(std::string(JB_BINARY_DIR) + "/joinbase", anyones / "joinbase");
  // A shared build's joinbase finds its library beside it, as in the build.
  const std::string library = std::string(JB_BINARY_DIR) + "/packaging/libjoinbase-screen.so.1";
  if (std::filesystem::exists(library)) {
    std::filesystem::create_directory(anyones / "packaging");
    std::filesystem::copy_file(library, anyones / "packaging/libjoinbase-screen.so.1");
  }
  // daemon's own list: it reads and writes, nobody reads.
  const std::string nobody_reads = AccessList({{AclEntry::kOwner, 6},
                                               {AclEntry::kUser, 4, 65534},
                                               {AclEntry::kOwningGroup, 0},
                                               {AclEntry::kMask, 4},
                                               {AclEntry::kOther, 0}});
  const struct {
    gid_t group;  // of the user's pair, daemon's
    mode_t mode;
    bool access_list;
    std::vector<std::string> shown;
    std::string said;
    mode_t given;
  } cases[] = {
      {65534,
       0664,
       false,
       {"The new database will belong to nobody, not to daemon, who owns it now."},
       "joinbase: the new database belongs to nobody, not to daemon, who owned your database."
       " joinbase gives its files only what you may give",
       0664},
      {1,
       0664,
       false,
       {"The new database will belong to nobody and the group nogroup, not to daemon",
        "and the group daemon, who own it now."},
       "joinbase: the new database belongs to nobody and the group nogroup, not to daemon and the"
       " group daemon, who owned your database. joinbase gives",
       0644},
      {1,
       0640,
       true,
       {"The new database will belong to nobody and the group nogroup, not to daemon",
        "Only its owner (nobody) will be able to read it."},
       "joinbase: the new database belongs to nobody and the group nogroup, not to daemon and the"
       " group daemon, who owned your database; only its owner (nobody) may read it.",
       0600},
  };
  for (const auto& c : cases) {
    Directory d;
    ASSERT_EQ(chmod(d.dir.Path().c_str(), 0777), 0);
    for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT"}) {
      ASSERT_EQ(chown((d.dir / name).c_str(), 1, c.group), 0);
      ASSERT_EQ(chmod((d.dir / name).c_str(), c.mode), 0);
    }
    if (c.access_list && (SetAccessList(d.dir / "KVARDB.DAT", nobody_reads) != 0 ||
                          SetAccessList(d.dir / "KVARNDX.DAT", nobody_reads) != 0)) {
      continue;  // a file system without ACLs
    }
    StartedWith nobody;
    nobody.user = 65534;
    nobody.group = 65534;
    const ProcessResult run = RunProgram(anyones / "joinbase", d.dir.Path(), {}, "y", {}, nobody);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    for (const std::string& line : c.shown) {
      EXPECT_TRUE(run.Showed(line)) << c.group << "\n" << run.output;
    }
    EXPECT_EQ(run.Showed("Only its owner"), c.given == 0600) << run.output;
    EXPECT_TRUE(run.Said(c.said)) << c.group << "\n" << run.errors;
    struct stat table {};
    ASSERT_EQ(stat((d.dir / "KVARDB.DAT").c_str(), &table), 0);
    EXPECT_EQ(table.st_uid, 65534u);
    EXPECT_EQ(table.st_mode & 0777, c.given) << c.group;
  }
  // The owner's own run says nothing of it.
  Directory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y");
  EXPECT_FALSE(run.Showed("The new database will belong to")) << run.output;
  EXPECT_FALSE(run.Said("belongs to")) << run.errors;
}

// The new pair holds the user's companies from its first byte: it is created readable by
// no one the user's pair (in a first installation, the supplied pair) keeps out, and stays
// so when the run ends before the exchange. Its owner may always read and remove it.
TEST(Joinbase, TheNewPairIsReadableByNoMoreThanItsSources) {
  const mode_t saved_umask = umask(022);
  const struct {
    const char* what;
    mode_t table, index;  // the user's pair; 0: none, the supplied pair has these modes
    const char* keys;
    int status;
    mode_t created;
  } cases[] = {
      {"private pair, answered no", 0600, 0600, "n", 0, 0600},
      {"index more open than the table", 0640, 0644, "n", 0, 0640},
      {"read-only pair", 0440, 0444, "n", 0, 0640},
      {"first installation", 0, 0, "n", 0, 0640},
      {"database error", 0600, 0600, " ", 3, 0600},
  };
  for (const auto& c : cases) {
    Directory d;
    ASSERT_EQ(chmod(d.dir.Path().c_str(), 0755), 0);
    if (c.table == 0) {
      unlink((d.dir / "KVARDB.DAT").c_str());
      unlink((d.dir / "KVARNDX.DAT").c_str());
      chmod((d.dir / "KVARDB.DEF").c_str(), 0640);
      chmod((d.dir / "KVARNDX.DEF").c_str(), 0644);
    } else {
      chmod((d.dir / "KVARDB.DAT").c_str(), c.table);
      chmod((d.dir / "KVARNDX.DAT").c_str(), c.index);
    }
    if (c.status == 3) {
      d.dir.Write("KVARNDX.DEF", "this is no index");
    }
    mode_t while_asked[2] = {};
    const auto mode_of = [&](const char* name) {
      struct stat st {};
      return stat((d.dir / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    const ProcessResult run = RunProgramWhenShown(
        "joinbase", d.dir.Path(), {},
        c.status == 0 ? "OK to continue?" : "A database processing error",
        [&] {
          while_asked[0] = mode_of("KVARDB.NEW");
          while_asked[1] = mode_of("KVARNDX.NEW");
        },
        c.keys);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(while_asked[0], c.created) << c.what;
    EXPECT_EQ(while_asked[1], c.created) << c.what;
    EXPECT_EQ(mode_of("KVARDB.NEW"), c.created) << c.what;
    EXPECT_EQ(mode_of("KVARNDX.NEW"), c.created) << c.what;
  }
  umask(saved_umask);
}

// Without either table there is nothing to merge: an empty database must not take the
// user's names.
TEST(Joinbase, NothingToMergeIsRefused) {
  for (const char* left : {"", "KVARNDX.DAT", "KVARNDX.DEF"}) {
    TempDir dir;
    if (left[0] != '\0') dir.Write(left, "an index without its table");
    const ProcessResult run = RunJoinbase(dir.Path(), {}, "y");
    EXPECT_EQ(run.status, 2) << left << "\n" << run.output;
    EXPECT_TRUE(run.Showed("Neither KVARDB.DAT nor KVARDB.DEF is in this directory:"))
        << run.output;
    EXPECT_TRUE(run.Said("joinbase: refused: neither KVARDB.DAT nor KVARDB.DEF is in " +
                         dir.Path() + ": there is nothing to merge."))
        << run.errors;
    EXPECT_FALSE(dir.Exists("KVARDB.NEW")) << left;
    EXPECT_FALSE(dir.Exists("KVARDB.DAT")) << left;
  }
}

// A table without its index, or an index without its table, of either pair: refused
// before anything, as --check finds such a pair not sound, naming the one there as the
// directory has it.
TEST(Joinbase, APairHalfThereIsRefusedBeforeAnything) {
  const struct {
    const char* gone;
    const char* there;  // renamed to this, as a DOS disk's copy may name it
    const char* shown;
    const char* said;
  } cases[] = {
      {"KVARDB.DAT", "kvarndx.dat", "kvarndx.dat is here, but not its table KVARDB.DAT:",
       "kvarndx.dat is in DIR, but not its table KVARDB.DAT: a table and its index are merged "
       "together or not at all"},
      {"KVARNDX.DAT", "KVARDB.DAT", "KVARDB.DAT is here, but not its index KVARNDX.DAT:",
       "KVARDB.DAT is in DIR, but not its index KVARNDX.DAT:"},
      {"KVARDB.DEF", "KVARNDX.DEF", "KVARNDX.DEF is here, but not its table KVARDB.DEF:",
       "or move KVARNDX.DEF out of this directory to merge without the supplied database"},
      {"KVARNDX.DEF", "KVARDB.DEF", "KVARDB.DEF is here, but not its index KVARNDX.DEF:",
       "KVARDB.DEF is in DIR, but not its index KVARNDX.DEF:"},
  };
  for (const auto& c : cases) {
    Directory d;
    unlink((d.dir / c.gone).c_str());
    for (const auto& entry : std::filesystem::directory_iterator(d.dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (strcasecmp(name.c_str(), c.there) == 0) std::filesystem::rename(entry, d.dir / c.there);
    }
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y ");
    EXPECT_EQ(run.status, 2) << c.gone << "\n" << run.output;
    EXPECT_TRUE(run.Showed(c.shown)) << c.gone << "\n" << run.output;
    std::string said = c.said;
    if (const size_t at = said.find("DIR"); at != std::string::npos) {
      said.replace(at, 3, d.dir.Path());
    }
    EXPECT_TRUE(run.Said(said)) << c.gone << "\n" << run.errors;
    EXPECT_EQ(run.errors.rfind("joinbase: refused: ", 0), 0u) << run.errors;
    EXPECT_TRUE(Snapshot(d.dir) == before) << c.gone << ": nothing touched";
    EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--check"}, "").status, 1) << c.gone;
  }
}

// make-sample-data writes its pairs wherever it is told, whatever the path holds (a
// backslash is no separator of a Linux path), and joinbase finds them sound.
TEST(SampleData, MadeInADirectoryOfAnyName) {
  TempDir parent;
  const std::string dir = parent / "back\\slash and blank";
  const ProcessResult made =
      RunProgram("make-sample-data", parent.Path(), {dir, "5", "7", "2"}, "");
  EXPECT_EQ(made.status, 0) << made.errors;
  const ProcessResult check = RunJoinbase(dir, {"--check"}, "");
  EXPECT_EQ(check.status, 0) << check.output << check.errors;
  EXPECT_EQ(check.output,
            "KVARDB.DAT and KVARNDX.DAT: sound: 5 records, and the index agrees with them.\n"
            "KVARDB.DEF and KVARNDX.DEF: sound: 7 records, and the index agrees with them.\n");
  EXPECT_FALSE(std::filesystem::exists(parent / "back")) << "nothing beside it";
}

// A directory's name and an argument come from outside: their control bytes reach the
// terminal escaped, never raw.
TEST(Joinbase, BytesFromOutsideAreShownEscaped) {
  TempDir parent;
  const std::string odd = parent / "odd\x1B[2J\nname\x9B";
  ASSERT_TRUE(std::filesystem::create_directory(odd));
  const ProcessResult run = RunJoinbase(odd, {}, " ");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.Said(parent.Path() + "/odd\\x1B[2J\\nname\\x9B: there is nothing to merge."))
      << run.errors;
  const ProcessResult option = RunJoinbase(odd, {"--\x1B]0;title\x07"}, "");
  EXPECT_EQ(option.status, 64);
  EXPECT_TRUE(option.Said("joinbase: unknown option --\\x1B]0;title\\x07")) << option.errors;
  for (const ProcessResult* r : {&run, &option}) {
    EXPECT_EQ(r->errors.find_first_of("\x1B\x07\x9B"), std::string::npos) << r->errors;
  }
  std::filesystem::remove(odd);
}

TEST(Joinbase, InputEndingAtTheQuestionChangesNothing) {
  Directory d;
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "");
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(run.Showed("OK to continue?"));
  EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table);
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD"));
}

TEST(Joinbase, ASecondRunInTheSameDirectoryRefuses) {
  Directory d;
  const int fd = open(d.dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // as a first run holds it
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y");
  close(fd);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.Showed("Another JOINBASE is already working in this directory"));
  EXPECT_FALSE(d.dir.Exists("KVARDB.NEW")) << "touches nothing";
  EXPECT_FALSE(d.dir.Exists("KVARDB.OLD"));
}

// A power loss after the third rename: the next run offers to finish, and does; it ends
// as a merge, also when input ends at its last box.
TEST(Joinbase, AHalfDoneExchangeIsFinished) {
  for (const char* keys : {"y ", "y"}) {
    Directory d;
    ASSERT_EQ(RunJoinbase(d.dir.Path(), {}, "n").status, 0);
    const std::string new_table = d.dir.Read("KVARDB.NEW"), new_index = d.dir.Read("KVARNDX.NEW");
    for (const auto& [from, to] : {std::pair{"KVARDB.DAT", "KVARDB.OLD"},
                                   {"KVARNDX.DAT", "KVARNDX.OLD"},
                                   {"KVARDB.NEW", "KVARDB.DAT"}}) {
      std::filesystem::rename(d.dir / from, d.dir / to);
    }
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, keys);
    EXPECT_EQ(run.status, 0) << "a finished exchange is a merge\n" << run.output;
    EXPECT_TRUE(run.Showed("It left KVARDB.DAT, KVARNDX.NEW, KVARDB.OLD, KVARNDX.OLD."))
        << run.output;
    EXPECT_TRUE(run.Showed("Finish replacing your old database with the new one?"));
    EXPECT_TRUE(run.Showed("The exchange is finished: KVARDB.DAT and KVARNDX.DAT")) << run.output;
    EXPECT_TRUE(run.Showed("Your previous database is KVARDB.OLD and KVARNDX.OLD:"));
    EXPECT_FALSE(run.Showed("Backup file already exists"));
    EXPECT_TRUE(run.Said("the exchange that stopped part-way is finished")) << run.errors;
    EXPECT_EQ(d.dir.Read("KVARDB.DAT"), new_table);
    EXPECT_EQ(d.dir.Read("KVARNDX.DAT"), new_index);
    EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
    EXPECT_EQ(d.dir.Read("KVARNDX.OLD"), d.user_index);
    EXPECT_FALSE(d.dir.Exists("KVARNDX.NEW"));
  }
}

// The user removes what a merge answered no left, and their own index: the table beside
// the stale KVARNDX.NEW is no exchange left part-way, but a table without its index, and
// nothing tells the user to move it.
TEST(Joinbase, ATableBesideAStaleNewIndexIsNoExchangeLeftPartWay) {
  Directory d;
  ASSERT_EQ(RunJoinbase(d.dir.Path(), {}, "n").status, 0);
  std::filesystem::remove(d.dir / "KVARDB.NEW");
  std::filesystem::remove(d.dir / "KVARNDX.DAT");
  const auto before = Snapshot(d.dir);
  const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "yx");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_TRUE(run.Showed("KVARDB.DAT is here, but not its index KVARNDX.DAT:")) << run.output;
  EXPECT_FALSE(run.Showed("part-way")) << run.output;
  EXPECT_EQ(run.errors, "joinbase: refused: KVARDB.DAT is in " + d.dir.Path() +
                            ", but not its index KVARNDX.DAT: a table and its index are merged"
                            " together or not at all, and one without the other may be a copy"
                            " cut short. Put KVARNDX.DAT beside it, then run joinbase again.\n");
  EXPECT_TRUE(Snapshot(d.dir) == before);
  for (const std::vector<std::string>& other :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--undo"}}) {
    const ProcessResult again = RunJoinbase(d.dir.Path(), other, "y");
    EXPECT_FALSE(again.Said("part-way")) << other[0] << "\n" << again.errors;
    EXPECT_TRUE(Snapshot(d.dir) == before) << other[0];
  }
}

// While the question whether to finish waits, another program changes a file the
// exchange would rename, or puts one where it would rename to: what was checked is not
// what would be put in place, so nothing is renamed and the run says what changed
// (status 4), either way.
TEST(Joinbase, FilesChangedWhileTheFinishQuestionWaits) {
  const struct {
    const char* what;
    bool undo;
    std::vector<std::pair<const char*, const char*>> done;  // the renames the earlier run did
    std::function<void(TempDir&)> change;
    const char* said;
  } cases[] = {
      {"a merge half-way, its new table replaced",
       false,
       {{"KVARDB.DAT", "KVARDB.OLD"}, {"KVARNDX.DAT", "KVARNDX.OLD"}},
       [](TempDir& d) {
         d.Write("fresh", d.Read("KVARDB.NEW"));
         std::filesystem::rename(d / "fresh", d / "KVARDB.NEW");
       },
       "KVARDB.NEW was replaced by another file"},
      {"a merge after its third rename, a file where the new index goes",
       false,
       {{"KVARDB.DAT", "KVARDB.OLD"}, {"KVARNDX.DAT", "KVARNDX.OLD"}, {"KVARDB.NEW", "KVARDB.DAT"}},
       [](TempDir& d) { d.Write("KVARNDX.DAT", "another index"); },
       "KVARNDX.DAT appeared"},
      {"an undo after its first rename, the previous index (in lower case) written to",
       true,
       {{"KVARNDX.OLD", "kvarndx.old"}, {"KVARDB.DAT", "KVARDB.NEW"}},
       [](TempDir& d) { d.Write("kvarndx.old", d.Read("kvarndx.old") + std::string(512, '\0')); },
       "kvarndx.old was written to"},
  };
  for (const auto& c : cases) {
    Directory d;
    // A merge answered no leaves the new pair beside the user's; one answered yes, the
    // merged pair beside the previous one.
    ASSERT_EQ(RunJoinbase(d.dir.Path(), {"--quiet", c.undo ? "--yes" : "--no"}, "").status, 0);
    for (const auto& [from, to] : c.done) std::filesystem::rename(d.dir / from, d.dir / to);
    ExpectAChangeWhileAskedRenamesNothing(
        d.dir, c.undo ? std::vector<std::string>{"--undo"} : std::vector<std::string>{},
        c.undo ? "Finish putting your previous database back?"
               : "Finish replacing your old database with the new one?",
        c.change, c.said, c.what);
  }
}

// A half-done exchange in a directory that has the backup in lower case (a copy from a
// DOS disk) names it as the directory has it, whether it is finished or not.
TEST(Joinbase, AHalfDoneExchangeNamesTheBackupAsItIsNamed) {
  for (const char* keys : {"n", "y "}) {
    Directory d;
    ASSERT_EQ(RunJoinbase(d.dir.Path(), {"--quiet", "--no"}, "").status, 0);
    std::filesystem::rename(d.dir / "KVARDB.DAT", d.dir / "kvardb.old");
    std::filesystem::rename(d.dir / "KVARNDX.DAT", d.dir / "kvarndx.old");
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {}, keys);
    EXPECT_TRUE(run.Showed("It left KVARDB.NEW, KVARNDX.NEW, kvardb.old, kvarndx.old."))
        << run.output;
    if (keys[0] == 'n') {
      EXPECT_EQ(run.status, 2) << run.output;
      EXPECT_TRUE(run.Showed("Backup file already exists (kvardb.old)")) << run.output;
      EXPECT_TRUE(Snapshot(d.dir) == before);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Showed("Your previous database is kvardb.old and kvarndx.old:")) << run.output;
    EXPECT_TRUE(run.Said("Your previous database is kvardb.old and kvarndx.old.")) << run.errors;
    EXPECT_EQ(d.dir.Read("kvardb.old"), d.user_table);
    EXPECT_TRUE(d.dir.Exists("KVARDB.DAT") && d.dir.Exists("KVARNDX.DAT"));
  }
}

// What the run did, in words, on standard error after the last screen. --quiet leaves
// out the account of a merge or a no, never what went wrong or what the checks found.
TEST(Joinbase, TheSummaryAfterTheScreen) {
  const struct {
    const char* keys;
    std::function<void(TempDir&)> prepare;
    int status;
    std::vector<const char*> said;
    const char* quiet;  // what --quiet still says; nullptr: all of it
  } cases[] = {
      {"y",
       nullptr,
       0,
       {"joinbase: merged. KVARDB.DAT and KVARNDX.DAT in ",
        " now hold 5 companies: 3 from your database and 2 added from the supplied KVARDB.DEF; 2"
        " of its 4 were in yours already (your records of them were kept).",
        "joinbase: your previous database is now KVARDB.OLD and KVARNDX.OLD in ",
        "Keep them somewhere safe: they are your previous database, so never delete them."},
       ""},
      {"n",
       nullptr,
       0,
       {"joinbase: you answered no, so nothing was renamed: your database is as it was.",
        "The merged database (5 companies) is KVARDB.NEW and KVARNDX.NEW in "},
       ""},
      {"",
       nullptr,
       5,
       {"joinbase: standard input ended while a key was awaited.", "nothing was renamed"},
       nullptr},
      {" ",
       [](TempDir& dir) { dir.Write("KVARNDX.OLD", "backup"); },
       2,
       {"joinbase: refused: KVARNDX.OLD exists: it is part of the previous database",
        "never delete them"},
       nullptr},
      // Input that ends at the refusal's key leaves it a refusal.
      {"",
       [](TempDir& dir) { dir.Write("KVARDB.OLD", "backup"); },
       2,
       {"joinbase: refused: KVARDB.OLD exists"},
       nullptr},
      {" ",
       [](TempDir& dir) {
         std::string index = dir.Read("KVARNDX.DAT");
         index[512] = '\x7F';
         dir.Write("KVARNDX.DAT", index);
       },
       3,
       {"joinbase: stopped on a database error while copying the companies of KVARDB.DAT and"
        " KVARNDX.DAT into the new database: Opening index KVARNDX.DAT gave status 120 (the file"
        " is not a dBASE index, or is damaged; rebuild it with your dBASE program).",
        "joinbase: your database was not changed."},
       nullptr},
      {" ",
       [](TempDir& dir) {
         std::string table = dir.Read("KVARDB.DAT");
         table.resize(545 + 330);  // the index still names records 2 and 3
         dir.Write("KVARDB.DAT", table);
       },
       3,
       {"Reading record gave status 113 (the index names a record that the table does not"
        " have: the table was cut short, or the index is damaged"},
       nullptr},
      {"y",
       [](TempDir& dir) {
         unlink((dir / "KVARDB.DEF").c_str());
         unlink((dir / "KVARNDX.DEF").c_str());
         WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
                   {MakeCompany("OMEGA", "s")});
       },
       0,
       {"3 from your database and 1 added from the supplied KVARDB.DEF; none of its 1 were in"
        " yours already."},
       ""},
      // A company listed twice in the supplied table is one company the user has; one the
      // user's unique index left out as a later duplicate was kept once.
      {"y",
       [](TempDir& dir) {
         for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT", "KVARDB.DEF", "KVARNDX.DEF"}) {
           unlink((dir / name).c_str());
         }
         WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(),
                   {MakeCompany("ALPHA"), MakeCompany("BETA"), MakeCompany("ALPHA", "again")});
         WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
                   {MakeCompany("GAMMA"), MakeCompany("BETA"), MakeCompany("BETA", "again"),
                    MakeCompany("EPSILON"), MakeCompany("GAMMA", "again")},
                   false);
       },
       0,
       {" now hold 4 companies: 2 from your database and 2 added from the supplied KVARDB.DEF;"
        " 1 of its 5 were in yours already (your records of them were kept), and 2 repeated a"
        " company listed earlier in it. In your KVARDB.DAT, 1 record repeated a company listed"
        " earlier in it; each company was kept once."},
       ""},
      // Keys out of date lose nothing; they are said even after --quiet.
      {"y",
       [](TempDir& dir) {
         WriteIndex(dir / "KVARNDX.DAT", "COMPANY", 31, true,
                    {{"ALPHA", 3}, {"BETA", 2}, {"DELTA", 1}});
       },
       0,
       {"joinbase: merged."},
       "joinbase: KVARNDX.DAT was out of date: 2 of its entries have keys that do not match"
       " their records. The entry for record 3 has the key ALPHA while the record's COMPANY is"
       " BETA. No company was lost: the new index is built from the records.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> said;  // with no option, -q and --qui
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-q"}, {"--qui"}}) {
      Directory d;
      if (c.prepare) c.prepare(d.dir);
      const ProcessResult run = RunJoinbase(d.dir.Path(), options, c.keys);
      EXPECT_EQ(run.status, c.status) << c.keys << "\n" << run.errors;
      std::string errors = run.errors;  // the directory's name aside, the runs say the same
      for (size_t at; (at = errors.find(d.dir.Path())) != std::string::npos;) {
        errors.replace(at, d.dir.Path().size(), "DIR");
      }
      said.push_back(errors);
    }
    for (const char* text : c.said) {
      EXPECT_NE(said[0].find(text), std::string::npos) << text << "\n" << said[0];
    }
    const std::string quiet = c.quiet != nullptr ? c.quiet : said[0];
    EXPECT_EQ(said[1], quiet) << c.keys;
    EXPECT_EQ(said[2], quiet) << c.keys;
  }
}

// Each diagnostic is one line of its own that says whose it is, so that a script can
// search for it and a person copy a path in it whole, however long.
TEST(Joinbase, OneDiagnosticALine) {
  TempDir parent;
  const std::string deep = parent / (std::string(90, 'd') + " with blanks");
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  WritePair(parent / "KVARDB.DAT", parent / "KVARNDX.DAT", CurrentLayout(), Firms(0, 3));
  for (const char* name : {"KVARDB.DAT", "KVARNDX.DAT"}) {
    std::filesystem::rename(parent / name, deep + "/" + name);
  }
  const ProcessResult merged = RunJoinbase(deep, {}, "y");
  std::filesystem::remove(deep + "/KVARNDX.DAT");
  const ProcessResult refused = RunJoinbase(deep, {}, " ");
  for (const ProcessResult* run : {&merged, &refused}) {
    EXPECT_NE(run->errors, "");
    std::istringstream lines(run->errors);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.rfind("joinbase: ", 0), 0u) << line;
    }
  }
  EXPECT_TRUE(merged.Said(" in " + deep + " now hold 3 companies")) << merged.errors;
  EXPECT_TRUE(merged.Said(" and KVARNDX.OLD in " + deep + ". Keep them")) << merged.errors;
  EXPECT_EQ(refused.status, 2);
}

TEST(Joinbase, PerlXBaseReadsTheMergedPairInKeyOrder) {
  Directory d;
  ASSERT_EQ(RunJoinbase(d.dir.Path(), {}, "y").status, 0);
  FILE* pipe = popen(("perl " + std::string(JB_SOURCE_DIR) + "/tests/interop/walk_index.pl " +
                      (d.dir / "KVARDB.DAT") + " " + (d.dir / "KVARNDX.DAT"))
                         .c_str(),
                     "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(
      out,
      "records 5\nALPHA|1|ALPHA\nBETA|2|BETA\nDELTA|3|DELTA\nEPSILON|4|EPSILON\nGAMMA|5|GAMMA\n");
}

}  // namespace
}  // namespace jb::test
