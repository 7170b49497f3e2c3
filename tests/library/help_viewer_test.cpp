/*
 * Checks the pager that shows a section of a text file in a frame, and the start-up check that
 * reports the text files and puts default data files in place. A Viewer opens its text as file
 * number 1, supplies keys in two batches and runs ShowTextFile, after which the tests read the
 * screen and see whether the file was closed. The timing of the keys decides the path: early ones
 * meet the polls between lines, later ones answer the waits. CheckDataFiles is tested on the
 * simulated disk alone, by comparing its listing before and after.
 */
#include <gtest/gtest.h>

#include "library/library_pc.h"
#include "pc/machine/program_end.h"
#include "screen/library/data_files.h"
#include "screen/library/numbered_files.h"
#include "screen/library/show_text_file.h"
#include "support/padded.h"

namespace jb::test {
namespace {

using library::ShowTextFile;

constexpr char kAbort[] = "Press ESC to abort...";
constexpr char kAnyKey[] = "Press any key to continue...";
constexpr char kKeyOrEsc[] = "Press any key to continue, or ESC to exit...";

// Gives every line its own number, so that the first and last rows of a page tell which lines
// landed there. The lines end in CR LF, and a range with from above to gives an empty text.
std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// The help file open as number 1, ShowTextFile run with keys typed before it starts
// (taken by its polls between lines) and keys that come once it waits.
struct Viewer : LibraryPc {
  void Run(const std::string& text, const std::string& keys_first, const std::string& keys_later,
           const std::string& title = "HELP") {
    dos.files.Put("HELP.DAT", text);
    // ShowTextFile is given no file, just a title: it reads whatever is open as number 1, and
    // fails with error 52 when nothing is.
    library::OpenFile(lib, "HELP.DAT", pc::ChannelMode::Input, 1);
    backend.Type(keys_first);
    // These keys must arrive late. If they were queued with the first batch, the polls between
    // lines would swallow them and the question or the last wait would find no key.
    backend.TypeAfter(1, keys_later);
    ShowTextFile(lib, title);
  }
  // Columns 4 to 78 of a row: a line of text and the blanks after it.
  std::string Shown(int row) const { return RawRow(row).substr(3, 75); }
};

TEST(ShowTextFile, PagesOf22LinesEndAtAHeaderOrTheEndOfTheFile) {
  const struct {
    const char* what;
    std::string text, keys_later;
    std::vector<std::pair<int, std::string>> rows;  // row and its text from column 4
    std::string status;
  } cases[] = {
      {"22 lines, then a header: no question",
       Numbered(1, 22) + "** NEXT,SECTION\r\nnot shown\r\n",
       "k",
       {{2, "Line 1"}, {23, "Line 22"}},
       kAnyKey},
      {"23 lines: the 23rd alone on the next page",
       Numbered(1, 23),
       "xk",
       {{2, "Line 23"}, {3, ""}},
       kAnyKey},
      {"ESC at the question: no last wait",
       Numbered(1, 30),
       "\x1b",
       {{2, "Line 1"}, {23, "Line 22"}},
       kKeyOrEsc},
      {"a last line without its line end",
       "only\r\nlast",
       "k",
       {{2, "only"}, {3, "last"}, {4, ""}},
       kAnyKey},
      {"a line of 100 characters: 74 of them, to column 77",
       std::string(100, 'w') + "\r\n",
       "k",
       {{2, std::string(74, 'w')}},
       kAnyKey},
  };
  for (const auto& c : cases) {
    Viewer pc;
    pc.Run(c.text, "", c.keys_later);
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(pc.Shown(row), test::Padded(text, 75)) << c.what << ", row " << row;
    }
    EXPECT_EQ(pc.Row(25), c.status) << c.what;
    // The corner character is three bytes long in UTF-8, hence the length of 3.
    EXPECT_EQ(pc.Row(1).substr(0, 3), "╔") << c.what << ": the frame";
    EXPECT_FALSE(pc.dos.channels.IsOpen(1)) << c.what << ": file number 1 is closed";
  }
}

// The frame is drawn once there is a line to show, so in both cases row 1 keeps what the caller
// wrote. ESC typed beforehand is met by the first poll and leaves the abort prompt standing, while
// an empty file goes straight to the last wait and needs the k.
TEST(ShowTextFile, AFileAtItsEndOrEscBeforeTheFirstLineDrawsNoPage) {
  for (const bool escape : {false, true}) {
    Viewer pc;
    pc.con.WriteText("the caller's screen");
    pc.Run(escape ? "a line\r\n" : "", escape ? "\x1b" : "", escape ? "" : "k");
    EXPECT_EQ(pc.Row(1), "the caller's screen");
    EXPECT_EQ(pc.Row(25), escape ? kAbort : kAnyKey);
    EXPECT_FALSE(pc.dos.channels.IsOpen(1));
  }
}

TEST(ShowTextFile, KeysOtherThanEscBetweenLinesAreTakenAndIgnored) {
  Viewer pc;
  pc.Run(Numbered(1, 3), "abc", "k");
  EXPECT_EQ(pc.Shown(4), test::Padded("Line 3", 75));
  EXPECT_EQ(pc.Row(25), kAnyKey);
}

TEST(ShowTextFile, TheTitleIsReversedOnTheFrameAroundColumn40) {
  const struct {
    std::string title;
    // The column is 40 less half the length, with halves rounded to the even number: 11 letters
    // give 34.5 and so 34, 13 give 33.5 and also 34. Titles are cut to 77 letters, which keeps the
    // longer ones at column 2.
    int column;
  } cases[] = {{std::string(11, 'T'), 34},
               {std::string(13, 'T'), 34},
               {std::string(10, 'T'), 35},
               {std::string(76, 'T'), 2},
               {std::string(77, 'T'), 2},  // 40 - 38.5, a half to the
                                           // even column
               {std::string(78, 'T'), 2},
               {std::string(90, 'T'), 2}};
  for (const auto& c : cases) {
    Viewer pc;
    pc.Run("text\r\n", "", "k", c.title);
    const std::string shown(std::min<size_t>(c.title.size(), 77), 'T');
    // The frame character after the letters proves where the title ends: an uncut title of 78
    // letters would match one column further right and fail.
    EXPECT_EQ(pc.ColumnOf(1, shown + "\xCD"), c.column) << c.title.size();
    EXPECT_EQ(pc.AttributeAt(1, c.column), 0x70) << "7 on 0 swapped";
    EXPECT_EQ(pc.AttributeAt(2, 4), 0x07) << "the colours as they were";
  }
}

TEST(ShowTextFile, FileNumberOneNotOpenForInputIsARunTimeError) {
  Viewer pc;
  try {
    ShowTextFile(pc.lib, "HELP");
    ADD_FAILURE() << "no error";
  } catch (const library::RunTimeError& error) {
    EXPECT_EQ(error.Number(), 52);
    EXPECT_STREQ(error.what(), "Bad file name or number (error 52)");
  }
  // An empty file takes the pager directly to its last wait, and waiting with no key to come ends
  // the program through ProgramEnd.
  EXPECT_THROW(Viewer().Run("", "", ""), pc::ProgramEnd) << "the last wait, and no key";
}

TEST(CheckDataFiles, TellsWhichTextFilesAreThereAndPutsDefaultsInPlace) {
  const struct {
    std::vector<std::string> before;
    // The help file counts 1 and the info file counts 2, so both together give 3. Default files do
    // not count, even when they are put in place.
    int16_t available;
    std::vector<std::string> after;
  } cases[] = {
      {{}, 0, {}},
      {{"KVARHELP.DAT"}, 1, {"KVARHELP.DAT"}},
      {{"KVARINFO.DAT"}, 2, {"KVARINFO.DAT"}},
      {{"KVARHELP.DAT", "KVARINFO.DAT"}, 3, {"KVARHELP.DAT", "KVARINFO.DAT"}},
      {{"KVARDB.DEF", "KVARNDX.DEF"}, 0, {"KVARDB.DAT", "KVARNDX.DAT"}},
      {{"KVARDB.DAT", "KVARDB.DEF"}, 0, {"KVARDB.DAT", "KVARDB.DEF"}},
      {{"KVARDB.DEF", "KVARNDX.DEF", "KVARMEMO.DEF"},
       0,
       {"KVARDB.DAT", "KVARMEMO.DAT", "KVARNDX.DAT"}},
      // Never half a pair: the shipped index beside the user's table, or a table alone.
      {{"KVARMEMO.DEF", "KVARNDX.DAT", "KVARHELP.DAT"},
       1,
       {"KVARHELP.DAT", "KVARMEMO.DAT", "KVARNDX.DAT"}},
      {{"KVARDB.DAT", "KVARDB.DEF", "KVARNDX.DEF"}, 0, {"KVARDB.DAT", "KVARDB.DEF", "KVARNDX.DEF"}},
      {{"KVARDB.DEF"}, 0, {"KVARDB.DEF"}},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    // The contents carry the original name, so a file can still be traced to its source after a
    // rename.
    for (const std::string& name : c.before) pc.dos.files.Put(name, name + " bytes");
    int16_t available = -1;
    library::CheckDataFiles(pc.lib, available);
    EXPECT_EQ(available, c.available);
    std::vector<std::string> after;
    ASSERT_EQ(pc.dos.files.List("", after), 0);
    EXPECT_EQ(after, c.after);
    // No case starts with KVARDB.DAT and without KVARDB.DEF, so this state can come about just by
    // the rename, and the table must then hold the default's bytes.
    if (pc.dos.files.Has("KVARDB.DAT") && !pc.dos.files.Has("KVARDB.DEF")) {
      EXPECT_EQ(pc.dos.files.Get("KVARDB.DAT"), "KVARDB.DEF bytes") << "renamed, not copied";
    }
  }
}

}  // namespace
}  // namespace jb::test
