// kvarscreen on a terminal: the real program on a pseudo-terminal of its own. What it
// writes is read as it comes; nothing waits on a clock.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/temp_dir.h"
#include "support/terminal_session.h"

namespace jb::test {
namespace {

std::vector<std::string> Terminal(const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = {"TERM=xterm", "LC_ALL=C.UTF-8"};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

std::string Times(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

TEST(KvarscreenTerminal, TheTourLeavesTheTerminalAsItFoundIt) {
  TempDir dir;
  TerminalSession session(dir.Path(), Terminal(), 25, 80, {"kvarscreen"});
  const termios before = session.Settings();
  ASSERT_TRUE(session.WaitFor("TRY THE SCREEN LIBRARY")) << session.Output();
  session.Type("\x1b");
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), before));
}

TEST(KvarscreenTerminal, TheShellGetsTheTerminalInTheUsersModesAndGivesItBack) {
  TempDir dir;
  TerminalSession session(dir.Path(), Terminal({"SHELL=/bin/sh", "PS1=kvar-shell> "}), 25, 80,
                          {"kvarscreen", "shell"});
  const termios before = session.Settings();
  ASSERT_TRUE(session.WaitFor("before typing EXIT to return to KVARNIX(tm).")) << session.Output();
  ASSERT_TRUE(session.WaitFor("kvar-shell> ")) << session.Output();
  session.Type("echo $((6 * 7))\r");
  ASSERT_TRUE(session.WaitFor("echo $((6 * 7))")) << "the shell's input is echoed";
  ASSERT_TRUE(session.WaitFor("42")) << session.Output();
  session.Type("exit\r");
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), before));
}

TEST(KvarscreenTerminal, InAWindowMadeNarrowTheLastScreenIsCutToItsWidth) {
  TempDir dir;
  TerminalSession session(dir.Path(), Terminal({"NO_COLOR=1"}), 25, 80,
                          {"kvarscreen", "menu", "T", "a"});
  ASSERT_TRUE(session.WaitFor("Please choose an item")) << session.Output();
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitFor("Please make the window")) << session.Output();
  session.Signal(SIGTERM);
  EXPECT_EQ(session.Finish(), 128 + SIGTERM);
  EXPECT_EQ(session.EndSignal(), SIGTERM) << "by the signal itself, once the screen is back";
  // The menu's top row, printed again at the end: its first 60 columns and the line end.
  const std::string top = "╔" + Times(17, "═") + "╦" + Times(39, "═") + "╦═";
  EXPECT_NE(session.OutputSinceLastWait().find(top + "\r\n"), std::string::npos)
      << session.OutputSinceLastWait();
}

}  // namespace
}  // namespace jb::test
