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

// `kvarscreen shell > out` and `kvarscreen shell 2> err`: the shell has the terminal all
// the same, on its input, output and error output, and is interactive there (a prompt,
// EXIT); the screen is cleared on the terminal too, and the file gets nothing.
TEST(KvarscreenTerminal, TheShellHasTheTerminalWhereverOutputGoes) {
  for (const bool errors : {false, true}) {
    TempDir dir;
    const std::string file = dir / "redirected";
    TerminalSession session(dir.Path(), Terminal({"SHELL=/bin/sh", "PS1=kvar-shell> "}), 25, 80,
                            {"kvarscreen", "shell"}, errors ? "" : file, errors ? file : "");
    ASSERT_TRUE(session.WaitFor("\x1b[H\x1b[2J╔")) << errors << ": " << session.Output();
    ASSERT_TRUE(session.WaitFor("kvar-shell> ")) << errors << ": " << session.Output();
    session.Type("echo $((6 * 7)) >&2; echo $((6 * 8))\r");
    ASSERT_TRUE(session.WaitFor("42")) << errors << ": " << session.Output();
    ASSERT_TRUE(session.WaitFor("48")) << errors << ": " << session.Output();
    session.Type("EXIT\r");
    EXPECT_EQ(session.Finish(), 0) << errors << ": " << session.Output();
    EXPECT_EQ(dir.Read("redirected"), "") << errors;
  }
}

// "Type EXIT to return", as the notice says, in bash, dash and sh, whose own start-up
// files are read as ever and left as they were.
TEST(KvarscreenTerminal, EXITReturnsFromTheShellsUsersHave) {
  const std::string bashrc = "PS1='from-bashrc> '\n", shrc = "PS1='from-shrc> '\n";
  for (const char* shell : {"/bin/bash", "/bin/dash", "/bin/sh"}) {
    TempDir dir;
    dir.Write(".bashrc", bashrc);
    dir.Write(".shrc", shrc);
    TerminalSession session(
        dir.Path(),
        Terminal({std::string("SHELL=") + shell, "HOME=" + dir.Path(), "ENV=$HOME/.shrc"}), 25, 80,
        {"kvarscreen", "shell"});
    const std::string prompt = std::string(shell) == "/bin/bash" ? "from-bashrc> " : "from-shrc> ";
    ASSERT_TRUE(session.WaitFor(prompt)) << shell << "\n" << session.Output();
    session.Type("EXIT\r");
    EXPECT_EQ(session.Finish(), 0) << shell << "\n" << session.Output();
    EXPECT_EQ(session.OutputSinceLastWait().find("not found"), std::string::npos)
        << shell << "\n"
        << session.Output();
    EXPECT_EQ(dir.Read(".bashrc"), bashrc);
    EXPECT_EQ(dir.Read(".shrc"), shrc);
  }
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

// The last screen, printed again on the normal screen at the end, looks as the live one
// did: the attribute picker's box (light cyan on blue) and its numbers in their own
// attributes, the highlight blinking.
TEST(KvarscreenTerminal, TheLastScreenKeepsItsLooks) {
  const std::string reset = "\x1b(B\x1b[m";
  const struct {
    std::vector<std::string> environment;
    std::vector<std::string> looks;
  } cases[] = {
      // Eight colours: a bright foreground is bold.
      {{}, {reset + "\x1b[1m\x1b[36m\x1b[44m╔", reset + "\x1b[1m\x1b[5m\x1b[33m\x1b[44m 30"}},
      // Monochrome: reverse on a background, underline for blue, bold for the bright.
      {{"NO_COLOR=1"}, {reset + "\x1b[1m\x1b[7m╔", reset + "\x1b[4m  1"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TerminalSession session(dir.Path(), Terminal(c.environment), 25, 80,
                            {"kvarscreen", "picker", "30", "27", "255"});
    ASSERT_TRUE(session.WaitFor("status: 255")) << session.Output();
    EXPECT_EQ(session.Finish(), 0);
    const std::string& output = session.Output();
    const std::string reprint = output.substr(output.rfind("\x1b[?1049l"));
    for (const std::string& look : c.looks) {
      EXPECT_NE(reprint.find(look), std::string::npos) << look.substr(reset.size()) << "\n"
                                                       << reprint;
    }
  }
}

// Keys as the PC delivered them, on a terminal curses drives with the terminfo of TERM
// (xterm knows Ctrl-Left, screen does not: its sequence is decoded as it comes), and on
// one it cannot drive (dumb), where the plain screen decodes the same sequences.
TEST(KvarscreenTerminal, KeysArriveAsThePcDeliveredThem) {
  const std::vector<std::string> list = {"kvarscreen", "list", "T", "P", "0", "0", "0", "0", "a"};
  const std::vector<std::string> menu = {"kvarscreen", "menu", "T", "first", "second"};
  const struct {
    const char* term;
    std::vector<std::string> command;
    std::string shown, keys, result;
  } cases[] = {
      {"xterm", list, "Use a-a to select", "\x1b[1;5D", "key: -115"},
      {"xterm", list, "Use a-a to select", "\x1b[24~", "key: -134"},
      {"xterm", list, "Use a-a to select", "\x1b[Z", "key: -15"},
      {"xterm", list, "Use a-a to select", "\x1bk", "key: -37"},
      {"xterm", list, "Use a-a to select", "\x1b", "key: 27"},
      {"screen", list, "Use a-a to select", "\x1b[1;5C", "key: -116"},
      {"vt220", list, "Use a-a to select", "\x1b[1~", "key: -71"},  // its Find key, as Home
      {"xterm", menu, "Please choose an item", "\x1bxb", "choice: 1"},
      {"dumb", list, "Use a-a to select", "\x1b[6~", "key: -81"},
      {"dumb", list, "Use a-a to select", "\x1b[1;5D", "key: -115"},
      {"dumb", list, "Use a-a to select", "\x1bk", "key: -37"},
      {"dumb", list, "Use a-a to select", "\x1b", "key: 27"},
      {"dumb", list, "Use a-a to select", "\xc3\xa9", "key: 130"},  // é
      {"dumb", menu, "Please choose an item", "\x1bxb", "choice: 1"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TerminalSession session(dir.Path(), {std::string("TERM=") + c.term, "LC_ALL=C.UTF-8"}, 25, 80,
                            c.command);
    ASSERT_TRUE(session.WaitFor(c.shown)) << c.term << "\n" << session.Output();
    session.Type(c.keys);
    EXPECT_TRUE(session.WaitFor(c.result)) << c.term << " " << c.result << "\n" << session.Output();
    EXPECT_EQ(session.Finish(), 0) << c.term << " " << c.result;
  }
}

}  // namespace
}  // namespace jb::test
