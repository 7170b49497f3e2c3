#include "merge/report/csv.h"

#include <array>
#include <cstring>

#include "pc/machine/cp437.h"

namespace jb::report {
namespace {

// Each byte's glyph in UTF-8: its length, then up to three bytes.
struct Glyph {
  uint8_t length;
  char bytes[3];
};

std::array<Glyph, 256> MakeGlyphs() {
  std::array<Glyph, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = pc::Cp437ToUnicode(static_cast<uint8_t>(byte));
    Glyph& g = glyphs[static_cast<size_t>(byte)];
    if (c < 0x80) {
      g = {1, {static_cast<char>(c), 0, 0}};
    } else if (c < 0x800) {
      g = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
    } else {
      g = {3,
           {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))}};
    }
  }
  return glyphs;
}

const std::array<Glyph, 256> kGlyphs = MakeGlyphs();

bool IsPlain(unsigned char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != ',';
}

}  // namespace

char* Cp437Field(char* out, const char* text, size_t size) {
  while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0')) --size;
  // Most fields are plain ASCII: one look over the bytes, then one copy.
  bool plain = true;
  for (size_t i = 0; i < size; ++i) plain &= IsPlain(static_cast<unsigned char>(text[i]));
  if (plain) {
    std::memcpy(out, text, size);
    return out + size;
  }
  bool quoted = false;
  for (size_t i = 0; i < size; ++i) quoted |= text[i] == '"' || text[i] == ',';
  if (quoted) *out++ = '"';
  for (size_t i = 0; i < size; ++i) {
    const Glyph& g = kGlyphs[static_cast<unsigned char>(text[i])];
    if (text[i] == '"') *out++ = '"';
    std::memcpy(out, g.bytes, 3);  // the buffer always has room for three
    out += g.length;
  }
  if (quoted) *out++ = '"';
  return out;
}

char* Utf8Field(char* out, std::string_view text) {
  const bool quoted = text.find_first_of("\",\r\n") != std::string_view::npos;
  if (quoted) *out++ = '"';
  for (const char c : text) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  if (quoted) *out++ = '"';
  return out;
}

char* NumberField(char* out, double number) {
  if (number <= 0) return out;
  auto n = static_cast<uint64_t>(number);
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace jb::report
