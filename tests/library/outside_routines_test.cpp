// The routines that hand something to the outside: the backup menu's DISKDUP, the
// printer and the shell, with the stand-in program in their place.
#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"
#include "screen/library/backup_copy_menu.h"
#include "screen/library/dos_shell.h"
#include "screen/library/numbered_files.h"
#include "screen/library/prepare_printer.h"
#include "support/stand_in.h"

namespace jb::test {
namespace {

using Runs = std::vector<std::vector<std::string>>;

// A key is a character and a scan code; the down arrow has character 0 and is told by its scan
// code 80 alone.
const pc::Key kEsc{27, 0}, kDown{0, 80}, kTab{9, 0};

// A library whose DISKDUP and shell are the stand-in, which records into a directory.
struct OutsidePc : LibraryPc {
  // dir has to stay the first member: record's initialiser uses it, and members are built in the
  // order declared and destroyed in reverse, so the directory outlives the variables that name it.
  TempDir dir;
  ScopedEnvironment record{"JB_STAND_IN_RECORD", dir / "record"};
  ScopedEnvironment diskdup{"KVARNIX_DISKDUP", StandInPath()};
  ScopedEnvironment shell{"SHELL", StandInPath()};

  Runs Recorded() const { return StandInRuns(dir / "record"); }
};

// In the cases that run something, the letter opens a form and the ESC there starts DISKDUP with
// the two drives and the item's place in the menu counted from 0, so item e passes 4. Down and Tab
// both go on to the second drive. Two blanks typed over C: leave an empty first argument, which
// must not vanish, or the others would move up.
TEST(BackupCopyMenu, EachChoiceRunsDiskdupWithTheDrivesOfTheForm) {
  const struct {
    const char* what;
    std::vector<pc::Key> keys;  // after the yes, up to ESC in the menu
    Runs runs;
  } cases[] = {
      {"item a with its defaults", Typed("a") + std::vector{kEsc}, {{"C:", "A:", "0"}}},
      {"item b", Typed("b") + std::vector{kEsc}, {{"A:", "B:", "1"}}},
      {"item c", Typed("c") + std::vector{kEsc}, {{"C:", "A:", "2"}}},
      {"item d", Typed("d") + std::vector{kEsc}, {{"A:", "B:", "3"}}},
      {"item e", Typed("e") + std::vector{kEsc}, {{"A:", "B:", "4"}}},
      {"b: typed over the second drive of item a",
       Typed("a") + std::vector{kDown} + Typed("b:") + std::vector{kEsc},
       {{"C:", "B:", "0"}}},
      {"an emptied drive stays an argument of its own",
       Typed("a  ") + std::vector{kEsc},
       {{"", "A:", "0"}}},
      {"blanks, quotes, semicolons and $(...) arrive as typed, upper-cased by the form",
       Typed("a") + Typed("a b \"c\";d 'e'") + std::vector{kTab} + Typed("$(rm -rf x) `y` >z") +
           std::vector{kEsc},
       {{"A B \"C\";D 'E'", "$(RM -RF X) `Y` >Z", "0"}}},
      {"two copies, then ESC",
       Typed("a") + std::vector{kEsc} + Typed("e") + std::vector{kEsc},
       {{"C:", "A:", "0"}, {"A:", "B:", "4"}}},
      {"ESC in the menu at once", {}, {}},
  };
  for (const auto& c : cases) {
    OutsidePc pc;
    // The y answers the question about the diskette and the last ESC leaves the menu; without it
    // the menu would run out of keys and end in ProgramEnd.
    pc.Press(Typed("y") + c.keys + std::vector{kEsc});
    library::BackupCopyMenu(pc.lib);
    EXPECT_EQ(pc.Recorded(), c.runs) << c.what;
    // One screen is kept for each time the terminal is handed over, so the count has to match the
    // runs. It is an assertion because front() below needs at least one screen.
    ASSERT_EQ(pc.backend.HandedOver().size(), c.runs.size()) << c.what;
    if (!c.runs.empty()) {
      const pc::TextBuffer& lent = pc.backend.HandedOver().front();
      EXPECT_NE(lent.RowText(2).find("KVARNIX(tm) program backup or copy"), std::string::npos)
          << c.what << ": the form stays in view while DISKDUP runs";
    }
    EXPECT_NE(pc.RawRow(2).find("DUPLICATION MENU"), std::string::npos) << "the menu again";
  }
}

TEST(BackupCopyMenu, NoFormattedDisketteGetsTheAdviceAndNoMenu) {
  OutsidePc pc;
  pc.Press(Typed("nk"));
  library::BackupCopyMenu(pc.lib);
  EXPECT_EQ(pc.ColumnOf(12, "Please pre-format the destination diskette first."), 14);
  EXPECT_EQ(pc.Row(25), "Press any key to continue...");
  EXPECT_TRUE(pc.Recorded().empty());
  EXPECT_TRUE(pc.backend.HandedOver().empty());
}

TEST(BackupCopyMenu, TheQuestionComesFirst) {
  OutsidePc pc;
  // No keys are given, so the wait for the answer throws ProgramEnd and leaves the question on the
  // screen to be read.
  EXPECT_THROW(library::BackupCopyMenu(pc.lib), pc::ProgramEnd);
  EXPECT_EQ(pc.ColumnOf(11, "When copying to diskette, KVARNIX(tm) requires"), 16);
  EXPECT_EQ(pc.ColumnOf(12, "that the destination diskette be pre-formatted."), 15);
  EXPECT_EQ(pc.ColumnOf(14, "Do you have a pre-formatted diskette ready?"), 17);
}

TEST(BackupCopyMenu, ADiskdupThatCannotBeStartedIsSaidAndTheMenuComesBack) {
  OutsidePc pc;
  ScopedEnvironment missing("KVARNIX_DISKDUP", pc.dir / "no-diskdup");
  pc.Press(Typed("ya") + std::vector{kEsc} + Typed("k"));
  // k closes the message, and this ESC, one tick later, leaves the menu that has come back.
  pc.backend.TypeAfter(1, "\x1b");
  library::BackupCopyMenu(pc.lib);
  EXPECT_TRUE(pc.Recorded().empty());
  EXPECT_NE(pc.RawRow(2).find("DUPLICATION MENU"), std::string::npos);
  OutsidePc seen;
  ScopedEnvironment missing_too("KVARNIX_DISKDUP", seen.dir / "no-diskdup");
  seen.Press(Typed("ya") + std::vector{kEsc});
  EXPECT_THROW(library::BackupCopyMenu(seen.lib), pc::ProgramEnd) << "waiting in the message box";
  EXPECT_NE(seen.RawRow(11).find("DISKDUP could not be started:"), std::string::npos);
  EXPECT_NE(seen.RawRow(12).find("No such file or directory"), std::string::npos);
  EXPECT_NE(seen.RawRow(14).find("Set KVARNIX_DISKDUP"), std::string::npos);
}

TEST(PreparePrinter, NoOpensNothingAndYesOpensThePrinterOnTheFileNumber) {
  {
    OutsidePc pc;
    pc.Press(Typed("n"));
    int16_t reply = 0;
    library::PreparePrinter(pc.lib, 3, reply);
    // 2 is no and 1 is yes; the 0 set before the call is neither.
    EXPECT_EQ(reply, 2);
    EXPECT_FALSE(pc.dos.channels.IsOpen(3));
    EXPECT_EQ(pc.ColumnOf(11, "Preparing to print.  Please align the paper now."), 15);
    EXPECT_EQ(pc.ColumnOf(13, "Ready to print?"), 31) << "the question stays";
  }
  OutsidePc pc;
  // Set only after pc and its printer object exist, yet the line printed below reaches this file:
  // the variable has to be looked up during the call, not when the printer object is built.
  ScopedEnvironment lpt1("KVARNIX_LPT1", pc.dir / "printer");
  pc.Press(Typed("y"));
  int16_t reply = 0;
  library::PreparePrinter(pc.lib, 3, reply);
  EXPECT_EQ(reply, 1);
  EXPECT_EQ(pc.ColumnOf(12, "Printing..."), 33);
  EXPECT_EQ(pc.Row(1).substr(0, 3), "╔");
  ASSERT_TRUE(pc.dos.channels.IsOpen(3));
  library::PrintLine(pc.lib, 3, "ACME LTD");
  library::CloseFile(pc.lib, 3);
  EXPECT_EQ(pc.dir.Read("printer"), "ACME LTD\r\n");
}

TEST(PreparePrinter, APrinterThatCannotBeOpenedIsTheCallersRunTimeError) {
  OutsidePc pc;
  ScopedEnvironment lpt1("KVARNIX_LPT1", pc.dir / "no-such-directory/printer");
  pc.Press(Typed("y"));
  int16_t reply = 0;
  try {
    library::PreparePrinter(pc.lib, 1, reply);
    ADD_FAILURE() << "no error";
  } catch (const library::RunTimeError& error) {
    EXPECT_EQ(error.Number(), 68);
    EXPECT_STREQ(error.what(), "Device unavailable (error 68)");
  }
  EXPECT_FALSE(pc.dos.channels.IsOpen(1));
  // ColumnOf gives 0 for a text that is not in the row: the open is tried before the message is
  // written.
  EXPECT_EQ(pc.ColumnOf(12, "Printing..."), 0);
}

TEST(DosShell, TheNoticeIsFramedAndTheShellStartsAtRow8) {
  OutsidePc pc;
  library::DosShell(pc.lib);
  EXPECT_EQ(pc.Recorded(), Runs{{}}) << "the shell, with no arguments";
  ASSERT_EQ(pc.backend.HandedOver().size(), 1u);
  const pc::TextBuffer& lent = pc.backend.HandedOver().front();
  EXPECT_EQ(lent.CursorRow(), 8);
  EXPECT_EQ(lent.CursorColumn(), 1);
  std::string double_line;
  for (int i = 0; i < 78; ++i) double_line += "═";
  EXPECT_EQ(pc::RowAsUtf8(lent, 1), "╔" + double_line + "╗");
  EXPECT_EQ(pc::RowAsUtf8(lent, 6).substr(0, 3), "╚");
  const char* notice[] = {
      "Type EXIT to return to KVARNIX(tm).",
      "Do not adjust the system calendar or clock.",
      "If you change directories, you must change back to this directory,",
      "before typing EXIT to return to KVARNIX(tm).",
  };
  for (int row = 2; row <= 5; ++row) {
    // find counts from 0, so 2 is column 3: frame, blank, text.
    EXPECT_EQ(lent.RowText(row).find(notice[row - 2]), 2u) << row;
  }
  EXPECT_EQ(pc::RowAsUtf8(lent, 7), "");
}

TEST(DosShell, AShellThatCannotBeStartedIsTheCallersRunTimeError) {
  OutsidePc pc;
  ScopedEnvironment shell("SHELL", pc.dir / "no-shell");
  try {
    library::DosShell(pc.lib);
    ADD_FAILURE() << "no error";
  } catch (const library::RunTimeError& error) {
    EXPECT_EQ(error.Number(), 53);
  }
  // The terminal is handed over before the start is tried, so even a failed start leaves one
  // screen.
  EXPECT_EQ(pc.backend.HandedOver().size(), 1u) << "and the terminal was taken back";
}

}  // namespace
}  // namespace jb::test
