/*
 * Runs the full-screen entry form on queued keys and compares the screen, the beeps and the
 * returned values. Field n is on row 5 + n, with its label from column 3 and 30 editable places in
 * columns 49 to 78, where unused places show the fill character. Values are trimmed for display,
 * edited as typed, and put in upper case when the form ends. A test that queues no ending key gets
 * ProgramEnd, which leaves the form on screen to be inspected. The blink tests watch one cell
 * while time passes, and the last test covers the string helpers.
 */
#include "screen/library/entry_form.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"
#include "screen/library/text_routines.h"

namespace jb::test {
namespace {

using library::EntryForm;
using library::FillChar;

const std::string kFill(1, FillChar);
std::string Fill(size_t n) {
  return std::string(n, FillChar);
}

const pc::Key kLeft{0, 75}, kRight{0, 77}, kUp{0, 72}, kDown{0, 80}, kHome{0, 71}, kEnd{0, 79},
    kTab{9, 0}, kEnter{13, 0}, kBackspace{8, 0}, kEsc{27, 0};

// The beeps the form gave: 2000 Hz for a tick.
int Beeps(const LibraryPc& pc) {
  int beeps = 0;
  // Only a divisor of 1190000 / 2000 = 595 held for one tick counts; a match adds true, which is
  // 1.
  for (const auto& [divisor, ticks] : pc.Notes()) beeps += divisor == 1190000u / 2000 && ticks == 1;
  return beeps;
}

std::vector<std::string> RunForm(LibraryPc& pc, std::vector<std::string> values,
                                 const std::vector<pc::Key>& keys, int16_t count = -1) {
  pc.Press(keys);
  std::vector<std::string> labels;
  for (size_t i = 0; i < values.size(); ++i) labels.push_back("Field " + std::to_string(i + 1));
  EntryForm(pc.lib, "TITLE", "Subtitle", count < 0 ? static_cast<int16_t>(values.size()) : count,
            labels, values);
  return values;
}

TEST(EntryForm, OneFieldShowsOnlyTheEscLineAndEnterEndsIt) {
  LibraryPc pc;
  pc.con.MoveCursor(25, 1);
  pc.con.WriteText("status row");
  EXPECT_THROW(RunForm(pc, {"  c: "}, {}), pc::ProgramEnd) << "no key ever comes";
  EXPECT_EQ(pc.ColumnOf(2, "TITLE"), 3);
  EXPECT_EQ(pc.ColumnOf(4, "Subtitle"), 37);
  EXPECT_EQ(pc.ColumnOf(22, "Press ESC when done."), 30);
  EXPECT_EQ(pc.ColumnOf(22, "RETURN"), 0);
  // These are columns 3 to 79: the label's 7 characters and 39 dots reach column 48, then the
  // trimmed value and 28 fill characters take the 30 places.
  EXPECT_EQ(pc.RawRow(6).substr(2, 77), "Field 1" + std::string(39, '.') + "c:" + Fill(28) + " ");
  EXPECT_FALSE(pc.machine.Screen().CursorShown()) << "the underscore is the cursor";

  LibraryPc ended;
  const auto values = RunForm(ended, {"  c: "}, {kEnter});
  EXPECT_EQ(values[0], "C:");
  // The subtitle on row 4 and the help on row 22 are blanked when the form ends, between columns 2
  // and 79 only.
  EXPECT_EQ(ended.RawRow(4).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(ended.RawRow(22).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(ended.RawRow(6).substr(48, 30), "c:" + std::string(28, ' '))
      << "Enter blanked the fill";
  EXPECT_TRUE(ended.machine.Screen().CursorShown());
  EXPECT_EQ(ended.con.Row(), 25);
  EXPECT_EQ(ended.con.Column(), 1);
  EXPECT_EQ(ended.backend.ElapsedTicks(), 0u) << "no blink before a key that waits";
}

TEST(EntryForm, SeventeenFieldsReachRow22AndFieldsBeyondAreLeftAlone) {
  std::vector<std::string> values;
  for (int i = 1; i <= 18; ++i) values.push_back(" v" + std::to_string(i) + " ");
  LibraryPc pc;
  EXPECT_THROW(RunForm(pc, values, {}), pc::ProgramEnd);
  // Field 17 falls on row 5 + 17 = 22, which is also the help line's row; an 18th would need row
  // 23.
  EXPECT_EQ(pc.ColumnOf(22, "Field 17......"), 3) << "over the help line";
  EXPECT_EQ(pc.ColumnOf(22, "v17" + Fill(27)), 49);
  EXPECT_EQ(pc.ColumnOf(6, "Field 1....."), 3);
  EXPECT_EQ(pc.ColumnOf(23, "Field"), 0);

  LibraryPc ended;
  const auto got = RunForm(ended, values, {kEsc});
  EXPECT_EQ(got[0], "V1");
  EXPECT_EQ(got[16], "V17");
  EXPECT_EQ(got[17], " v18 ") << "neither shown nor converted";

  LibraryPc two;
  EXPECT_THROW(RunForm(two, {"a", "b"}, {}), pc::ProgramEnd);
  EXPECT_EQ(two.ColumnOf(22, "Press RETURN to move to the next field.  Press ESC when done."), 10);
}

// The subtitle starts at column (82 - length) / 2: 47 gives 17.5 and 45 gives 18.5, and both
// become 18. Past 76 characters it is cut, so 90 starts at column 3 just as 76 does.
TEST(EntryForm, CutsTheTitleTheSubtitleAndLabelsAndCentresTheSubtitle) {
  const struct {
    size_t subtitle;
    int column;  // halves go to the even neighbour
  } cases[] = {{47, 18}, {45, 18}, {46, 18}, {1, 40}, {2, 40}, {76, 3}, {90, 3}};
  for (const auto& c : cases) {
    LibraryPc pc;
    std::vector<std::string> labels = {std::string(60, 'L')}, values = {"x"};
    // With no key the form stays up, so rows 4 and 22 are still there to see.
    EXPECT_THROW(
        EntryForm(pc.lib, std::string(90, 'T'), std::string(c.subtitle, 's'), 1, labels, values),
        pc::ProgramEnd);
    const size_t shown = std::min<size_t>(c.subtitle, 76);
    EXPECT_EQ(pc.ColumnOf(4, std::string(shown, 's')), c.column) << c.subtitle;
    EXPECT_EQ(pc.RawRow(4).find('s', static_cast<size_t>(c.column) - 1 + shown), std::string::npos);
    EXPECT_EQ(pc.RawRow(2).substr(2, 77), std::string(76, 'T') + " ");
    EXPECT_EQ(pc.RawRow(6).substr(2, 48), std::string(45, 'L') + ".x" + kFill)
        << "45, then dots up to the value";
  }
}

// Where an X typed after the keys lands, and what each field holds at the end.
TEST(EntryForm, EachKeyOfTheEditingLoopMovesEditsOrBeeps) {
  // The fields ab and cde start at column 49 on rows 6 and 7. Up and Down keep the column and wrap
  // between first and last field, while Tab, and Enter before the last field, go to the start of
  // the next. End goes just past the text and, pressed there, to the end of the next field. Home
  // goes to the start of the field, then to the first field, and then beeps. Keys without a use
  // beep, hence nine beeps for nine keys.
  const struct {
    const char* what;
    std::vector<pc::Key> keys;
    int row, col;  // where the X landed
    int beeps;
    std::vector<std::string> values;
  } cases[] = {
      {"Left at the start", {kLeft}, 6, 49, 1, {"XB", "CDE"}},
      {"Right", {kRight}, 6, 50, 0, {"AX", "CDE"}},
      {"Right to the end and one more",
       std::vector<pc::Key>(30, kRight),
       6,
       78,
       1,
       {"AB" + std::string(27, ' ') + "X", "CDE"}},
      {"Left after Right", {kRight, kRight, kLeft}, 6, 50, 0, {"AX", "CDE"}},
      {"Up from the first field", {kUp}, 7, 49, 0, {"AB", "XDE"}},
      {"Down from the last field", {kDown, kDown}, 6, 49, 0, {"XB", "CDE"}},
      {"Down keeps the column", {kRight, kRight, kDown}, 7, 51, 0, {"AB", "CDX"}},
      {"End", {kEnd}, 6, 51, 0, {"ABX", "CDE"}},
      {"End twice", {kEnd, kEnd}, 7, 52, 0, {"AB", "CDEX"}},
      {"Home", {kRight, kRight, kHome}, 6, 49, 0, {"XB", "CDE"}},
      {"Home at the start of a later field", {kDown, kHome}, 6, 49, 0, {"XB", "CDE"}},
      {"Home at the very start", {kHome}, 6, 49, 1, {"XB", "CDE"}},
      {"Tab", {kRight, kTab}, 7, 49, 0, {"AB", "XDE"}},
      {"Tab on the last field", {kTab, kTab}, 6, 49, 0, {"XB", "CDE"}},
      {"Enter", {kRight, kEnter}, 7, 49, 0, {"AB", "XDE"}},
      {"Backspace at the start", {kBackspace}, 6, 49, 1, {"XB", "CDE"}},
      {"Backspace", {kRight, kBackspace}, 6, 49, 0, {"XB", "CDE"}},
      {"Backspace clears the place",
       {kRight, kRight, kBackspace, kBackspace, kRight},
       6,
       50,
       0,
       {"X", "CDE"}},
      {"Keys that do nothing",
       {{0, 59}, {0, 82}, {0, 83}, {0, 73}, {0, 81}, {1, 0}, {10, 0}, {128, 0}, {0xE1, 0}},
       6,
       49,
       9,
       {"XB", "CDE"}},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    // The X overwrites the place the cursor is on, and skipped places turn into blanks. So
    // Backspace over both letters, then Right and X, leaves a blank and an X, which is trimmed to
    // X.
    const auto values = RunForm(pc, {"ab", "cde"}, c.keys + Typed("X") + std::vector{kEsc});
    EXPECT_EQ(pc.machine.Screen().At(c.row, c.col).character, 'X') << c.what;
    EXPECT_EQ(Beeps(pc), c.beeps) << c.what;
    EXPECT_EQ(values, c.values) << c.what;
  }
}

TEST(EntryForm, EnterOnTheLastFieldEndsTheForm) {
  LibraryPc pc;
  pc.Press({kDown, kEnter});
  pc.backend.Type("z");  // left for whoever reads next
  std::vector<std::string> labels = {"a", "b"}, values = {"one", "two"};
  EntryForm(pc.lib, "T", "S", 2, labels, values);
  EXPECT_EQ(values, (std::vector<std::string>{"ONE", "TWO"}));
  // The form ends on that Enter without reading further, so z is still waiting.
  EXPECT_EQ(pc.con.PollKey(), "z");
}

TEST(EntryForm, ThirtyPlacesAreTypedAndTheThirtyFirstBeeps) {
  LibraryPc pc;
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  // After 30 characters the cursor stands past the last place, so the ! is refused and Backspace
  // clears the 3, leaving 29 characters.
  const auto values = RunForm(pc, {""}, Typed(thirty + "!") + std::vector{kBackspace, kEsc});
  EXPECT_EQ(Beeps(pc), 1);
  EXPECT_EQ(values[0], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012") << "Backspace cleared the 30th";
  EXPECT_EQ(pc.RawRow(6).substr(48, 31), thirty.substr(0, 29) + kFill + " ");
}

TEST(EntryForm, ALongValueIsShownInFullAndOnlyItsFirstThirtyPlacesAreEdited) {
  LibraryPc pc;
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyz;:,.";
  EXPECT_THROW(RunForm(pc, {forty}, {}), pc::ProgramEnd);
  // Columns 49 to 80 hold 32 characters, so the other 8 run on into row 7.
  EXPECT_EQ(pc.RawRow(6).substr(48), forty.substr(0, 32)) << "over the frame";
  EXPECT_EQ(pc.RawRow(7).substr(0, 9), forty.substr(32) + " ") << "and on at the next row";

  LibraryPc edited;
  const auto values = RunForm(edited, {forty, "next"},
                              std::vector<pc::Key>(29, kRight) + Typed("XY") + std::vector{kEsc});
  EXPECT_EQ(Beeps(edited), 1) << "the place after the 30th cannot be typed";
  // 29 moves right reach the 30th place, which held t; X replaces it, and the ten characters
  // behind it come back changed only in case.
  EXPECT_EQ(values[0], "0123456789ABCDEFGHIJKLMNOPQRSXUVWXYZ;:,.");
  EXPECT_EQ(edited.RawRow(7).substr(0, 9), "wxField 2") << "the next label is written over it";
  LibraryPc end;
  const auto ended = RunForm(end, {forty}, std::vector{kEnd} + Typed("Q") + std::vector{kEsc});
  EXPECT_EQ(ended[0], "0123456789ABCDEFGHIJKLMNOPQRSQUVWXYZ;:,.") << "End stops at the 30th";
}

TEST(EntryForm, ValuesComeBackTrimmedAndInUpperCase) {
  LibraryPc pc;
  // The explicit length keeps the NULs in the string, and they are trimmed like blanks. The
  // literals are split after E4 because the b would otherwise be read as one more hex digit.
  const auto values = RunForm(pc,
                              {"  c: ", " mixed Case 1 ", std::string("\0 x\0", 4), "",
                               "\xE4"
                               "ber"},
                              {kEsc});
  EXPECT_EQ(values, (std::vector<std::string>{"C:", "MIXED CASE 1", "X", "",
                                              "\xE4"
                                              "BER"}))
      << "only a to z change";
  // ESC leaves the fill on the screen, whereas Enter blanks it.
  EXPECT_EQ(pc.RawRow(6).substr(48, 30), "c:" + Fill(28));
  EXPECT_EQ(pc.RawRow(9).substr(48, 30), Fill(30));
}

TEST(EntryForm, FewerValuesThanFieldsShowsOnlyThoseThereAre) {
  LibraryPc pc;
  std::vector<std::string> labels = {"one"}, values = {"a", "b"};
  // Tab reaches the second field although it has no label, so y lands in the second value.
  pc.Press(Typed("x") + std::vector{kTab} + Typed("y") + std::vector{kEsc});
  EntryForm(pc.lib, "T", "S", 5, labels, values);
  EXPECT_EQ(values, (std::vector<std::string>{"X", "Y"})) << "count 5, two values";
  EXPECT_EQ(pc.ColumnOf(7, "..."), 3) << "a field without a label";

  LibraryPc none;
  std::vector<std::string> no_values;
  none.Press(Typed("q") + std::vector{kEsc});
  EntryForm(none.lib, "T", "S", 3, labels, no_values);
  EXPECT_EQ(Beeps(none), 1);
  EXPECT_TRUE(no_values.empty());
}

// A test machine that notes the character at row 6, column 49 each time it idles, so a
// blink can be seen.
struct WatchedBackend : pc::TestBackend {
  void Idle(pc::WaitKind kind, const pc::TextBuffer& screen, pc::Keyboard& keyboard) override {
    const char shown = static_cast<char>(screen.At(6, 49).character);
    // Repeats are dropped, so seen lists the changes only: a_a is the letter, the underscore and
    // the letter again.
    if (seen.empty() || seen.back() != shown) seen += shown;
    pc::TestBackend::Idle(kind, screen, keyboard);
  }
  std::string seen;
};
// The order of the members matters: they are built as declared, and machine, con, display and lib
// are each given ones from above.
struct WatchedPc {
  WatchedBackend backend;
  pc::Machine machine{backend, pc::ColourTerminalAdapter()};
  console::Console con{machine};
  console::Display display{machine};
  LibraryDos dos;
  library::ScreenLibrary lib{con, display, dos.services};
};

std::vector<std::string> RunWatched(WatchedPc& pc, std::vector<std::string> values) {
  std::vector<std::string> labels = {"one"};
  EntryForm(pc.lib, "T", "S", 1, labels, values);
  return values;
}

TEST(EntryForm, TheCursorBlinksWhileNoKeyComesAndKeysWaitForTheBlinkToEnd) {
  WatchedPc pc;
  pc.backend.ScheduleAt(30, {'x', 0});
  pc.backend.ScheduleAt(31, {27, 0});
  const auto values = RunWatched(pc, {""});
  EXPECT_EQ(values[0], "X");
  EXPECT_EQ(pc.backend.seen.substr(0, 5), kFill + "_" + kFill + "_" + kFill) << "it blinked";
  // Each blink is an underscore for 0.2 seconds and the character for 0.2: a key is taken
  // within about 0.4 seconds, never in the middle of a blink.
  EXPECT_GE(pc.backend.ElapsedTicks(), 31u);
  // Two waits of 0.2 seconds at about 18.2 ticks a second come to some 8 ticks, which the
  // allowance of 9 covers.
  EXPECT_LE(pc.backend.ElapsedTicks(), 31u + 9);
  EXPECT_EQ(pc.machine.Screen().At(6, 49).character, 'x');
  EXPECT_EQ(pc.machine.Screen().At(6, 50).character, 0xB0) << "the blink put the fill back";

  WatchedPc during;
  // The underscore lasts about 4 ticks, so tick 3 falls inside it, and ESC has to wait until the
  // letter has had its turn as well.
  during.backend.ScheduleAt(3, {27, 0});  // in the first blink's underscore
  RunWatched(during, {"ab"});
  EXPECT_EQ(during.backend.seen, "a_a") << "one blink, finished before ESC was read";
  EXPECT_GE(during.backend.ElapsedTicks(), 8u);
}

TEST(EntryForm, NoBlinkAfterTheLastPlaceYetTheLoopStillIdles) {
  WatchedPc pc;
  // These fill all 30 places at tick 0 and leave the cursor past the last one, with only ESC still
  // to come.
  for (int i = 0; i < 30; ++i) pc.backend.ScheduleAt(0, {'k', 0});
  pc.backend.ScheduleAt(50, {27, 0});
  RunWatched(pc, {""});
  EXPECT_EQ(pc.backend.seen.find('_'), std::string::npos);
  // Waiting in whole blinks of 8 ticks would overrun the key, as 50 is no multiple of 8.
  EXPECT_EQ(pc.backend.ElapsedTicks(), 50u) << "a tick at a time until the key";
}

TEST(TextRoutines, TrimBlanksLastNonBlankAndTranslateChars) {
  // Blanks and NULs go from both ends, while a blank between other characters stays.
  EXPECT_EQ(library::TrimBlanks(std::string("\0 \0  ", 5)), "");
  EXPECT_EQ(library::TrimBlanks(std::string(" \0a b\0 ", 7)), "a b");
  EXPECT_EQ(library::TrimBlanks(""), "");
  const struct {
    std::string text;
    int16_t position;
  } last[] = {{"A B  ", 3}, {"", 0}, {"   ", 0}, {std::string("a\0", 2), 2}, {"x", 1}};
  // Positions count from 1, and 0 means that there are only blanks or nothing. A NUL counts as a
  // character here, unlike in TrimBlanks, so an a and a NUL give 2.
  for (const auto& c : last) {
    int16_t position = -1;
    library::LastNonBlank(c.text, position);
    EXPECT_EQ(position, c.position) << c.text;
  }
  int16_t position = 0;
  // The position is an int16_t, so 40000 characters give its largest value and not one that has
  // wrapped round.
  library::LastNonBlank(std::string(40000, 'x'), position);
  EXPECT_EQ(position, 32767) << "no further than a string could reach";
  const struct {
    std::string text, from, to, result;
  } translate[] = {{"abc", "ab", "x", "xbc"},
                   {"abcabc", "cba", "123", "321321"},
                   {"hello", "", "xyz", "hello"},
                   {"a\xB0"
                    "b",
                    "\xB0", " ", "a b"}};
  // A character found in from becomes the one at the same place in to: with cba and 123, a turns
  // into 3, b into 2 and c into 1. With ab and x, b has no partner and stays.
  for (const auto& c : translate) {
    std::string text = c.text;
    library::TranslateChars(text, c.from, c.to);
    EXPECT_EQ(text, c.result) << c.text;
  }
}

}  // namespace
}  // namespace jb::test
