/*
 * Checks the code page 437 mapping in both directions: bytes 1 to 255 must give distinct printable
 * characters, and bytes from 32 up must come back unchanged.
 */
#include "pc/machine/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace jb::pc {
namespace {

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && !(c >= 0x7F && c < 0xA0)) << "byte " << b << " is a control code";
    seen.insert(c);
  }
  // With 255 inserts, two bytes sharing one glyph would leave the set smaller.
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'╔');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'█');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'░');
  EXPECT_EQ(Cp437ToUnicode(0x1B), U'←') << "ESC in a company name stays a glyph";
  EXPECT_EQ(Cp437ToUtf8("\x81\x94\x9A"), "üöÜ");
}

TEST(Cp437, TypedCharactersMapBack) {
  for (int b = 32; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
  }
  // A character outside the code page gives -1, which no byte value can equal.
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

}  // namespace
}  // namespace jb::pc
