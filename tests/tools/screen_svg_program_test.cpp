// screen-svg on a real program's screen: kvarscreen on a terminal of its own, whose last
// screen, printed again on the normal screen as it leaves, is a terminal's text of it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/joinbase_process.h"
#include "support/temp_dir.h"
#include "support/terminal_session.h"

extern char** environ;

namespace jb::test {
namespace {

// What the program printed once it had left the alternate screen: its last screen's 25
// rows, from the reset of their first cell's looks (xterm's sgr0) on, past the keypad's
// and the title's sequences of leaving.
std::string LastScreen(const std::string& output) {
  const size_t left = output.rfind("\x1b[?1049l");
  const size_t start = left == std::string::npos ? left : output.find("\x1b(B\x1b[m", left);
  if (start == std::string::npos) return "";
  size_t end = start;
  for (int row = 0; row < 25 && end != std::string::npos; ++row) {
    end = output.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A program of the system's, found on the PATH; its status, or -1 when it could not start.
int RunSystemProgram(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ScreenSvgProgram, DrawsTheLastScreenOfARealRun) {
  TempDir dir;
  TerminalSession session(dir.Path(), {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}, 25, 80,
                          {"kvarscreen", "menu", "PICTURES", "first", "second & more"});
  ASSERT_TRUE(session.WaitFor("b - second & more")) << session.Output();
  session.Type("b");
  ASSERT_EQ(session.Finish(), 0) << session.Output();
  dir.Write("screen.txt", LastScreen(session.Output()));
  const ProcessResult drawn =
      RunProgram("screen-svg", dir.Path(), {"--title", "A menu", "screen.txt"}, "");
  ASSERT_EQ(drawn.status, 0) << drawn.errors << "\n" << dir.Read("screen.txt");
  dir.Write("screen.svg", drawn.output);
  EXPECT_EQ(RunSystemProgram({"xmllint", "--noout", dir / "screen.svg"}), 0)
      << "well-formed XML (xmllint, of libxml2-utils, checks it):\n"
      << drawn.output;
  for (const std::string text : {"<title>A menu</title>", ">PICTURES</text>", ">a - first</text>",
                                 ">b - second &amp; more</text>", ">KVARNIX(tm) 2.1d</text>"}) {
    EXPECT_NE(drawn.output.find(text), std::string::npos) << text << "\n" << drawn.output;
  }
  // kvarscreen's grey on blue, and its frame drawn as lines.
  EXPECT_NE(drawn.output.find("<g fill=\"#0000AA\">"), std::string::npos) << drawn.output;
  EXPECT_EQ(drawn.output.find("═"), std::string::npos) << drawn.output;

  // All it wrote, the live screen's moves and clears with it, is no screen of 80 x 25.
  dir.Write("session.txt", session.Output());
  const ProcessResult refused = RunProgram("screen-svg", dir.Path(), {"session.txt"}, "");
  EXPECT_EQ(refused.status, 65);
  EXPECT_TRUE(refused.Said("an escape sequence other than SGR")) << refused.errors;
}

}  // namespace
}  // namespace jb::test
