// joinbase's command line as Linux programs take theirs: options anywhere, abbreviated,
// ended by `--`, one directory operand, --yes and --no for scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "joinbase_directory.h"
#include "support/joinbase_process.h"

namespace jb::test {
namespace {

TEST(CommandLine, HelpAndVersionLeaveTheScreenAlone) {
  TempDir dir;
  for (const char* option : {"--help", "-h", "--he"}) {
    const ProcessResult help = RunJoinbase(dir.Path(), {"/DEBUG", option, "--bogus"}, "");
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.output.rfind("Usage: joinbase [OPTION]... [DIR]\n", 0), 0u) << help.output;
    EXPECT_TRUE(help.Showed("Exit status:")) << option;
    EXPECT_EQ(help.errors, "") << option;
  }
  for (const char* option : {"--version", "--vers"}) {
    const ProcessResult version = RunJoinbase(dir.Path(), {option}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("joinbase " JOINBASE_VERSION "\nCopyright (C) ", 0), 0u)
        << version.output;
    EXPECT_TRUE(version.Showed("MIT licence")) << version.output;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // Help that cannot be written is no success; nor is a check's report.
  Directory d;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--help"}, {"--version"}, {"--check", d.dir.Path()}}) {
    const ProcessResult run =
        RunProgram("joinbase", d.dir.Path(), options, "", {}, {.output_full = true});
    EXPECT_EQ(run.status, 74) << options[0];
    EXPECT_EQ(run.errors, "joinbase: cannot write to standard output: No space left on device\n");
  }
}

// A mistake on the command line gets the usage line and status 64, and nothing is
// touched: not this directory, nor one named.
TEST(CommandLine, MistakesTouchNothing) {
  Directory d;
  d.dir.Write("A FILE", "not a directory");
  const struct {
    std::vector<std::string> arguments;
    const char* said;
  } cases[] = {
      {{"--bogus"}, "joinbase: unknown option --bogus"},
      {{"--QUIET"}, "joinbase: unknown option --QUIET"},
      {{"-qx"}, "joinbase: unknown option -x"},
      {{"--yes=1"}, "joinbase: unknown option --yes=1"},
      {{"--y", "--no"}, "joinbase: --yes and --no answer one question: give one of them"},
      {{"--check", "--undo"}, "joinbase: --check and --undo are two commands: give one of them"},
      {{"--check", "--yes"}, "joinbase: --check asks nothing, so --yes and --no have no place"},
      {{d.dir.Path(), "."}, "joinbase: one directory at most, not "},
      {{"extra", "/Debug"}, "joinbase: extra is not there"},
      {{"A FILE"}, "joinbase: A FILE is not a directory"},
      {{"--", "/DEBUG"}, "joinbase: /DEBUG is not there"},  // after --, only a name
      {{"-"}, "joinbase: - is not there"},
  };
  for (const auto& c : cases) {
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), c.arguments, "y");
    EXPECT_EQ(run.status, 64) << c.said;
    EXPECT_EQ(run.output, "") << c.said;
    EXPECT_EQ(run.errors.rfind(c.said, 0), 0u) << run.errors;
    EXPECT_TRUE(
        run.Said("\njoinbase: usage: joinbase [OPTION]... [DIR] (joinbase --help tells "
                 "more)\n"))
        << run.errors;
    EXPECT_EQ(Snapshot(d.dir), before) << c.said;
  }
}

// joinbase DIR works in DIR as if started there: its files, its lock, the paths the
// summary names. The directory it was started in is left alone.
TEST(CommandLine, ADirectoryOperandIsWhereItWorks) {
  Directory d, elsewhere;
  const ProcessResult run =
      RunJoinbase(elsewhere.dir.Path(), {"--qu", d.dir.Path(), "/debug"}, "y");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("Created database KVARDB.NEW, reclen= 330")) << "/DEBUG after it too";
  EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table);
  EXPECT_EQ(ReadTable(d.dir / "KVARDB.DAT").size(), 5u);
  EXPECT_FALSE(elsewhere.dir.Exists("KVARDB.NEW"));
  EXPECT_FALSE(elsewhere.dir.Exists("KVARDB.OLD"));

  const ProcessResult declined = RunJoinbase(elsewhere.dir.Path(), {d.dir.Path()}, " ");
  EXPECT_EQ(declined.status, 2);
  EXPECT_TRUE(declined.Said("joinbase: refused: KVARDB.OLD exists")) << declined.errors;
  std::filesystem::remove(d.dir / "KVARDB.OLD");
  std::filesystem::remove(d.dir / "KVARNDX.OLD");
  // Relative to where it was started, and locked as a run there would be.
  const int fd = open(d.dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  const ProcessResult locked =
      RunJoinbase(elsewhere.dir.Path(),
                  {std::filesystem::relative(d.dir.Path(), elsewhere.dir.Path()).string()}, "y");
  close(fd);
  EXPECT_EQ(locked.status, 2);
  EXPECT_TRUE(locked.Showed("Another JOINBASE is already working in this directory"));

  const ProcessResult named = RunJoinbase(elsewhere.dir.Path(), {d.dir.Path() + "/"}, "n");
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(named.Said("is KVARDB.NEW and KVARNDX.NEW in " + d.dir.Path() + ";")) << named.errors;
  EXPECT_EQ(elsewhere.dir.Read("KVARDB.DAT"), elsewhere.user_table);
}

