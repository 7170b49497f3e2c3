// screen-svg's parts: a terminal's text of a screen read back into cells, the shapes of the
// line glyphs, and the picture.
#include "screen_svg/screen_svg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "screen_svg/ansi_screen.h"
#include "screen_svg/glyph_shapes.h"

namespace jb::pictures {
namespace {

Screen Read(const std::string& text) {
  std::string error;
  const auto screen = ReadAnsiScreen(text, error);
  EXPECT_TRUE(screen.has_value()) << error;
  return screen.value_or(Screen{});
}

// The escapes written out, for a failure's message.
std::string Shown(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

TEST(AnsiScreen, ReadsTheLooksAsThePcHadThem) {
  const struct {
    const char* sgr;
    int fg, bg;
    bool underline = false, blink = false, hidden = false;
  } cases[] = {
      {"", 7, 0},
      {"\x1b[37m\x1b[44m", 7, 1},
      {"\x1b[33m\x1b[41m", 6, 4},            // the PC's brown is the terminal's yellow
      {"\x1b[1m\x1b[36m\x1b[44m", 11, 1},    // eight colours: bold is bright
      {"\x1b[96m\x1b[44m", 11, 1},           // sixteen
      {"\x1b[38;5;14m\x1b[48;5;4m", 11, 1},  // indexed
      {"\x1b[7m\x1b[32m\x1b[40m", 0, 2},     // reverse
      {"\x1b[5;8m\x1b[37m\x1b[40m", 7, 0, false, true, true},
      {"\x1b[4m", 7, 0, true},                   // blue on a monochrome screen
      {"\x1b[1;31m\x1b(B\x1b[m", 7, 0},          // sgr0 ends everything
      {"\x1b[31;44m\x1b[39;49m", 7, 0},          // the terminal's own colours
      {"\x1b[1;4;5;7m\x1b[22;24;25;27m", 7, 0},  // and each one off again
  };
  for (const auto& c : cases) {
    const Cell cell = Read(std::string(c.sgr) + "X")[0][0];
    const std::string sgr = Shown(c.sgr);
    EXPECT_EQ(cell.glyph, U'X') << sgr;
    EXPECT_EQ(cell.fg, c.fg) << sgr;
    EXPECT_EQ(cell.bg, c.bg) << sgr;
    EXPECT_EQ(cell.underline, c.underline) << sgr;
    EXPECT_EQ(cell.blink, c.blink) << sgr;
    EXPECT_EQ(cell.hidden, c.hidden) << sgr;
  }
}

TEST(AnsiScreen, PlacesEachCharacterAtItsCell) {
  std::string full;
  for (int row = 0; row < kRows; ++row) full += std::string(kColumns - 1, '.') + "║\r\n";
  const Screen screen = Read("╔═\x1b[44mab\n c\r\n");
  EXPECT_EQ(screen[0][0].glyph, U'╔');
  EXPECT_EQ(screen[0][1].glyph, U'═');
  EXPECT_EQ(screen[0][3].glyph, U'b');
  EXPECT_EQ(screen[0][3].bg, 1);
  EXPECT_EQ(screen[0][4].glyph, U' ') << "what a row leaves out is blank";
  EXPECT_EQ(screen[0][4].bg, 0);
  EXPECT_EQ(screen[1][1].glyph, U'c');
  EXPECT_EQ(Read(full)[24][79].glyph, U'║') << "80 x 25 fills the screen";
}

TEST(AnsiScreen, RefusesWhatIsNoScreenSayingWhere) {
  const std::string row(kColumns, 'x');
  std::string rows;
  for (int i = 0; i < kRows; ++i) rows += row + "\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {"ab\x1b[2J", "row 1, column 3: an escape sequence other than SGR"},
      {"\x1b(0lqk", "escape sequence other than SGR"},  // line drawing: not in UTF-8
      {"\x1b[?25l", "escape sequence other than SGR"},
      {"\x1b[38;2;1;2;3mx", "looks the programs do not use: [38;2;1;2;3m"},
      {"\x1b[3mx", "looks the programs do not use"},
      {"\x1b[38;5;200mx", "looks the programs do not use"},
      {row + "y", "row 1, column 81: a row of more than 80 columns"},
      {rows + "y", "row 26, column 1: more than 25 rows"},
      {"a\tb", "row 1, column 2: a control character"},
      {"\xc2\x9b", "a control character"},
      {"\xff", "not UTF-8"},
      {"\xc0\xaf", "not UTF-8"},      // overlong
      {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
      {"\xe2\x95", "not UTF-8"},      // cut short
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadAnsiScreen(c.text, error).has_value()) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(ReadAnsiScreen(rows, error).has_value()) << "the last row's line end is no row";
}

// The pixels of a cell's edge a glyph covers, along the edge.
std::set<int> EdgeCovered(const Shape& shape, char edge) {
  std::set<int> covered;
  for (const Piece& p : shape.pieces) {
    const bool vertical_edge = edge == 'L' || edge == 'R';
    const int at = edge == 'L'   ? 0
                   : edge == 'R' ? kCellWidth - 1
                   : edge == 'U' ? 0
                                 : kCellHeight - 1;
    const int lo = vertical_edge ? p.x : p.y, hi = lo + (vertical_edge ? p.width : p.height);
    if (at < lo || at >= hi) continue;
    const int from = vertical_edge ? p.y : p.x, to = from + (vertical_edge ? p.height : p.width);
    for (int i = from; i < to; ++i) covered.insert(i);
  }
  return covered;
}

bool Covered(const Shape& shape, int x, int y) {
  for (const Piece& p : shape.pieces) {
    if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return true;
  }
  return false;
}

// Each line of a frame goes out of its cell where the glyph's name says, at the place the
// neighbour's line comes in: single lines on the middle, double ones 3 pixels either side.
TEST(GlyphShapes, LinesMeetTheirNeighboursAtTheEdges) {
  // The lines going out up, right, down and left: 0 none, 1 single, 2 double.
  const std::pair<char32_t, const char*> glyphs[] = {
      {U'─', "0101"}, {U'│', "1010"}, {U'┌', "0110"}, {U'┐', "0011"}, {U'└', "1100"},
      {U'┘', "1001"}, {U'├', "1110"}, {U'┤', "1011"}, {U'┬', "0111"}, {U'┴', "1101"},
      {U'┼', "1111"}, {U'═', "0202"}, {U'║', "2020"}, {U'╒', "0210"}, {U'╓', "0120"},
      {U'╔', "0220"}, {U'╕', "0012"}, {U'╖', "0021"}, {U'╗', "0022"}, {U'╘', "1200"},
      {U'╙', "2100"}, {U'╚', "2200"}, {U'╛', "1002"}, {U'╜', "2001"}, {U'╝', "2002"},
      {U'╞', "1210"}, {U'╟', "2120"}, {U'╠', "2220"}, {U'╡', "1012"}, {U'╢', "2021"},
      {U'╣', "2022"}, {U'╤', "0212"}, {U'╥', "0121"}, {U'╦', "0222"}, {U'╧', "1202"},
      {U'╨', "2101"}, {U'╩', "2202"}, {U'╪', "1212"}, {U'╫', "2121"}, {U'╬', "2222"},
  };
  const auto line_at = [](char weight, int middle) {
    if (weight == '1') return std::set<int>{middle - 1, middle};
    if (weight == '2') return std::set<int>{middle - 4, middle - 3, middle + 2, middle + 3};
    return std::set<int>{};
  };
  for (const auto& [glyph, arms] : glyphs) {
    const auto shape = ShapeOf(glyph);
    ASSERT_TRUE(shape.has_value()) << static_cast<uint32_t>(glyph);
    const std::string edges = "URDL";
    for (size_t i = 0; i < edges.size(); ++i) {
      const int middle = edges[i] == 'U' || edges[i] == 'D' ? kCellWidth / 2 : kCellHeight / 2;
      EXPECT_EQ(EdgeCovered(*shape, edges[i]), line_at(arms[i], middle))
          << "U+" << std::hex << static_cast<uint32_t>(glyph) << " at " << edges[i];
    }
  }
  // Corners close, and the lines keep their gap inside the cell.
  const int cx = kCellWidth / 2, cy = kCellHeight / 2;
  const auto top_left = *ShapeOf(U'╔');
  EXPECT_TRUE(Covered(top_left, cx - 4, cy - 4)) << "the outer corner";
  EXPECT_TRUE(Covered(top_left, cx + 2, cy + 2)) << "the inner corner";
  EXPECT_FALSE(Covered(top_left, cx - 1, cy - 1)) << "between the lines";
  EXPECT_FALSE(Covered(top_left, cx - 5, cy + 5)) << "nothing outside the outer line";
  const auto cross = *ShapeOf(U'╬');
  EXPECT_FALSE(Covered(cross, cx, cy)) << "a double cross leaves its middle open";
  EXPECT_FALSE(Covered(cross, cx, cy - 4)) << "the lines break where the others pass";
  const auto tee = *ShapeOf(U'╤');
  EXPECT_TRUE(Covered(tee, cx, cy + 2)) << "the single line hangs from the lower line";
  EXPECT_FALSE(Covered(tee, cx, cy)) << "and not across the gap";
  EXPECT_FALSE(Covered(*ShapeOf(U'╟'), cx, cy)) << "a single line stops at a pair going on";
  EXPECT_TRUE(Covered(*ShapeOf(U'╓'), cx, cy)) << "and runs to the far line of one turning";
  EXPECT_FALSE(ShapeOf(U'A').has_value());
  EXPECT_EQ(ShapeOf(U'▒')->opacity, 0.5);
}

TEST(ScreenSvg, DrawsTheCellsInPlace) {
  const std::string svg =
      ScreenSvg(Read("\x1b[37m\x1b[44m╔═╗\nOK & <go>\x1b[1;33m!\n\x1b[0m\x1b[8msecret\x1b[28;4m "),
                "A \"box\" & more");
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"824\""));
  EXPECT_NE(svg.find("<title>A &quot;box&quot; &amp; more</title>"), std::string::npos);
  // The frame's top line, three cells' pieces as one, from the corner's outer edge.
  EXPECT_NE(svg.find("<rect x=\"1\" y=\"6\" width=\"28\" height=\"2\"/>"), std::string::npos)
      << svg;
  // Rows 1 and 2 blue as far as they were written, the rest black.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"30\" height=\"20\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"0 10 20 30 40 50 60 70 80\" y=\"35\" fill=\"#AAAAAA\" "
                     "xml:space=\"preserve\">OK &amp; &lt;go&gt;</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"90\" y=\"35\" fill=\"#FFFF55\">!</text>"), std::string::npos);
  EXPECT_EQ(svg.find("secret"), std::string::npos) << "hidden, as black on black is";
  EXPECT_NE(svg.find("<rect x=\"60\" y=\"57\" width=\"10\" height=\"1\"/>"), std::string::npos)
      << "an underline under a blank";
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace jb::pictures
