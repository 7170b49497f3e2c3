// joinbase on a terminal: the real program on a pseudo-terminal of its own; and as a
// Linux process meets it: pipes and devices where its files should be, closed standard
// streams, a file size limit, standard output sent elsewhere while a person types the
// keys. What it writes is read as it comes; a hang is killed after a bound and fails;
// nothing waits on a clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/company_pairs.h"
#include "support/joinbase_process.h"
#include "support/temp_dir.h"
#include "support/terminal_session.h"

namespace jb::test {
namespace {

const char kNotice[] = "Please make the window at least 80 columns by 25 rows.";

// The user's pair and the supplied one, three companies each (BETA in both); the user's
// may have more.
struct Directory {
  explicit Directory(int user_companies = 3) {
    std::vector<Company> user = {MakeCompany("DELTA"), MakeCompany("ALPHA"), MakeCompany("BETA")};
    for (int i = 3; i < user_companies; ++i)
      user.push_back(MakeCompany("FIRM " + std::to_string(i)));
    WritePair(dir / "KVARDB.DAT", dir / "KVARNDX.DAT", CurrentLayout(), user);
    WritePair(dir / "KVARDB.DEF", dir / "KVARNDX.DEF", CurrentLayout(),
              {MakeCompany("GAMMA"), MakeCompany("BETA"), MakeCompany("EPSILON")});
    user_table = dir.Read("KVARDB.DAT");
  }
  // The user's pair as it was, not replaced.
  bool Untouched() const {
    return dir.Read("KVARDB.DAT") == user_table && !dir.Exists("KVARDB.OLD") &&
           !dir.Exists("KVARNDX.OLD");
  }
  // Replaced by the merge of the three and the three.
  bool Merged() const {
    return dir.Read("KVARDB.OLD") == user_table && ReadTable(dir / "KVARDB.DAT").size() == 5;
  }
  TempDir dir;
  std::string user_table;
};

// A terminal curses can drive, in a UTF-8 locale unless the test says otherwise.
std::vector<std::string> Terminal(const char* term, const char* locale = "C.UTF-8") {
  return {std::string("TERM=") + term, std::string("LC_ALL=") + locale};
}

TEST(JoinbaseTerminal, KeysTypedWhileTheWindowIsTooSmallAreDroppedWithABeep) {
  Directory d;
  TerminalSession session(d.dir.Path(), Terminal("xterm"), 20, 60);
  ASSERT_TRUE(session.WaitFor(kNotice)) << session.Output();
  session.Type("y");
  ASSERT_TRUE(session.WaitFor("\a")) << "a y typed unseen must not answer the question";
  EXPECT_TRUE(d.Untouched());
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitFor("continue?")) << "the question, once it can be seen";
  session.Type("n");
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_NE(session.Output().find("(Y=Yes or N=No)? N"), std::string::npos);
  EXPECT_TRUE(d.Untouched());
  EXPECT_TRUE(d.dir.Exists("KVARDB.NEW"));
}

TEST(JoinbaseTerminal, ATerminalCursesCannotDriveGetsThePlainScreenReadKeyByKey) {
  std::string top = "╔";
  for (int i = 0; i < 78; ++i) top += "═";
  top += "╗\r\n";
  for (const char* term : {"dumb", "h2-no-such-terminal"}) {
    Directory d;
    TerminalSession session(d.dir.Path(), Terminal(term), 25, 80);
    const termios before = session.Settings();
    ASSERT_TRUE(session.WaitFor("OK to continue?")) << term << ": " << session.Output();
    EXPECT_NE(session.Output().find(top), std::string::npos) << term << ": the screen as text";
    session.Type("n");  // no Enter after it
    EXPECT_TRUE(session.WaitFor("(Y=Yes or N=No)? N")) << term;
    EXPECT_EQ(session.Finish(), 0) << term;
    EXPECT_TRUE(SameSettings(session.Settings(), before)) << term << ": settings given back";
    EXPECT_TRUE(d.Untouched()) << term;
    EXPECT_TRUE(d.dir.Exists("KVARDB.NEW")) << term;
  }
}

// Once the terminal is given back and the summary written, by the signal itself: the
// shell shows 128 + its number, and a parent's wait sees which it was.
TEST(JoinbaseTerminal, ASignalEndsEitherBackendByItselfAndGivesTheTerminalBack) {
  // Cores allowed, as far as this machine lets them be: none may come of Ctrl-\.
  rlimit cores{};
  getrlimit(RLIMIT_CORE, &cores);
  const rlimit saved_cores = cores;
  cores.rlim_cur = cores.rlim_max;
  setrlimit(RLIMIT_CORE, &cores);
  for (const char* term : {"xterm", "h2-no-such-terminal"}) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
      Directory d;
      TerminalSession session(d.dir.Path(), Terminal(term), 25, 80);
      const termios before = session.Settings();
      ASSERT_TRUE(session.WaitFor("continue?")) << term << " " << signal;
      session.Signal(signal);
      EXPECT_EQ(session.Finish(), 128 + signal) << term << " " << signal;
      EXPECT_EQ(session.EndSignal(), signal) << term << ": ended by the signal, not exit()";
      EXPECT_FALSE(session.DumpedCore()) << term << ": it ended in order, Ctrl-\\ too";
      EXPECT_NE(session.OutputSinceLastWait().find("joinbase: interrupted."), std::string::npos)
          << term << " " << signal << ": the summary says so";
      EXPECT_NE(session.OutputSinceLastWait().find("nothing was renamed"), std::string::npos)
          << term << " " << signal;
      EXPECT_TRUE(SameSettings(session.Settings(), before)) << term << " " << signal;
      EXPECT_TRUE(d.Untouched()) << term << " " << signal;
    }
  }
  setrlimit(RLIMIT_CORE, &saved_cores);
}

