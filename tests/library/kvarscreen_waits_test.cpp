// kvarscreen where a wait could last for ever: pipes and devices for files and the
// printer, a printer that takes no more, a line without end, closed input, Ctrl-C while
// another program has the terminal, and standard output sent elsewhere. A hang is killed
// after a bound and fails; nothing waits on a clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/joinbase_process.h"
#include "support/temp_dir.h"
#include "support/terminal_session.h"

namespace jb::test {
namespace {

std::vector<std::string> Terminal(const std::string& term = "xterm",
                                  const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = {"TERM=" + term, "LC_ALL=C.UTF-8"};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

TEST(KvarscreenWaits, PipesAndDevicesAreRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  for (const std::string& file : {dir / "pipe", std::string("/dev/zero")}) {
    const ProcessResult view = RunProgram("kvarscreen", dir.Path(), {"view", file}, "k");
    EXPECT_EQ(view.status, 3) << file;
    EXPECT_EQ(view.errors, "kvarscreen: Path/File access error (error 75)\n") << file;
  }
  // A printer that is a pipe nobody reads.
  const ProcessResult print =
      RunProgram("kvarscreen", dir.Path(), {"print", "a"}, "y", {"KVARNIX_LPT1=" + (dir / "pipe")});
  EXPECT_EQ(print.status, 3);
  EXPECT_EQ(print.errors, "kvarscreen: Device unavailable (error 68)\n");
}

TEST(KvarscreenWaits, ClosedInputIsAnEndOfInput) {
  TempDir dir;
  const ProcessResult run =
      RunProgram("kvarscreen", dir.Path(), {"key"}, "", {}, {.input_closed = true});
  EXPECT_EQ(run.status, 5) << run.errors;
  EXPECT_EQ(run.output.find("code:"), std::string::npos);
}

// The program is in a wait that would not end by itself; the signal ends it, by itself,
// once the terminal is given back.
void ExpectEndedBy(TerminalSession& session, int signal) {
  session.Signal(signal);
  EXPECT_EQ(session.Finish(), 128 + signal);
  EXPECT_EQ(session.EndSignal(), signal);
}

TEST(KvarscreenWaits, APrinterThatTakesNoMoreYieldsToASignal) {
  TempDir dir;
  const std::string pipe = dir / "printer";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Far more than the pipe holds.
  const std::string page(100000, 'x');
  TerminalSession session(dir.Path(), Terminal("xterm", {"KVARNIX_LPT1=" + pipe}), 25, 80,
                          {"kvarscreen", "print", page, page, page, page});
  ASSERT_TRUE(session.WaitFor("Ready to print?")) << session.Output();
  session.Type("y");
  // Printing has begun; from here on nobody reads.
  pollfd printed = {reader, POLLIN, 0};
  ASSERT_EQ(poll(&printed, 1, 30000), 1);
  char some[4096];
  ASSERT_GT(read(reader, some, sizeof some), 0);
  ExpectEndedBy(session, SIGTERM);
  close(reader);
}

// What a process has read so far, as /proc counts it.
long long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return -1;
}

TEST(KvarscreenWaits, ALineWithoutEndYieldsToASignal) {
  TempDir dir;
  std::string page;
  // A page and a line, then the line without end: the question between the pages is
  // asked before it is read.
  for (int i = 1; i <= 23; ++i) page += "line " + std::to_string(i) + "\r\n";
  dir.Write("huge", page);
  // Then a terabyte of zeros, without a line end: read through, it would take hours.
  if (truncate((dir / "huge").c_str(), 1LL << 40) != 0) GTEST_SKIP() << "no sparse files here";
  TerminalSession session(dir.Path(), Terminal(), 25, 80, {"kvarscreen", "view", "huge"});
  ASSERT_TRUE(session.WaitFor("Press any key to continue, or ESC to exit...")) << session.Output();
  session.Type("k");
  // The signal must come while the line is read, not while the key is awaited: once the
  // program has read far more than the page.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (BytesRead(session.Pid()) < (64 << 20) && std::chrono::steady_clock::now() < deadline) {
  }
  ExpectEndedBy(session, SIGTERM);
}

// A script that waits for a line from the terminal, standing for DISKDUP or a shell.
std::string WaitingScript(const TempDir& dir, const std::string& says) {
  const std::string path = dir / "waits";
  dir.Write("waits", "#!/bin/sh\necho " + says + "\nread line\n");
  chmod(path.c_str(), 0755);
  return path;
}

// Ctrl-C while DISKDUP has the terminal ends DISKDUP, and the menu comes back.
TEST(KvarscreenWaits, CtrlCWhileDiskdupRunsIsItsAlone) {
  TempDir dir;
  const std::string diskdup = WaitingScript(dir, "diskdup-waits");
  TerminalSession session(dir.Path(), Terminal("xterm", {"KVARNIX_DISKDUP=" + diskdup}), 25, 80,
                          {"kvarscreen", "backup"});
  ASSERT_TRUE(session.WaitFor("Do you have a pre-formatted diskette ready?")) << session.Output();
  session.Type("y");
  ASSERT_TRUE(session.WaitFor("DUPLICATION MENU"));
  session.Type("a");
  ASSERT_TRUE(session.WaitFor("Please enter FROM and TO disk drive information"));
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitFor("diskdup-waits")) << session.Output();
  session.Type("\x03");
  ASSERT_TRUE(session.WaitFor("DUPLICATION MENU")) << "the menu comes back";
  session.Type("\x1b");
  EXPECT_EQ(session.Finish(), 0);
}

