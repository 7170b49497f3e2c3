// What the system refuses (a file's permissions, the descriptors, DBFILES, a file's size,
// a read-only file system), said by joinbase as what it is: never as damage, never as
// another limit than the one to raise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "joinbase_directory.h"
#include "support/joinbase_process.h"

namespace jb::test {
namespace {

// A directory after a merge that was answered yes: the merged pair, the previous one as
// .OLD, the supplied one.
struct Merged : Directory {
  Merged() { EXPECT_EQ(RunJoinbase(dir.Path(), {"--yes", "--quiet"}, "").status, 0); }
};

void Unreadable(TempDir& dir, const char* name) {
  chmod((dir / name).c_str(), 0);
}

// A file that cannot be opened or read says nothing of its bytes: the run ends as on a
// database error (status 3) in the words of what refused it, renaming nothing, for
// --undo, --check and a run that finds an exchange left part-way alike.
TEST(Limits, APairThatCannotBeReadIsNotCalledDamaged) {
  const StartedWith as_another_user{.bound_by_permissions = true};
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(TempDir&)> make;
    std::vector<std::string> environment;
    StartedWith start;
    const char* said;  // on standard error, or for --check on standard output
  } cases[] = {
      {"--undo with one handle",
       {"--undo", "--yes"},
       nullptr,
       {"DBFILES=6"},
       {},
       "joinbase: stopped on a database error while checking KVARDB.OLD and KVARNDX.OLD: Opening "
       "database KVARDB.OLD gave status 4 (too many files are open; raise DBFILES).\n"
       "joinbase: nothing was renamed: your files are as they were.\n"},
      {"--undo, the previous table not to be read",
       {"--undo", "--yes"},
       [](TempDir& d) { Unreadable(d, "KVARDB.OLD"); },
       {},
       as_another_user,
       "Opening database KVARDB.OLD gave status 5 (access was denied: see the permissions of the "
       "files and of the directory).\n"},
      {"an exchange left part-way, with one handle",
       {},
       [](TempDir& d) { std::filesystem::rename(d / "KVARNDX.DAT", d / "KVARNDX.NEW"); },
       {"DBFILES=6"},
       {},
       "joinbase: stopped on a database error while checking KVARDB.DAT and KVARNDX.NEW: Opening "
       "index KVARNDX.NEW gave status 4 (too many files are open; raise DBFILES).\n"},
      {"--check with one handle",
       {"--check"},
       nullptr,
       {"DBFILES=6"},
       {},
       "KVARDB.DAT and KVARNDX.DAT: could not be checked: Opening database KVARDB.DAT gave status 4"
       " (too many files are open; raise DBFILES).\n"},
      {"--check, the index not to be read",
       {"--check"},
       [](TempDir& d) { Unreadable(d, "KVARNDX.DEF"); },
       {},
       as_another_user,
       "KVARDB.DEF and KVARNDX.DEF: could not be checked: Opening index KVARNDX.DEF gave status 5 "
       "(access was denied: see the permissions of the files and of the directory).\n"},
      // The rest of the pair is checked; what was not is said.
      {"--check without a handle for the searches",
       {"--check"},
       nullptr,
       {"DBFILES=7"},
       {},
       "KVARDB.DAT and KVARNDX.DAT: sound as far as it was checked: 5 records, and the index"
       " agrees with them.\n"
       "KVARDB.DAT and KVARNDX.DAT: its keys were not looked up by a search: Opening index "
       "KVARNDX.DAT again, for the searches gave status 4 (too many files are open; raise "
       "DBFILES).\n"},
      {"--check past the descriptors",
       {"--check"},
       nullptr,
       {},
       {.open_files_limit = 5},
       "gave status 128 (the system lets the process open no more files: raise its limit of open"
       " files (ulimit -n)).\n"},
  };
  for (const auto& c : cases) {
    if (kProgramsSanitized && c.start.open_files_limit >= 0) continue;
    Merged d;
    if (c.make) c.make(d.dir);
    const auto before = Snapshot(d.dir);
    const ProcessResult run =
        RunProgram("joinbase", d.dir.Path(), c.arguments, "y", c.environment, c.start);
    if (run.status == kCannotStartSo) GTEST_SKIP() << "root cannot give up its powers here";
    EXPECT_EQ(run.status, 3) << c.what << "\n" << run.output << run.errors;
    const bool check = !c.arguments.empty() && c.arguments[0] == "--check";
    EXPECT_NE((check ? run.output : run.errors).find(c.said), std::string::npos)
        << c.what << "\n"
        << run.output << run.errors;
    for (const char* untrue : {"damaged", "not sound", "finding"}) {
      EXPECT_FALSE(run.Showed(untrue) || run.Said(untrue)) << c.what << ": " << untrue;
    }
    EXPECT_EQ(run.Showed("A database processing error has occurred."), !check) << c.what;
    EXPECT_EQ(Snapshot(d.dir), before) << c.what;
  }
}

// Past `ulimit -n` the process may open no more files, whatever DBFILES allows: that is
// the limit the words name, wherever the run meets it.
TEST(Limits, TheDescriptorLimitIsNotDbfiles) {
  if (kProgramsSanitized) GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
  bool met = false;
  for (const long long limit : {5, 6, 7, 8, 9}) {
    Directory d;
    const ProcessResult run =
        RunProgram("joinbase", d.dir.Path(), {"--yes"}, "", {}, {.open_files_limit = limit});
    EXPECT_FALSE(run.Said("DBFILES")) << limit << ": " << run.errors;
    if (run.status == 0) continue;
    met = true;
    EXPECT_TRUE(run.status == 2 || run.status == 3) << limit << ": " << run.errors;
    EXPECT_TRUE(
        run.Said("the system lets the process open no more files: raise its limit of open"
                 " files (ulimit -n)"))
        << limit << ": " << run.errors;
    EXPECT_EQ(d.dir.Read("KVARDB.DAT"), d.user_table) << limit;
    EXPECT_FALSE(d.dir.Exists("KVARDB.OLD")) << limit;
  }
  EXPECT_TRUE(met) << "some limit is too low for a merge";
}

// On a read-only file system nothing can be renamed, removed or created: each says that
// the disk is write-protected, never that permission was denied.
TEST(Limits, AReadOnlyFileSystemIsSaidSo) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(Directory&)> make;
    int status;
    const char* said;
  } cases[] = {
      {"--undo renames",
       {"--undo", "--yes"},
       [](Directory& d) { EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--yes"}, "").status, 0); },
       4,
       "Renaming KVARDB.DAT to KVARDB.NEW failed (error 70: Disk write-protected (a read-only file"
       " system))"},
      {"a stale .NEW is removed",
       {"--yes"},
       [](Directory& d) { EXPECT_EQ(RunJoinbase(d.dir.Path(), {"--no"}, "").status, 0); },
       2,
       "KVARDB.NEW, left by an earlier run, cannot be removed: Disk write-protected (a read-only"
       " file system) (error 70)"},
      {"the new pair is created",
       {"--yes"},
       [](Directory&) {},
       3,
       "gave status 19 (the disk is write-protected (a read-only file system))"},
  };
  for (const auto& c : cases) {
    Directory d;
    c.make(d);
    const auto before = Snapshot(d.dir);
    const ProcessResult run =
        RunProgram("joinbase", d.dir.Path(), c.arguments, "", {}, {.read_only_directory = true});
    if (run.status == kCannotStartSo) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors;
    EXPECT_TRUE(run.Said(c.said)) << c.what << "\n" << run.errors;
    EXPECT_FALSE(run.Said("Permission denied") || run.Said("permission")) << run.errors;
    EXPECT_EQ(Snapshot(d.dir), before) << c.what;
  }
}

}  // namespace
}  // namespace jb::test