// A closed window is a hang-up: the program ends by SIGHUP, as the shell that started it
// sees a closed terminal, also before that signal arrives (the kernel signals the
// session's leader, here a shell that waits, and an interactive one passes it on later).
TEST(JoinbaseTerminal, AClosedWindowEndsItAsByTheHangUpSignal) {
  for (const char* term : {"xterm", "h2-no-such-terminal"}) {
    Directory d;
    TerminalSession session(
        d.dir.Path(), Terminal(term), 25, 80,
        {"/bin/sh", "-c", "trap : HUP; \"$0\"; exit $?", std::string(JB_BINARY_DIR) + "/joinbase"});
    ASSERT_TRUE(session.WaitFor("continue?")) << term << ": " << session.Output();
    session.HangUp();
    EXPECT_EQ(session.Finish(), 128 + SIGHUP) << term;
    EXPECT_TRUE(d.Untouched()) << term;
  }
}

// Started with SIGHUP ignored (`nohup`, `trap '' HUP`), it outlives a closed window: the
// terminal that has gone is input that has ended, not a wait for ever.
TEST(JoinbaseTerminal, AClosedWindowWithSigHupIgnoredIsAnEndOfInput) {
  for (const char* term : {"xterm", "h2-no-such-terminal"}) {
    Directory d;
    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &saved);
    TerminalSession session(d.dir.Path(), Terminal(term), 25, 80);
    sigaction(SIGHUP, &saved, nullptr);
    ASSERT_TRUE(session.WaitFor("continue?")) << term << ": " << session.Output();
    session.HangUp();
    EXPECT_EQ(session.Finish(), 5) << term;
    EXPECT_TRUE(d.Untouched()) << term;
  }
}

TEST(JoinbaseTerminal, WithoutAUtf8LocaleFramesAndTheBarUseTheTerminalsOwnCharacters) {
  Directory d;
  TerminalSession session(d.dir.Path(), Terminal("xterm", "C"), 25, 80);
  ASSERT_TRUE(session.WaitFor("continue?")) << session.Output();
  session.Type("n");
  EXPECT_EQ(session.Finish(), 0);
  const std::string& out = session.Output();
  // The double frame in the line-drawing set (xterm's smacs is ESC ( 0), as the last
  // screen is printed again at the end: a corner and lines.
  EXPECT_NE(out.find("\x1b(0"), std::string::npos);
  EXPECT_NE(out.find("lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"), std::string::npos);
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char c) { return (c & 0x80) != 0; }))
      << "the C locale has nothing above 127";
}

TEST(Joinbase, AClosedStandardOutputLosesOnlyThePicture) {
  Directory d;
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    if (chdir(d.dir.Path().c_str()) != 0) _exit(126);
    const std::string program = std::string(JB_BINARY_DIR) + "/joinbase";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  close(output[0]);  // as `| head -1` does once it has its line
  ASSERT_EQ(write(input[1], "y", 1), 1);
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(d.dir.Read("KVARDB.OLD"), d.user_table) << "the merge went on to the end";
}