// A shell without job control shares the process group: Ctrl-C is for it, on either
// screen. kill sent to kvarscreen alone asks the shell to end too, and ends kvarscreen
// by the signal once it has.
TEST(KvarscreenWaits, WhileTheShellRunsCtrlCIsItsAndAKillIsPassedOnToIt) {
  for (const char* term : {"xterm", "dumb"}) {
    for (const bool typed : {true, false}) {
      TempDir dir;
      const std::string shell = WaitingScript(dir, "shell-waits");
      TerminalSession session(dir.Path(), Terminal(term, {"SHELL=" + shell}), 25, 80,
                              {"kvarscreen", "shell"});
      ASSERT_TRUE(session.WaitFor("shell-waits")) << term << ": " << session.Output();
      if (!typed) {
        ExpectEndedBy(session, SIGTERM);
        continue;
      }
      session.Type("\x03");
      EXPECT_EQ(session.Finish(), 0) << term;
      EXPECT_EQ(session.EndSignal(), 0) << term;
    }
  }
}

// The menu is drawn where the keys are typed; standard output gets the results alone,
// be it a file or another terminal.
TEST(KvarscreenWaits, WithOutputElsewhereTheScreenIsOnTheTerminalTypedOn) {
  TempDir dir;
  int other_master = -1, other_terminal = -1;
  ASSERT_EQ(openpty(&other_master, &other_terminal, nullptr, nullptr, nullptr), 0);
  for (const std::string& output : {dir / "out", std::string(ttyname(other_terminal))}) {
    TerminalSession session(dir.Path(), Terminal(), 25, 80,
                            {"kvarscreen", "menu", "PICK ONE", "first", "second"}, output);
    ASSERT_TRUE(session.WaitFor("PICK ONE")) << output << ": " << session.Output();
    session.Type("b");
    EXPECT_EQ(session.Finish(), 0) << output;
  }
  EXPECT_EQ(dir.Read("out"), "choice: 1\n");
  char got[256] = {};
  pollfd results = {other_master, POLLIN, 0};
  ASSERT_EQ(poll(&results, 1, 30000), 1);
  ASSERT_GT(read(other_master, got, sizeof got - 1), 0);
  EXPECT_EQ(std::string(got), "choice: 1\r\n") << "the other terminal got the results alone";
  close(other_master);
  close(other_terminal);
}

}  // namespace
}  // namespace jb::test
