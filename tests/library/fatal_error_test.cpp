/*
 * Checks the full-screen error page: which text an error number brings, which rows it fills inside
 * the frame, and that the page takes a key before it returns. Both tests queue the key first, run
 * FatalError on a simulated PC and then read the rows back from that PC's screen. The order
 * matters, because the wait at the end of the page needs a key to take.
 */
#include "screen/library/fatal_error.h"

#include <gtest/gtest.h>

#include "library/library_pc.h"

namespace jb::test {
namespace {

using library::FatalError;

// A text row inside the frame: the frame's bar in place of the first column.
std::string Framed(const std::string& text) {
  // The bar is three bytes in UTF-8, so the padding is counted from the text: a text of one blank
  // gets 78 - 0 = 78 blanks. The text needs at least one character, as substr(1) throws on an
  // empty one, and must be ASCII so that bytes equal columns.
  std::string row = "║" + text.substr(1);
  row.resize(row.size() + 78 - (text.size() - 1), ' ');
  return row + "║";
}

TEST(FatalError, AMissingFile) {
  LibraryPc pc;
  pc.backend.Type("k");
  FatalError(pc.lib, 53);
  EXPECT_EQ(pc.Row(2), Framed("    Sorry, but KVARNIX(tm) can't find a required file."));
  EXPECT_EQ(pc.Row(3), Framed("    Please make sure that all data files"));
  EXPECT_EQ(pc.Row(4), Framed("    which were supplied with KVARNIX(tm) are"));
  EXPECT_EQ(pc.Row(5), Framed("    in the same directory as the program."));
  EXPECT_EQ(pc.Row(6), Framed(" "));
  EXPECT_EQ(pc.Row(25), "Press any key to continue...");
  EXPECT_EQ(pc.Notes(),
            LibraryPc::Expected({{200, 1}, {400, 1}, {800, 1}, {1600, 1}, {3200, 1}, {6400, 1}}))
      << "tune 9 first";
  EXPECT_EQ(pc.con.PollKey(), "") << "the key was taken";
}

TEST(FatalError, TheGeneralTextWithTheNumbers) {
  const struct {
    int16_t error;
    // Numbers print with a blank in the place of a minus sign and another blank after them, so 5
    // stands between two blanks on either side and -12 has one before it. 3.3f must come out as
    // 3.3, without the further digits of the nearest float.
    float dos_version;
    std::string first_line, dos_line;
  } cases[] = {
      {5, 0.0f, "    I'm very sorry, but fatal error number  5  has been",
       "      2.  The version of DOS you are running ( 0 )."},
      {7, 3.3f, "    I'm very sorry, but fatal error number  7  has been",
       "      2.  The version of DOS you are running ( 3.3 )."},
      {-12, 6.22f, "    I'm very sorry, but fatal error number -12  has been",
       "      2.  The version of DOS you are running ( 6.22 )."},
  };
  for (const auto& c : cases) {
    LibraryPc pc;
    pc.lib.DosVersion = c.dos_version;
    pc.backend.Type("k");
    FatalError(pc.lib, c.error);
    EXPECT_EQ(pc.Row(2), Framed(c.first_line));
    EXPECT_EQ(pc.Row(3), Framed("    detected during execution of the program."));
    EXPECT_EQ(pc.Row(12), Framed(c.dos_line));
    EXPECT_EQ(pc.Row(13), Framed("      3.  The program version (KVARNIX(tm) 2.1d)"));
    EXPECT_EQ(pc.Row(18), Framed("    perhaps the other options in the program will work."));
    EXPECT_EQ(pc.Row(19), Framed(" "));
    EXPECT_EQ(pc.Row(20), Framed(" ")) << "the text ends on row 19";
    EXPECT_EQ(pc.Row(25), "Press any key to continue...");
  }
}

}  // namespace
}  // namespace jb::test
