// kvarscreen end to end: the real program through the plain backend, keys on standard
// input, screens and results on standard output.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/joinbase_process.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

// Each call runs the program in a TempDir of its own, so the rows of a table cannot meet through
// files there. With the default empty keys, standard input is at its end from the start, so a
// command that waits for a key gets none. Tests that need an environment or run options call
// RunProgram themselves.
ProcessResult Kvarscreen(const std::vector<std::string>& arguments, const std::string& keys = "") {
  TempDir dir;
  return RunProgram("kvarscreen", dir.Path(), arguments, keys);
}

// The size test must come first: the sizes are unsigned, so for a text shorter than the end the
// subtraction would wrap and compare would throw out_of_range. An empty end matches every text.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The letter the last screen shown gives an item, "" when it is not there.
std::string LetterOf(const ProcessResult& run, const std::string& label) {
  // An item reads "b - second", so the letter stands just before the " - " that is searched for.
  // rfind takes the last match, which is what makes it the last screen's letter.
  const size_t at = run.output.rfind(" - " + label);
  // A match at 0 has no letter before it, and at - 1 would wrap to a huge position, on which
  // substr throws.
  return at == std::string::npos || at == 0 ? "" : run.output.substr(at - 1, 1);
}

// Choices count from 0. In the first row neither x nor c ends the menu, as the starred third item
// is not to be chosen; b then gives choice 1. Leaving with / gives -1.
TEST(Kvarscreen, RoutinesThatShowAScreenPrintTheirResultsAfterIt) {
  const struct {
    std::vector<std::string> arguments;
    std::string keys, shown, results;
  } cases[] = {
      {{"menu", "PICK ONE", "first", "second", "*third"}, "xcb", "b - second", "choice: 1\n"},
      {{"menu", "NONE"}, "/", "Please choose an item", "choice: -1\n"},
      {{"status-message", "2", "Go on"}, "y", "Go on (Y/N)?", "reply: 1\n"},
      {{"status-message", "0", "Just a note"}, "", "Just a note", ""},
      {{"status-prompt", "1", "Look"}, "k", "Look  Press a key:", "reply: 1\n"},
      {{"status-prompt", "2", "Sure"}, "n", "Sure (Y=Yes or N=No)? N", "reply: 2\n"},
      {{"any-key-or-esc"}, "\x1b", "Press any key to continue, or ESC to exit...", "reply: 2\n"},
      {{"title-block", "0", "ONE", "", "THREE"}, "", "THREE", ""},
      {{"fatal-error", "53"}, "k", "Sorry, but KVARNIX(tm) can't find a required file.", ""},
      {{"fatal-error", "5", "3.3"}, "k", "running ( 3.3 ).", ""},
      {{"tune", "9"}, "", "", ""},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Kvarscreen(c.arguments, c.keys);
    EXPECT_EQ(run.status, 0) << c.arguments[0] << "\n" << run.output << run.errors;
    EXPECT_TRUE(run.Showed(c.shown)) << c.arguments[0];
    // For the tune row, which names neither a text nor a result, this is what shows that something
    // was printed at all.
    EXPECT_GE(run.output.size(), 25u) << "the screen came first";
    // The "\n" in front pins the results to the start of a line, so they cannot pass as the tail
    // of a longer one. Where no results are expected, only a final line end is asked for.
    EXPECT_TRUE(EndsWith(run.output, "\n" + c.results)) << c.arguments[0] << ":\n" << run.output;
  }
}

TEST(Kvarscreen, TheTicksOfATuneAreNoWaitThatPrintsTheScreen) {
  const ProcessResult run = Kvarscreen({"fatal-error", "53"}, "k");
  const auto screens = run.Screens();
  // An ASSERT, since the next check indexes the first screen.
  ASSERT_EQ(screens.size(), 1u) << run.output;
  EXPECT_NE(screens[0][1].find("Sorry, but KVARNIX(tm) can't find a required file."),
            std::string::npos)
      << "the report, with no blank screen before it";
}

