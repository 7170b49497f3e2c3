/*
 * Settles what the terminal can show for each of the 256 code page 437 bytes in the current
 * locale. Both tables first try to convert the byte's own glyph; the screen's table then falls
 * back on the alternate character set, a reverse blank and ASCII in turn, the one for printed text
 * on ASCII at once. The locale must be set before a table is built, as its entries do not follow a
 * later change.
 */
#include "pc/backends/terminal_glyphs.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "pc/machine/cp437.h"

namespace jb::pc {
namespace {

// ASCII for the glyphs of bytes 0-31 and 127-255, used where nothing better is there.
constexpr std::string_view kLowStandIns = " oo****.#o#oodd*><|!PS_|^v><L-^v";
// Begins at byte 127, so byte 129 (ü) is entry 2, 'u'.
constexpr std::string_view kHighStandIns =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "asGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 129);

// The alternate-set character (VT100 names) standing for a byte, or 0.
char LineDrawingFor(uint8_t byte) {
  // Double lines share the letters of single ones: 186 (║) is entry 7, 'x', like 179 (│) at entry
  // 0.
  if (byte >= 179 && byte <= 218) {
    // │┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌
    constexpr std::string_view kLines = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
    static_assert(kLines.size() == 218 - 179 + 1);
    return kLines[byte - 179];
  }
  switch (byte) {
    case 4:  // ♦
      return '`';
    case 7:    // •
    case 249:  // ∙
    case 250:  // ·
      return '~';
    case 156:  // £
      return '}';
    case 176:  // ░
    case 177:  // ▒
    case 178:  // ▓
      return 'a';
    case 227:  // π
      return '{';
    case 241:  // ±
      return 'g';
    case 242:  // ≥
      return 'z';
    case 243:  // ≤
      return 'y';
    case 248:  // °
      return 'f';
    default:
      return 0;
  }
}

bool LocaleShows(char32_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<size_t>(-1);
}

// Must not be called for bytes 32 to 126, which neither string covers: the index would wrap below
// zero.
char StandIn(uint8_t byte) {
  return byte < 32 ? kLowStandIns[byte] : kHighStandIns[byte - 127];
}

}  // namespace

void AppendInLocale(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
  out.append(bytes, n == static_cast<size_t>(-1) ? 0 : n);
}

std::array<Glyph, 256> GlyphsForLocale() {
  std::array<Glyph, 256> glyphs;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t own = Cp437ToUnicode(byte);
    Glyph& glyph = glyphs[byte];
    if (own < 0x80 || LocaleShows(own)) {
      glyph = {Glyph::Kind::Character, own};
    } else if (const char line = LineDrawingFor(byte); line != 0) {
      glyph = {Glyph::Kind::LineDrawing, static_cast<char32_t>(line)};
    } else if (byte == 219) {
      glyph = {Glyph::Kind::FullBlock, ' '};
    } else {
      glyph = {Glyph::Kind::Character, static_cast<char32_t>(StandIn(byte))};
    }
  }
  return glyphs;
}

std::array<std::string, 256> TextGlyphsForLocale() {
  std::array<std::string, 256> texts;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t own = Cp437ToUnicode(byte);
    if (own < 0x80 || LocaleShows(own)) {
      AppendInLocale(texts[byte], own);
    } else {
      // Plain text cannot switch to the alternate set, so byte 196 (─) takes entry 69, '-', where
      // the screen's table has the line character 'q'.
      texts[byte] = StandIn(byte);
    }
  }
  return texts;
}

}  // namespace jb::pc