// After `--` a word is a name, whatever it begins with.
TEST(CommandLine, TwoDashesEndTheOptions) {
  TempDir parent;
  const std::string odd = parent / "--yes";
  ASSERT_TRUE(std::filesystem::create_directory(odd));
  WritePair(parent / "KVARDB.DEF", parent / "KVARNDX.DEF", CurrentLayout(), Firms(0, 3));
  std::filesystem::rename(parent / "KVARDB.DEF", odd + "/KVARDB.DEF");
  std::filesystem::rename(parent / "KVARNDX.DEF", odd + "/KVARNDX.DEF");
  const ProcessResult run = RunJoinbase(parent.Path(), {"--", "--yes"}, "n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("(Y=Yes or N=No)? N")) << "asked, not answered by --yes";
  EXPECT_EQ(ReadTable(odd + "/KVARDB.NEW").size(), 3u);
}

// --yes and --no answer "OK to continue?" without reading a key: the box stands with
// the answer as if typed.
TEST(CommandLine, YesAndNoAnswerTheQuestion) {
  for (const char* option : {"--yes", "--ye", "--no"}) {
    Directory d;
    const bool yes = option[2] == 'y';
    const ProcessResult run = RunJoinbase(d.dir.Path(), {option}, "");
    EXPECT_EQ(run.status, 0) << option << "\n" << run.errors;
    EXPECT_TRUE(run.Showed("OK to continue?")) << option;
    EXPECT_TRUE(run.Showed(yes ? "(Y=Yes or N=No)? Y" : "(Y=Yes or N=No)? N")) << run.output;
    EXPECT_EQ(d.dir.Exists("KVARDB.OLD"), yes) << option;
    EXPECT_EQ(d.dir.Exists("KVARDB.NEW"), !yes) << option;
    EXPECT_TRUE(run.Said(yes ? "joinbase: merged." : "joinbase: you answered no")) << run.errors;
  }
  // The box of records left out before the question waits for no key either.
  Directory d;
  WriteIndex(d.dir / "KVARNDX.DAT", "CITY", 20, true, {{"CIT uBETA", 3}, {"CIT uDELTA", 1}});
  const ProcessResult run = RunJoinbase(d.dir.Path(), {"--yes"}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("1 record of KVARDB.DAT is not in its index KVARNDX.DAT")) << run.output;
  EXPECT_TRUE(run.Said("joinbase: 1 record of KVARDB.DAT was not in its index")) << run.errors;
  EXPECT_EQ(ReadTable(d.dir / "KVARDB.DAT").size(), 4u);
}

// Whether to finish an exchange an earlier run left part-way is for a person to decide:
// --yes and --no do not answer it.
TEST(CommandLine, YesAndNoLeaveAHalfDoneExchangeToAPerson) {
  for (const char* option : {"--yes", "--no"}) {
    Directory d;
    ASSERT_EQ(RunJoinbase(d.dir.Path(), {}, "n").status, 0);
    std::filesystem::rename(d.dir / "KVARDB.DAT", d.dir / "KVARDB.OLD");
    const auto before = Snapshot(d.dir);
    const ProcessResult run = RunJoinbase(d.dir.Path(), {option}, "");
    EXPECT_EQ(run.status, 2) << option << "\n" << run.errors;
    EXPECT_TRUE(run.Showed("An earlier JOINBASE stopped part-way through replacing your"));
    EXPECT_TRUE(run.Said("run joinbase once without them and answer its question")) << run.errors;
    EXPECT_FALSE(run.Showed("Finish replacing")) << option;
    EXPECT_EQ(Snapshot(d.dir), before) << option;
  }
}

}  // namespace
}  // namespace jb::test