// The outputs are compared whole, so a screen before the text would fail. In the first row, mode 2
// ignores its argument and repeats the date that mode 1 set before it; alone in a new process it
// has none and gives "No date". Month 00 gives "Unknown month". 90061 seconds are 86400 + 3600 +
// 60 + 1, one of each unit.
TEST(Kvarscreen, RoutinesThatGiveTextsPrintOnlyTheirResults) {
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"date-text", "0", "900105", "1", "12-31-2024", "2", "ignored", "0", "900005"},
       "text: January 5, 1990\ntext: December 31, 2024\ntext: December 31, 2024\n"
       "text: Unknown month 5, 1990\n"},
      {{"date-text", "2", "x"}, "text: No date\n"},
      {{"short-date", "900105"}, "text: 01-05-1990\n"},
      {{"elapsed", "90061"}, "text:  1 Day, 1 Hr, 1 Min, 1 Sec\n"},
      {{"elapsed", "60.5"}, "text:  1 Min, .5 Sec\n"},
      {{"elapsed", "-5"}, "text: -5 Sec\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Kvarscreen(c.arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, c.output);
  }
  // The time of the run is not known here, so only the shape is checked. regex_match must cover
  // the whole output, line end included, and an hour of one digit is padded with a space.
  const ProcessResult clock = Kvarscreen({"clock"});
  EXPECT_TRUE(std::regex_match(clock.output, std::regex("text: [ 1][0-9]:[0-5][0-9] [ap]m\n")))
      << clock.output;
  const ProcessResult banner = Kvarscreen({"date-time"});
  EXPECT_TRUE(std::regex_match(
      banner.output, std::regex("text:  [A-Z][a-z]+ [0-9]+, [0-9]{4}, [ 1][0-9]:[0-5][0-9] "
                                "[ap]m \n")))
      << banner.output;
}

TEST(Kvarscreen, TextsArriveAsUtf8AndLeaveAsUtf8) {
  const ProcessResult run = Kvarscreen({"menu", "CAFÉ", "Café ☃", "naïve"}, "a");
  EXPECT_TRUE(run.Showed("a - Café ?")) << "a character code page 437 lacks";
  EXPECT_TRUE(run.Showed("CAFÉ") || run.Showed("CAF?"));
  EXPECT_TRUE(run.Showed("b - naïve"));
  // The date is cut by characters, not by UTF-8 bytes: each ÿ takes two bytes, yet the pair fills
  // the two places of the year and 0105 still gives month and day.
  const ProcessResult date = Kvarscreen({"short-date", "ÿÿ0105"});
  EXPECT_EQ(date.output, "text: 01-05-19ÿÿ\n");
}

TEST(Kvarscreen, ThePlainScreenFollowsTheLocale) {
  TempDir dir;
  const ProcessResult ascii =
      RunProgram("kvarscreen", dir.Path(), {"menu", "T", "Café"}, "a", {"LC_ALL=C"});
  EXPECT_EQ(ascii.status, 0) << ascii.errors;
  EXPECT_TRUE(ascii.Showed("+=================+")) << ascii.output;
  EXPECT_TRUE(ascii.Showed("| KVARNIX(tm) 2.1d|"));
  EXPECT_TRUE(ascii.Showed("a - Cafe"));
  // The cast matters where char is signed: there a byte from 0x80 up would be negative and pass
  // the comparison.
  for (const char c : ascii.output) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only";
  const ProcessResult utf8 =
      RunProgram("kvarscreen", dir.Path(), {"menu", "T", "Café"}, "a", {"LC_ALL=C.UTF-8"});
  EXPECT_TRUE(utf8.Showed("╔═════════════════╦")) << utf8.output;
  EXPECT_TRUE(utf8.Showed("a - Café"));
}

// No keys are given, so the wait for a key meets the end of input. The message is already on the
// screen by then, but a reply must not be made up.
TEST(Kvarscreen, InputThatEndsWhileAKeyIsAwaitedEndsWithStatus5AndNoResults) {
  const ProcessResult run = Kvarscreen({"status-message", "1", "waiting"});
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(run.Showed("waiting (press key)"));
  EXPECT_EQ(run.output.find("reply:"), std::string::npos);
}

