// kvarscreen end to end for the colour chooser, the selection list, the key codes, the
// form and the field splitter: the real program through the plain backend.
#include <gtest/gtest.h>

#include "support/joinbase_process.h"
#include "support/temp_dir.h"

namespace jb::test {
namespace {

// Gives the run an empty directory of its own, so that no file from elsewhere can change what it
// does. The result holds the output itself and stays usable after the directory object is gone.
ProcessResult Kvarscreen(const std::vector<std::string>& arguments, const std::string& keys = "") {
  TempDir dir;
  return RunProgram("kvarscreen", dir.Path(), arguments, keys);
}

// What the program printed after its last screen.
std::string Results(const ProcessResult& run) {
  // A screen is printed as 25 lines, so two screens mean skipping 50 line ends. With no screens
  // the whole output counts as results, and an output that stops short of the expected lines gives
  // an empty text.
  const size_t screens = run.Screens().size() * 25;
  size_t at = 0;
  for (size_t line = 0; line < screens && at != std::string::npos; ++line) {
    at = run.output.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? "" : run.output.substr(at);
}

TEST(KvarscreenChoosing, EachRoutineRunsWithTheKeysGivenAndPrintsItsResults) {
  const struct {
    std::vector<std::string> arguments;
    // A zero byte followed by a character is an extended key, so H, whose code is 72, is reported
    // as -72. Such keys are built with an explicit length, because a plain literal would end at
    // its first zero. In the list a typed - comes back as -73, the code of PgUp. The text in shown
    // has to appear in the output, while results must match what follows the last screen exactly.
    std::string keys, shown, results;
  } cases[] = {
      // The chooser keeps the colours the program started in, white on blue.
      {{"colours", "2"}, "", "", "fg: 7\nbg: 1\nfg-name: White\nbg-name: Blue\n"},
      {{"colours", "3"}, "", "", "fg: 1\nbg: 7\nfg-name: Blue\nbg-name: White\n"},
      {{"colours", "0", "1", "15"}, "", "", "fg: 1\nbg: 15\nfg-name: Blue\nbg-name: HiWhite\n"},
      {{"colours", "0", "30", "1"},
       "",
       "",
       "fg: 30\nbg: 1\nfg-name: Blinking LtYellow\nbg-name: Blue\n"},
      {{"colours", "1"},
       "ob",
       "CHOOSE A BACKGROUND COLOR",
       "fg: 14\nbg: 1\nfg-name: LtYellow\nbg-name: Blue\n"},
      {{"colours", "11"},
       std::string("\0M\0P\r", 5),
       "╔════",
       "fg: 7\nbg: 0\nfg-name: White\nbg-name: Black\n"},  // 17: equal colours repaired
      {{"colours", "11"},
       std::string("\0O\r", 3),
       "127◄",
       "fg: 15\nbg: 7\nfg-name: HiWhite\nbg-name: White\n"},
      {{"picker", "35", "27", "0"}, std::string("\0Q\r", 3), "35◄", "attribute: 47\nstatus: 0\n"},
      {{"picker", "200", "27", "255"}, "", " 72◄", "attribute: 200\nstatus: 255\n"},
      {{"reverse-print", "3", "10", "Swapped"}, "", "         Swapped", ""},
      {{"keep-colours", "25", "78", "abcdef"}, "", "abc", ""},
      {{"list", "COMPANIES", "Pick:", "1", "2", "1", "0", "Acme", "Baker", "Crane"},
       "B",
       "PgUp to see last menu.",
       "key: 66\n"},
      {{"list", "--colours", "T", "P", "0", "0", "0", "0", "one"}, "-", "a - one", "key: -73\n"},
      {{"key"}, std::string("\0H", 2), "", "code: -72\n"},
      {{"form", "TITLE", "SUB", "Drive=  c: ", "To=b:"},
       "\tx\x1b",
       "Drive.......",
       "value1: C:\nvalue2: X:\n"},
      {{"form", "T", "S"}, "\r", "Press ESC when done.", ""},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Kvarscreen(c.arguments, c.keys);
    EXPECT_EQ(run.status, 0) << c.arguments[0] << "\n" << run.output << run.errors;
    EXPECT_TRUE(run.Showed(c.shown)) << c.arguments[0] << "\n" << run.output;
    // The comparison is exact, so an extra line or a changed order fails too. For example,
    // keep-colours at column 78 shows three of its six letters, up to column 80, and prints no
    // result.
    EXPECT_EQ(Results(run), c.results) << c.arguments[0];
  }
}

TEST(KvarscreenChoosing, TheTextRoutinesPrintOnly) {
  const struct {
    std::vector<std::string> arguments;
    // Here the output is compared whole, so a screen drawn by mistake would fail the test. The
    // attribute 158 is 128 + 16 + 14: the blink bit adds 16 to the foreground, which gives 14 + 16
    // = 30, and the background is 1.
    std::string output;
  } cases[] = {
      {{"split-attr", "158"}, "fg: 30\nbg: 1\n"},
      {{"split", "\"x, y\",z"}, "count: 2\nfield0: x, y\nfield1: z\n"},
      {{"split", ""}, "count: 1\nfield0: \n"},
      {{"split", "** Färg,Ä"}, "count: 2\nfield0: Färg\nfield1: Ä\n"},
      {{"next-field", "** A,B", "2"}, "field: * A\nnext: 6\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Kvarscreen(c.arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
  }
}

TEST(KvarscreenChoosing, TheFormEndsWithStatus5WhenInputEnds) {
  // The input holds two keys and then ends while the form is still waiting, so there are three
  // waits: for a, for b and for the key that does not come.
  const ProcessResult run = Kvarscreen({"form", "T", "S", "A=1"}, "ab");
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(run.Showed("ab░░░"));
  // The values are printed after a form that was finished, so a form cut off by the end of input
  // must print none.
  EXPECT_EQ(run.output.find("value1"), std::string::npos);
  // One screen for each key the form waited for, never one per blink.
  EXPECT_EQ(run.Screens().size(), 3u);
}

TEST(KvarscreenChoosing, BadArgumentsGetTheUsageAndStatus64) {
  // The cases stand just outside the accepted ranges: rows run from 1 to 25, columns from 1 to 80
  // and attributes from 0 to 255. FIRST and LAST count the list's items from 0, so with one item a
  // LAST of 1 is refused, as is a FIRST above LAST. The others have too few or too many arguments,
  // or words where a number or an equals sign belongs.
  const std::vector<std::vector<std::string>> cases = {
      {"colours"},
      {"colours", "1", "2"},
      {"colours", "x"},
      {"picker", "1", "2"},
      {"picker", "256", "27", "0"},
      {"picker", "-1", "27", "0"},
      {"split-attr"},
      {"reverse-print", "0", "1", "x"},
      {"reverse-print", "1", "81", "x"},
      {"keep-colours", "26", "1", "x"},
      {"list", "T", "P", "0", "1", "0", "0", "only one"},
      {"list", "T", "P", "1", "0", "0", "0", "a", "b"},
      {"list", "T", "P", "0", "26", "0", "0"},
      {"list", "T", "P", "x", "0", "0", "0", "a"},
      {"key", "extra"},
      {"form", "T"},
      {"form", "T", "S", "no equals sign"},
      {"split"},
      {"next-field", "a,b"},
      {"next-field", "a,b", "two"},
  };
  for (const auto& arguments : cases) {
    const ProcessResult run = Kvarscreen(arguments);
    EXPECT_EQ(run.status, 64) << arguments[0] << " " << arguments.size();
    // The arguments must be checked before the screen is touched, since an empty output is
    // expected.
    EXPECT_EQ(run.output, "") << "no screen";
  }
  const ProcessResult help = Kvarscreen({"--help"});
  for (const char* command :
       {"colours MODE [FG BG]", "picker ATTRIBUTE BOX-ATTRIBUTE STATUS", "split-attr ATTRIBUTE",
        "reverse-print ROW COL TEXT", "keep-colours ROW COL TEXT",
        "list [--colours] TITLE PROMPT FIRST LAST HAS-PREVIOUS HAS-NEXT [ITEM...]", "key",
        "form TITLE SUBTITLE [LABEL=VALUE...]", "split LINE", "next-field LINE POSITION"}) {
    // The two blanks in front tie the match to the start of an entry in the command list, and not
    // to the same word inside a sentence.
    EXPECT_NE(help.output.find("  " + std::string(command)), std::string::npos) << command;
  }
}

// The letter the first menu screen gives a stop of the tour.
std::string LetterOf(const std::string& output, const std::string& label) {
  const size_t at = output.find(" - " + label);
  // The letter stands directly before the " - " that was found. A match at position 0 has no
  // character before it, and subtracting 1 there would wrap around.
  return at == std::string::npos || at == 0 ? "" : output.substr(at - 1, 1);
}

TEST(KvarscreenChoosing, TheTourPagesThroughFiftyCompaniesAndSearchesByLetter) {
  const ProcessResult menu = Kvarscreen({}, "\x1b");
  // A first run reads the letter from the menu itself, so the test keeps working when stops are
  // added to the tour or moved.
  const std::string companies = LetterOf(menu.output, "SelectList: fifty companies");
  // Without a letter the second run would start with the + and press its keys in the wrong menu,
  // so the test stops here.
  ASSERT_FALSE(companies.empty()) << menu.output;
  // The first page, the next, a search for M, the fourth item there, the results, out.
  const ProcessResult run = Kvarscreen({}, companies + "+Mdk\x1b");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.Showed("a - ACME ANVILS LTD"));
  EXPECT_TRUE(run.Showed("a - HARBOUR LIGHT CAFE")) << "the second page";
  EXPECT_TRUE(run.Showed("PgUp to see last menu or PgDn to see next menu."));
  EXPECT_TRUE(run.Showed("a - MAPLE ROW FURNITURE")) << "found by its letter";
  EXPECT_TRUE(run.Showed("company: \"MEADOWLARK FARMS\""));
  // The result is the code of the key as typed: 100 is a small d.
  EXPECT_TRUE(run.Showed("key: 100"));
}

}  // namespace
}  // namespace jb::test
