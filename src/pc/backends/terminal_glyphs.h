#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/api.h"

namespace jb::pc {

// How the terminal shows one code page 437 byte in the locale the program runs in.
struct Glyph {
  enum class Kind : uint8_t {
    Character,    // this character: the byte's own glyph, or a stand-in the locale can show
    LineDrawing,  // this character of the terminal's alternate set, by its VT100 name
    FullBlock,    // a blank in reverse video
  };
  Kind kind = Kind::Character;
  char32_t character = ' ';
};

// Each byte's glyph where the locale can show it (every one in a UTF-8 locale). Where it
// cannot (LC_ALL=C): lines, corners and shades from the alternate character set, double
// lines as single ones; the full block as a reverse blank; an ASCII stand-in for the rest
// (ü as u, ½ as %), so that the screen reads the same.
JB_API std::array<Glyph, 256> GlyphsForLocale();

// Each byte as text in the locale's encoding, for a screen printed as lines of text: its
// glyph where the locale can show it, else the same ASCII stand-in, lines and corners
// too (- | + =, shades and blocks #).
JB_API std::array<std::string, 256> TextGlyphsForLocale();

// A character appended in the locale's encoding (nothing when the locale lacks it).
JB_API void AppendInLocale(std::string& out, char32_t c);

}  // namespace jb::pc
