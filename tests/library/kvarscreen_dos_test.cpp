// kvarscreen's commands for the routines that reach files, the printer and other
// programs, end to end through the plain screen, with the stand-in in place of DISKDUP,
// lp and the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/joinbase_process.h"
#include "support/stand_in.h"

namespace jb::test {
namespace {

using Runs = std::vector<std::vector<std::string>>;

struct Session {
  TempDir dir;
  ProcessResult result;

  Session& In(const std::vector<std::string>& arguments, const std::string& keys,
              std::vector<std::string> environment = {}) {
    environment.push_back("JB_STAND_IN_RECORD=" + (dir / "record"));
    result = RunProgram("kvarscreen", dir.Path(), arguments, keys, environment);
    return *this;
  }
  Runs Recorded() const { return StandInRuns(dir / "record"); }
};

TEST(KvarscreenDos, BackupHandsTheTypedDrivesToDiskdupAsTheyAre) {
  Session run;
  // Yes, item a, a hostile first drive, ESC in the form, ESC in the menu.
  run.In({"backup"}, "ya$(>ran);>ran `x` 'q\"\x1b\x1b", {"KVARNIX_DISKDUP=" + StandInPath()});
  EXPECT_EQ(run.result.status, 0) << run.result.errors;
  // The whole text arrives as one argument, in upper case but otherwise unchanged, followed by the
  // second drive and a 0. Had a shell read it, it would have been split or have created a file.
  EXPECT_EQ(run.Recorded(), (Runs{{"$(>RAN);>RAN `X` 'Q\"", "A:", "0"}}));
  // Both spellings are looked for, because the form turns the typed letters into upper case.
  EXPECT_FALSE(run.dir.Exists("ran")) << "nothing of it ran";
  EXPECT_FALSE(run.dir.Exists("RAN"));
  const size_t form = run.result.output.find("Please enter FROM and TO disk drive information");
  const size_t ran = run.result.output.find("stand-in stand-in ran");
  ASSERT_NE(ran, std::string::npos);
  // The positions in the output prove the order: the form's text has to be written out before
  // DISKDUP prints to the same stream, and the menu is drawn again after it.
  EXPECT_LT(form, ran) << "the form was shown before DISKDUP had the output";
  EXPECT_NE(run.result.output.find("DUPLICATION MENU", ran), std::string::npos) << "then the menu";
}

TEST(KvarscreenDos, BackupWithoutDiskdupSaysSoAndComesBackToTheMenu) {
  Session run;
  // Both ways to find DISKDUP are closed, the variable and the PATH, so a copy on the testing
  // machine cannot be started. The k answers the message, and the last ESC leaves the menu.
  run.In({"backup"}, "ya\x1bk\x1b", {"PATH=/nonexistent", "KVARNIX_DISKDUP="});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_TRUE(run.result.Showed("The disk-copy program DISKDUP could not be started:"));
  EXPECT_TRUE(run.result.Showed("Set KVARNIX_DISKDUP to the program, or put DISKDUP on the PATH."));
  const auto screens = run.result.Screens();
  ASSERT_FALSE(screens.empty());
  // The lines of a screen are indexed from 0, so 1 is row 2, where the menu's title stands.
  EXPECT_NE(screens.back()[1].find("DUPLICATION MENU"), std::string::npos);
}

TEST(KvarscreenDos, ViewShowsAFileFromTheLineGiven) {
  Session run;
  run.dir.Write("help.txt", "one\r\ntwo\r\nthree\r\n** NEXT\r\nfour\r\n");
  // The 2 makes the view begin at the second line, so "one" is skipped, and the section ends at
  // the line that starts with two stars.
  run.In({"view", "help.txt", "A TITLE", "2"}, "k");
  EXPECT_EQ(run.result.status, 0) << run.result.errors;
  const auto screens = run.result.Screens();
  ASSERT_FALSE(screens.empty());
  const auto& last = screens.back();
  EXPECT_NE(last[0].find("═A TITLE═"), std::string::npos) << last[0];
  // The lengths are in bytes: 3 for the bar in UTF-8, 2 for the blanks and the rest for the text.
  EXPECT_EQ(last[1].substr(0, 3 + 2 + 3), "║  two");
  EXPECT_EQ(last[2].substr(0, 3 + 2 + 5), "║  three");
  EXPECT_EQ(last[3].substr(0, 3 + 2 + 1), "║   ") << "the header ended it";
  EXPECT_EQ(last[24], "Press any key to continue...");
  EXPECT_TRUE(run.result.output.ends_with("Press any key to continue...\n")) << "prints nothing";

  Session missing;
  missing.In({"view", "NOPE.DAT"}, "k");
  // A file that cannot be opened is a run-time error and ends with status 3, apart from the 64 for
  // wrong arguments below. A line number of 0 is among those, as lines count from 1.
  EXPECT_EQ(missing.result.status, 3);
  EXPECT_EQ(missing.result.errors, "kvarscreen: File not found (error 53)\n");
  for (const auto& bad : std::vector<std::vector<std::string>>{{"view"},
                                                               {"view", "f", "t", "0"},
                                                               {"view", "f", "t", "x"},
                                                               {"view", "f", "t", "1", "2"}}) {
    EXPECT_EQ(Session().In(bad, "").result.status, 64) << bad.size();
  }
}

TEST(KvarscreenDos, CheckDataFilesInTheCurrentDirectory) {
  Session run;
  run.dir.Write("KVARHELP.DAT", "help");
  run.dir.Write("kvardb.def", "shipped table");  // copied from a DOS disk: lower case
  run.dir.Write("KVARMEMO.DEF", "shipped memo");
  run.dir.Write("KVARNDX.DEF", "shipped index");
  run.In({"check-data-files"}, "");
  EXPECT_EQ(run.result.status, 0) << run.result.errors;
  // The help file counts 1; the info file is absent, and the default files do not add to the
  // number.
  EXPECT_EQ(run.result.output, "available: 1\n") << "no screen";
  EXPECT_EQ(run.dir.Read("KVARDB.DAT"), "shipped table");
  EXPECT_EQ(run.dir.Read("KVARNDX.DAT"), "shipped index");
  EXPECT_EQ(run.dir.Read("KVARMEMO.DAT"), "shipped memo");
  // The default is gone under its old name, lower case included, which shows that it was renamed
  // and not copied.
  EXPECT_FALSE(run.dir.Exists("kvardb.def"));
  EXPECT_FALSE(run.dir.Exists("KVARMEMO.DEF"));

  // The index cannot take its place: the table goes back, so no table stands without it.
  Session blocked;
  blocked.dir.Write("KVARDB.DEF", "shipped table");
  blocked.dir.Write("KVARNDX.DEF", "shipped index");
  // A directory that already bears the index's name makes the rename of KVARNDX.DEF fail after the
  // table's turn. The command still ends with status 0, and both defaults must be back under their
  // own names.
  ASSERT_EQ(mkdir((blocked.dir / "KVARNDX.DAT").c_str(), 0755), 0);
  blocked.In({"check-data-files"}, "");
  EXPECT_EQ(blocked.result.status, 0) << blocked.result.errors;
  EXPECT_FALSE(blocked.dir.Exists("KVARDB.DAT"));
  EXPECT_EQ(blocked.dir.Read("KVARDB.DEF"), "shipped table");
  EXPECT_EQ(blocked.dir.Read("KVARNDX.DEF"), "shipped index");
}

TEST(KvarscreenDos, PrintWritesEachTextAsALineOnThePrinter) {
  Session to_file;
  to_file.dir.Write("printer", "earlier\r\n");
  to_file.In({"print", "ACME LTD", "Café"}, "y", {"KVARNIX_LPT1=" + (to_file.dir / "printer")});
  EXPECT_EQ(to_file.result.status, 0) << to_file.result.errors;
  EXPECT_TRUE(to_file.result.Showed("Printing..."));
  EXPECT_TRUE(to_file.result.output.ends_with("\nreply: 1\n"));
  // The accented letter is two bytes in the argument but one byte, 82 in hexadecimal, on the
  // printer. Each text ends in CR LF, and what the file held before stays in front.
  EXPECT_EQ(to_file.dir.Read("printer"), "earlier\r\nACME LTD\r\nCaf\x82\r\n")
      << "appended, in code page 437 as the program holds it";

  Session declined;
  declined.In({"print", "x"}, "n", {"KVARNIX_LPT1=" + (declined.dir / "printer")});
  EXPECT_TRUE(declined.result.output.ends_with("\nreply: 2\n"));
  EXPECT_FALSE(declined.result.Showed("Printing..."));
  // Answering n must leave the printer untouched, so not even an empty file may appear.
  EXPECT_FALSE(declined.dir.Exists("printer"));

  Session spooled;
  ASSERT_EQ(symlink(StandInPath().c_str(), (spooled.dir / "lp").c_str()), 0);
  spooled.In({"print", "page"}, "y", {"PATH=" + spooled.dir.Path(), "KVARNIX_LPT1="});
  EXPECT_EQ(spooled.result.status, 0) << spooled.result.errors;
  EXPECT_EQ(spooled.Recorded(), Runs{{"input:page\r\n"}});
  EXPECT_FALSE(spooled.result.Showed("stand-in")) << "what lp says stays off the screen";

  Session unavailable;
  // The directory in this path does not exist, so the printer file cannot be created. The run ends
  // in error 68 before a reply is printed.
  unavailable.In({"print", "x"}, "y", {"KVARNIX_LPT1=" + (unavailable.dir / "no/printer")});
  EXPECT_EQ(unavailable.result.status, 3);
  EXPECT_EQ(unavailable.result.errors, "kvarscreen: Device unavailable (error 68)\n");
  EXPECT_EQ(unavailable.result.output.find("reply:"), std::string::npos);
}

TEST(KvarscreenDos, ShellRunsAfterTheNoticeOnTheProgramsOwnStreams) {
  Session run;
  run.In({"shell"}, "", {"SHELL=" + StandInPath()});
  EXPECT_EQ(run.result.status, 0) << run.result.errors;
  // This means one run with an empty argument list, which differs from no run at all.
  EXPECT_EQ(run.Recorded(), Runs{{}});
  const size_t notice = run.result.output.find("Type EXIT to return to KVARNIX(tm).");
  const size_t ran = run.result.output.find("stand-in stand-in ran");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LT(notice, ran);
  EXPECT_TRUE(run.result.output.ends_with("stand-in stand-in ran\n")) << "prints nothing";

  Session shell;
  // The keys are the program's standard input, and the shell reads the same stream. kvarscreen
  // must leave that input unread, or the echo command would never reach the shell.
  shell.In({"shell"}, "echo typed into the shell\nexit\n", {"SHELL=/bin/sh"});
  EXPECT_EQ(shell.result.status, 0);
  EXPECT_LT(shell.result.output.find("Type EXIT to return"),
            shell.result.output.find("typed into"));
  EXPECT_TRUE(shell.result.output.ends_with("\n\ntyped into the shell\n")) << shell.result.output;

  Session broken;
  // A shell that cannot be started is reported like a missing file, with error 53 and status 3.
  broken.In({"shell"}, "", {"SHELL=" + (broken.dir / "none")});
  EXPECT_EQ(broken.result.status, 3);
  EXPECT_EQ(broken.result.errors, "kvarscreen: File not found (error 53)\n");
}

TEST(KvarscreenDos, HelpListsTheCommandsAndWhereTheOutsideIs) {
  // The result is copied out here, before the temporary Session and its directory go away at the
  // end of the statement.
  const ProcessResult help = Session().In({"--help"}, "").result;
  for (const char* text :
       {"  backup", "  view FILE [TITLE [LINE]]", "  check-data-files", "  print [TEXT...]",
        "  shell", "KVARNIX_DISKDUP", "KVARNIX_LPT1", "SHELL"}) {
    EXPECT_TRUE(help.Showed(text)) << text;
  }
}

TEST(KvarscreenDos, TheTourShowsASectionOfTheSampleHelpChosenByItsHeader) {
  Session run;
  // ShowTextFile, the second section (its title a quoted field with commas), a key at
  // the question between its pages, one at its end, then ESC twice.
  run.In({}, "vbxk\x1b\x1b");
  EXPECT_EQ(run.result.status, 0) << run.result.errors;
  EXPECT_TRUE(run.result.Showed("SECTIONS OF KVARHELP.DAT"));
  EXPECT_TRUE(run.result.Showed("a - GETTING AROUND"));
  EXPECT_TRUE(run.result.Showed("b - ADDING, CHANGING AND REMOVING COMPANIES"));
  EXPECT_TRUE(run.result.Showed("═ADDING, CHANGING AND REMOVING COMPANIES═"));
  EXPECT_TRUE(
      run.result.Showed("║  To add a company, choose \"Add a company\" from the main menu."));
  EXPECT_TRUE(run.result.Showed("Press any key to continue, or ESC to exit..."));
  EXPECT_TRUE(run.result.Showed("║  bottom of the form."));
  // This text belongs to the section after the chosen one, so finding it would mean that the pager
  // had run past the next header.
  EXPECT_FALSE(run.result.Showed("Type the first letters")) << "the next section is not shown";
  const auto screens = run.result.Screens();
  // Searching from the back finds the last time the section menu was drawn, which is after the
  // viewer closed. The very last screen will not do, since the first ESC has already left this
  // menu by then.
  const auto menu_again = std::find_if(screens.rbegin(), screens.rend(), [](const auto& screen) {
    return screen[1].find("SECTIONS OF KVARHELP.DAT") != std::string::npos;
  });
  // Without a match the iterator points past the screens and must not be read, so the test stops
  // here instead.
  ASSERT_NE(menu_again, screens.rend());
  EXPECT_EQ((*menu_again)[24], "") << "the section's last prompt is gone from the status row";
}

}  // namespace
}  // namespace jb::test