TEST(JoinbaseProcess, APipeOrADeviceAtASuppliedNameIsRefusedWithoutWaitingForIt) {
  for (const char* name : {"KVARDB.DEF", "KVARNDX.DEF"}) {
    for (const bool device : {false, true}) {
      Directory d;
      const std::string path = d.dir / name;
      ASSERT_EQ(unlink(path.c_str()), 0);
      // A pipe nobody writes to would never let the open end; /dev/zero has no end.
      ASSERT_EQ(device ? symlink("/dev/zero", path.c_str()) : mkfifo(path.c_str(), 0644), 0);
      const ProcessResult run = RunJoinbase(d.dir.Path(), {}, "y");
      const std::string what = std::string(name) + (device ? " as /dev/zero" : " as a pipe");
      EXPECT_EQ(run.status, 2) << what << ": " << run.errors;
      EXPECT_TRUE(run.Showed(std::string(name) + " is not an ordinary file")) << what;
      EXPECT_TRUE(
          run.Said(std::string("joinbase reads ") + name + " as a part of the supplied database"))
          << what;
      EXPECT_TRUE(d.Untouched()) << what;
      EXPECT_FALSE(d.dir.Exists("KVARDB.NEW")) << what << ": refused before anything was made";
    }
  }
}

TEST(JoinbaseProcess, ClosedStandardStreamsAreAnEndOfInputAndALostPicture) {
  Directory closed_input;
  const ProcessResult no_keys =
      RunProgram("joinbase", closed_input.dir.Path(), {}, "", {}, {.input_closed = true});
  EXPECT_EQ(no_keys.status, 5) << "input that is closed has ended: " << no_keys.errors;
  EXPECT_TRUE(no_keys.Said("standard input ended while a key was awaited"));
  EXPECT_TRUE(closed_input.Untouched());

  // Nothing may land in a file that took the number of standard output or error.
  Directory closed_output;
  const ProcessResult unseen = RunProgram("joinbase", closed_output.dir.Path(), {}, "y", {},
                                          {.output_closed = true, .errors_closed = true});
  EXPECT_EQ(unseen.status, 0);
  EXPECT_TRUE(closed_output.Merged());
  EXPECT_EQ(ReadTable(closed_output.dir / "KVARDB.OLD").size(), 3u) << "the user's table, whole";

  // A report written nowhere is no report: it fails as it would on a full disk.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--check"}, {"--version"}}) {
    Directory d;
    const ProcessResult lost =
        RunProgram("joinbase", d.dir.Path(), args, "", {}, {.output_closed = true});
    EXPECT_EQ(lost.status, 74) << args[0] << ": " << lost.errors;
    EXPECT_TRUE(lost.Said("joinbase: cannot write to standard output: Bad file descriptor"))
        << args[0] << ": " << lost.errors;
    EXPECT_TRUE(d.Untouched());
  }
}

TEST(JoinbaseProcess, AFileSizeLimitFailsTheWriteInsteadOfKillingTheRun) {
  Directory d(300);  // a new table of about 100 KiB
  const ProcessResult run =
      RunProgram("joinbase", d.dir.Path(), {}, "y", {}, {.file_size_limit = 60 * 1024});
  EXPECT_EQ(run.status, 3) << "a database error, not SIGXFSZ: " << run.errors;
  EXPECT_TRUE(run.Said("joinbase: stopped on a database error")) << run.errors;
  EXPECT_TRUE(
      run.Said("gave status 129 (a file would grow past the largest size allowed: the"
               " file-size limit (ulimit -f)"))
      << "said as the limit it is: " << run.errors;
  EXPECT_FALSE(run.Said("the disk is full")) << run.errors;
  EXPECT_TRUE(d.Untouched());
}

// `joinbase > log` and `joinbase | head -1` in a terminal: the keys are typed there, so
// the screen is drawn there, by curses or as text.
TEST(JoinbaseProcess, KeysTypedOnATerminalAnswerAScreenDrawnOnIt) {
  for (const char* term : {"xterm", "dumb"}) {
    Directory d;
    const std::string log = d.dir / "log";
    TerminalSession session(d.dir.Path(), {std::string("TERM=") + term, "LC_ALL=C.UTF-8"}, 25, 80,
                            {"joinbase"}, log);
    ASSERT_TRUE(session.WaitFor("OK to continue?")) << term << ": " << session.Output();
    session.Type("y");
    ASSERT_TRUE(session.WaitFor("(Y=Yes or N=No)? Y")) << term << ": the answer is seen";
    EXPECT_EQ(session.Finish(), 0) << term;
    EXPECT_TRUE(d.Merged()) << term;
    EXPECT_TRUE(session.Output().find("joinbase: merged.") != std::string::npos)
        << term << ": the summary on standard error, the terminal";
    EXPECT_EQ(d.dir.Read("log"), "") << term << ": no screen went to standard output";
  }
}

}  // namespace
}  // namespace jb::test
