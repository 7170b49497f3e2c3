// The programs and the printer of Linux, with a stand-in that records how it was run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "pc/outside/posix_printer.h"
#include "pc/outside/posix_programs.h"
#include "support/stand_in.h"

namespace jb::test {
namespace {

using Runs = std::vector<std::vector<std::string>>;

// A directory for PATH that holds the stand-in under the given names.
void LinkStandIn(const TempDir& dir, std::initializer_list<const char*> names) {
  // ASSERT_EQ returns from the function it stands in, so this helper has to be void; a failure
  // ends the helper but not the test that called it.
  for (const char* name : names) ASSERT_EQ(symlink(StandInPath().c_str(), (dir / name).c_str()), 0);
}

TEST(PosixPrograms, ArgumentsArriveAsGivenNeverThroughAShell) {
  TempDir dir;
  // A shell would split, unquote, substitute, expand or redirect these, and would drop the empty
  // one. The recorded run must list the same eight strings.
  const std::vector<std::string> arguments = {
      "C: A:", "it's \"quoted\"", "a;b", "$(touch RAN)", "`touch RAN`", "", "*", "x > RAN"};
  ScopedEnvironment record("JB_STAND_IN_RECORD", dir / "record");
  ScopedEnvironment program("KVARNIX_DISKDUP", StandInPath());
  ScopedEnvironment status_wanted("JB_STAND_IN_EXIT", "7");
  pc::PosixPrograms programs;
  int status = 0;
  // The return value says whether the program could be run; its own exit status, 7 here, comes
  // back separately.
  ASSERT_EQ(programs.Run("DISKDUP", arguments, {}, status), 0);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(StandInRuns(dir / "record"), Runs{arguments});
  EXPECT_FALSE(dir.Exists("RAN"));
}

TEST(PosixPrograms, DiskdupIsFoundByItsVariableOrOnThePath) {
  const struct {
    std::initializer_list<const char*> on_path;
    bool variable;
    int error;
  } cases[] = {
      {{"DISKDUP"}, false, 0},
      {{"diskdup"}, false, 0},
      {{}, true, 0},
      {{}, false, ENOENT},
  };
  for (const auto& c : cases) {
    TempDir dir;
    LinkStandIn(dir, c.on_path);
    ScopedEnvironment record("JB_STAND_IN_RECORD", dir / "record");
    // PATH holds only the temporary directory, so a program of that name installed on the machine
    // cannot be found instead.
    ScopedEnvironment path("PATH", dir.Path());
    ScopedEnvironment program(
        "KVARNIX_DISKDUP", c.variable ? std::optional<std::string>(StandInPath()) : std::nullopt);
    pc::PosixPrograms programs;
    int status = -1;
    EXPECT_EQ(programs.Run("DISKDUP", {"C:", "A:", "0"}, {}, status), c.error);
    // When nothing is found the record must stay empty: Runs{} is no run at all.
    const Runs expected = c.error == 0 ? Runs{{"C:", "A:", "0"}} : Runs{};
    EXPECT_EQ(StandInRuns(dir / "record"), expected);
  }
  ScopedEnvironment program("KVARNIX_DISKDUP", "/nowhere/diskdup");
  int status = 0;
  EXPECT_EQ(pc::PosixPrograms().Run("DISKDUP", {}, {}, status), ENOENT) << "no search beyond it";
}

TEST(PosixPrograms, CommandIsTheUsersShell) {
  TempDir dir;
  ScopedEnvironment record("JB_STAND_IN_RECORD", dir / "record");
  ScopedEnvironment shell("SHELL", StandInPath());
  int status = -1;
  ASSERT_EQ(pc::PosixPrograms().Run("COMMAND", {}, {}, status), 0);
  EXPECT_EQ(status, 0);
  // One run with no arguments, as opposed to Runs{}, which would mean that the shell was not
  // started.
  EXPECT_EQ(StandInRuns(dir / "record"), Runs{{}});
  // Set over the earlier value in the same scope; the two are undone in reverse order, so the
  // original SHELL comes back last.
  ScopedEnvironment broken("SHELL", dir / "no-shell");
  EXPECT_EQ(pc::PosixPrograms().Run("COMMAND", {}, {}, status), ENOENT);
}

// Prints text as one job and returns an empty string, or the reason the open failed. In that case
// close_result keeps its old value, so it means something only after an empty result. The close is
// reported separately because a spooler's failure shows only there.
std::string Printed(pc::Printer& printer, const std::string& text, int& close_result) {
  std::unique_ptr<pc::DeviceStream> stream;
  if (const int err = printer.Open(stream); err != 0) return "open failed: " + std::to_string(err);
  EXPECT_EQ(stream->Write(text), 0);
  close_result = stream->Close();
  return "";
}

TEST(PosixPrinter, Lpt1NamedByItsVariableIsAppendedToOrCreated) {
  TempDir dir;
  dir.Write("printer", "earlier page\r\n");
  pc::PosixPrinter printer;
  int closed = -1;
  {
    ScopedEnvironment lpt1("KVARNIX_LPT1", dir / "printer");
    EXPECT_EQ(Printed(printer, "a line\r\n\x0C", closed), "");
    EXPECT_EQ(closed, 0);
    // The old page is still in front, and CR LF and the form feed 0Ch arrive as plain bytes.
    EXPECT_EQ(dir.Read("printer"), "earlier page\r\na line\r\n\x0C");
  }
  {
    ScopedEnvironment lpt1("KVARNIX_LPT1", dir / "new-printer");
    EXPECT_EQ(Printed(printer, "first", closed), "");
    EXPECT_EQ(dir.Read("new-printer"), "first");
  }
  // A missing file is created, but a missing directory on the way to it is not.
  ScopedEnvironment lpt1("KVARNIX_LPT1", dir / "missing/printer");
  EXPECT_EQ(Printed(printer, "x", closed), "open failed: " + std::to_string(ENOENT));
}

TEST(PosixPrinter, WithoutItsVariableTheSpoolerGetsOneJobForEachOpen) {
  TempDir dir;
  LinkStandIn(dir, {"lp"});
  ScopedEnvironment lpt1("KVARNIX_LPT1", std::nullopt);
  ScopedEnvironment path("PATH", dir.Path());
  ScopedEnvironment record("JB_STAND_IN_RECORD", dir / "record");
  pc::PosixPrinter printer;
  int closed = -1;
  EXPECT_EQ(Printed(printer, "page one\r\n", closed), "");
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(Printed(printer, "page two\r\n", closed), "");
  // Two opens give two runs with their own input, so jobs are neither merged nor passed as
  // arguments.
  EXPECT_EQ(StandInRuns(dir / "record"), (Runs{{"input:page one\r\n"}, {"input:page two\r\n"}}));
  {
    ScopedEnvironment failing("JB_STAND_IN_EXIT", "1");
    // The write is accepted, since the spooler's exit status is known only once its input has
    // ended.
    EXPECT_EQ(Printed(printer, "refused\r\n", closed), "");
    EXPECT_EQ(closed, EIO) << "a spooler that fails fails the close";
    EXPECT_EQ(Printed(printer, "", closed), "");
    EXPECT_EQ(closed, 0) << "but not when it was given nothing";
  }
  // With no lp to be found, the error must come from the open, before any text is accepted.
  ScopedEnvironment no_spooler("PATH", dir / "nothing-here");
  EXPECT_EQ(Printed(printer, "x", closed), "open failed: " + std::to_string(ENOENT));
}

}  // namespace
}  // namespace jb::test
