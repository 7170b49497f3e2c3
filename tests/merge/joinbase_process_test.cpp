// joinbase as a Linux process meets it: pipes and devices where its files should be,
// closed standard streams, a file size limit, standard output sent elsewhere while a
// person types the keys. A hang is killed after a bound and fails; nothing waits on a
// clock.
#include "support/joinbase_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/company_pairs.h"
#include "support/temp_dir.h"
#include "support/terminal_session.h"

namespace jb::test {
namespace {

// The user's pair and the supplied one, three companies each (BETA in both).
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
  bool Untouched() const {
    return dir.Read("KVARDB.DAT") == user_table && !dir.Exists("KVARDB.OLD") &&
           !dir.Exists("KVARNDX.OLD");
  }
  bool Merged() const {
    return dir.Read("KVARDB.OLD") == user_table && ReadTable(dir / "KVARDB.DAT").size() == 5;
  }
  TempDir dir;
  std::string user_table;
};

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
      EXPECT_TRUE(run.Said(std::string("joinbase reads the supplied pair from ") + name)) << what;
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
}

TEST(JoinbaseProcess, AFileSizeLimitFailsTheWriteInsteadOfKillingTheRun) {
  Directory d(300);  // a new table of about 100 KiB
  const ProcessResult run =
      RunProgram("joinbase", d.dir.Path(), {}, "y", {}, {.file_size_limit = 60 * 1024});
  EXPECT_EQ(run.status, 3) << "a database error, not SIGXFSZ: " << run.errors;
  EXPECT_TRUE(run.Said("joinbase: stopped on a database error")) << run.errors;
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