// The rows cover wrong counts, such as a mode without its date, and bad numbers: " 1" has a space
// that strtol would skip, and 1e39 is beyond the largest float, about 3.4e38. 64 is EX_USAGE of
// sysexits.h.
TEST(Kvarscreen, BadArgumentsGetTheUsageAndStatus64) {
  const std::vector<std::vector<std::string>> cases = {
      {"nope"},
      {"menu"},
      {"clock", "extra"},
      {"status-message", "1"},
      {"status-message", "one", "text"},
      {"status-prompt", "1", "a", "b"},
      {"tune", "99999"},
      {"tune", " 1"},
      {"title-block", "0", "a", "b"},
      {"date-text", "0"},
      {"date-text", "x", "900105"},
      {"elapsed", "abc"},
      {"elapsed", "inf"},
      {"elapsed", "1e39"},
      {"fatal-error", "1", "x"},
      {"fatal-error", "1", "2", "3"},
  };
  for (const auto& arguments : cases) {
    const ProcessResult run = Kvarscreen(arguments);
    // The count of arguments in the message tells apart rows that share a command.
    EXPECT_EQ(run.status, 64) << arguments[0] << " " << arguments.size();
    EXPECT_EQ(run.output, "") << "no screen";
    EXPECT_NE(run.errors.find("kvarscreen --help"), std::string::npos) << run.errors;
  }
  EXPECT_NE(Kvarscreen({"tune"}).errors.find("usage: kvarscreen tune N"), std::string::npos);
  // A name from outside reaches the terminal escaped, never raw.
  EXPECT_EQ(
      Kvarscreen({"bad\x1b[2J\n"}).errors.rfind("kvarscreen: no command 'bad\\x1B[2J\\n'\n", 0),
      0u);
}

TEST(Kvarscreen, HelpListsEveryCommandAndVersionSaysWhichItIs) {
  const ProcessResult help = Kvarscreen({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command :
       {"menu TITLE [ITEM...]", "clock", "status-message MODE TEXT", "status-prompt MODE TEXT",
        "any-key-or-esc", "title-block AT-BOTTOM LINE1 LINE2 LINE3", "tune N",
        "date-text MODE DATE [MODE DATE...]", "short-date YYMMDD", "date-time", "elapsed SECONDS",
        "fatal-error N [DOS-VERSION]"}) {
    // The two spaces in front are the indent of the list, so a command named only in running text
    // does not count.
    EXPECT_NE(help.output.find("  " + std::string(command)), std::string::npos) << command;
  }
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    // Of the synopses only the selection list's is wider than a terminal.
    if (line.starts_with("  list ")) continue;
    EXPECT_LE(line.size(), 80u) << line;
  }
  const ProcessResult version = Kvarscreen({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the start, so this asks what the output begins with.
  EXPECT_EQ(version.output.rfind("kvarscreen " JOINBASE_VERSION "\nCopyright (C) ", 0), 0u)
      << version.output;
  EXPECT_TRUE(version.Showed("MIT licence")) << version.output;
  // Help or a version that cannot be written is no success.
  TempDir dir;
  for (const char* option : {"--help", "--version"}) {
    const ProcessResult lost =
        RunProgram("kvarscreen", dir.Path(), {option}, "", {}, {.output_full = true});
    // 74 is EX_IOERR of sysexits.h.
    EXPECT_EQ(lost.status, 74) << option;
    EXPECT_EQ(lost.errors,
              "kvarscreen: cannot write to standard output: No space left on device\n");
  }
}

TEST(Kvarscreen, TheTourRunsAStopAndComesBackToItsMenu) {
  const ProcessResult menu = Kvarscreen({}, "\x1b");
  EXPECT_EQ(menu.status, 0);
  EXPECT_TRUE(menu.Showed("TRY THE SCREEN LIBRARY"));
  // The letters are read from a first run that only shows the menu and leaves, so the keys below
  // still fit when stops are added or moved.
  const std::string sample = LetterOf(menu, "ItemMenu: 30 items on two pages");
  const std::string clock = LetterOf(menu, "ClockText: the time of day");
  // An empty letter would drop out of the key string, and the later keys would go to the wrong
  // screens.
  ASSERT_FALSE(sample.empty());
  ASSERT_FALSE(clock.empty());

  // The sample menu, its second page and its 28th item, the results, the clock, out.
  const ProcessResult run = Kvarscreen({}, sample + "+bk" + clock + "k\x1b");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("ItemMenu gave"));
  // The choice counts on across pages: the first holds a to z as 0 to 25, so on the second a is 26
  // and b is 27.
  EXPECT_TRUE(run.Showed("choice: 27"));
  EXPECT_TRUE(run.Showed("ClockText gave"));
  const auto screens = run.Screens();
  // back() on an empty vector is undefined, hence the ASSERT.
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens.back()[1].find("TRY THE SCREEN LIBRARY"), std::string::npos)
      << "back at the tour's menu";
}

}  // namespace
}  // namespace jb::test
