/*
 * Checks the tables that turn the 256 byte values of code page 437 into something a terminal can
 * show, under the C locale and under C.UTF-8. GlyphsForLocale gives a kind and a character per
 * byte, TextGlyphsForLocale a string per byte for screens printed as lines. Both follow the
 * process-wide LC_CTYPE, so a test sets its Locale first and asks for the table afterwards.
 */
#include "pc/backends/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "pc/machine/cp437.h"

namespace jb::pc {
namespace {

// The locale of one test, the C locale again afterwards.
struct Locale {
  // setlocale returns null and leaves the locale as it was when the name is not installed, so the
  // tests assert this flag before they trust a table.
  explicit Locale(const char* name) { set = std::setlocale(LC_CTYPE, name) != nullptr; }
  ~Locale() { std::setlocale(LC_CTYPE, "C"); }
  bool set;
};

TEST(TerminalGlyphs, WithoutAUtf8LocaleEveryByteStillShowsSomething) {
  Locale plain("C");
  ASSERT_TRUE(plain.set);
  const auto glyphs = GlyphsForLocale();
  // Bytes 0 and 255 are blank in code page 437 and would fail the check for blanks below.
  for (int b = 1; b < 255; ++b) {
    const Glyph& g = glyphs[static_cast<size_t>(b)];
    // The other kinds carry a code or a blank in place of the visible character, as 0xDB does with
    // ' ', so the checks below would not fit them.
    if (g.kind != Glyph::Kind::Character) continue;
    EXPECT_LT(g.character, 0x80u) << "byte " << b << " has no character the locale shows";
    EXPECT_TRUE(b == ' ' || g.character != ' ') << "byte " << b << " is blank";
  }
  // For LineDrawing the character is a code of the VT100 line-drawing set: 'l' is the upper left
  // corner, 'q' the horizontal and 'x' the vertical line.
  const struct {
    uint8_t byte;
    Glyph::Kind kind;
    char32_t character;
  } cases[] = {
      {0xC9, Glyph::Kind::LineDrawing, 'l'},  // ╔, a double corner as the single one
      {0xCD, Glyph::Kind::LineDrawing, 'q'},  // ═
      {0xBA, Glyph::Kind::LineDrawing, 'x'},  // ║
      {0xDA, Glyph::Kind::LineDrawing, 'l'},  // ┌
      {0xB0, Glyph::Kind::LineDrawing, 'a'},  // ░, the bar's empty track
      {0xDB, Glyph::Kind::FullBlock, ' '},    // █, the bar's part done
      {0x81, Glyph::Kind::Character, 'u'},    // ü
      {0x1B, Glyph::Kind::Character, '<'},    // ←, never ESC itself
      {'A', Glyph::Kind::Character, 'A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyphs[c.byte].kind, c.kind) << int{c.byte};
    EXPECT_EQ(glyphs[c.byte].character, c.character) << int{c.byte};
  }
}

TEST(TerminalGlyphs, AUtf8LocaleShowsEveryByteAsItsOwnGlyph) {
  Locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.set);
  const auto glyphs = GlyphsForLocale();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(glyphs[byte].kind, Glyph::Kind::Character) << b;
    EXPECT_EQ(glyphs[byte].character, Cp437ToUnicode(byte)) << b;
  }
}

TEST(TerminalGlyphs, TextForAScreenPrintedAsLinesFollowsTheLocale) {
  {
    Locale plain("C");
    ASSERT_TRUE(plain.set);
    const auto texts = TextGlyphsForLocale();
    const struct {
      uint8_t byte;
      std::string text;
    } cases[] = {{0xC9, "+"}, {0xCD, "="}, {0xBA, "|"}, {0xC4, "-"}, {0xB0, "#"},
                 {0xDB, "#"}, {0x81, "u"}, {0x1B, "<"}, {'A', "A"},  {0, " "}};
    for (const auto& c : cases) EXPECT_EQ(texts[c.byte], c.text) << int{c.byte};
    for (const std::string& text : texts) {
      // One character per byte keeps the 80 columns of a printed row aligned.
      ASSERT_EQ(text.size(), 1u);
      EXPECT_LT(static_cast<unsigned char>(text[0]), 0x80u);
      EXPECT_GE(static_cast<unsigned char>(text[0]), 0x20u) << "no control byte";
    }
  }
  Locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.set);
  const auto texts = TextGlyphsForLocale();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(texts[byte], Cp437ToUtf8(std::string(1, static_cast<char>(byte)))) << b;
  }
}

}  // namespace
}  // namespace jb::pc
