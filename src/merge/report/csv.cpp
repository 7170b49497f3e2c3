/*
 * Turns table text, ready-made UTF-8 and record numbers into CSV fields at a moving write pointer.
 * Code page 437 text first loses the filling behind it, then is copied whole when no byte needs
 * changing, or written glyph by glyph from a table built at startup. The SSE2 and the plain loops
 * give the same answers, but the SSE2 ones touch up to 15 bytes beyond the text. Nothing here
 * checks the room left, so the caller has to provide it beforehand.
 */
#include "merge/report/csv.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

[[maybe_unused]] bool IsPlain(unsigned char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != ',';
}

#if defined(__SSE2__)
bool AllPlain(const char* text, size_t size) {
  const __m128i low = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F);
  const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(',');
  for (size_t at = 0; at < size; at += 16) {
    __m128i v;
    std::memcpy(&v, text + at, 16);
    // Signed, bytes from 80h on are below 20h too.
    const __m128i odd =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, del)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, comma)));
    auto found = static_cast<uint32_t>(_mm_movemask_epi8(odd));
    // The last block may reach past the text, so its surplus bits are dropped: of 20 bytes, the
    // second block keeps bits 0 to 3.
    if (size - at < 16) found &= (1u << (size - at)) - 1;
    if (found != 0) return false;
  }
  return true;
}
#else
bool AllPlain(const char* text, size_t size) {
  bool plain = true;
  for (size_t i = 0; i < size; ++i) plain &= IsPlain(static_cast<unsigned char>(text[i]));
  return plain;
}
#endif

}  // namespace

#if defined(__SSE2__)
// Walks back from the end in windows of 16 until one holds a byte that is neither blank nor NUL;
// blanks inside the text stay. For "AB" and 18 blanks, the window at 4 is all filling, so size
// becomes 4; the next is masked to 4 bits, and its highest set bit, 1, gives 32 - 30 = 2.
size_t TextSize(const char* text, size_t size) {
  const __m128i blank = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
  while (size > 0) {
    const size_t from = size >= 16 ? size - 16 : 0;
    __m128i v;
    std::memcpy(&v, text + from, 16);
    const __m128i filling = _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, zero));
    auto meant = static_cast<uint32_t>(~_mm_movemask_epi8(filling)) & 0xFFFFu;
    if (size - from < 16) meant &= (1u << (size - from)) - 1;
    if (meant != 0) return from + static_cast<size_t>(32 - __builtin_clz(meant));
    size = from;
  }
  return 0;
}
#else
size_t TextSize(const char* text, size_t size) {
  while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0')) --size;
  return size;
}
#endif

char* Cp437Field(char* out, const char* text, size_t size) {
  return Cp437Text(out, text, TextSize(text, size));
}

char* Cp437Text(char* out, const char* text, size_t size) {
  // Most fields are plain ASCII: one look over the bytes, then one copy.
  if (AllPlain(text, size)) {
    // Whole blocks go over, so up to 15 bytes behind the field are spoilt; whatever is appended
    // next must come after this call, not before.
    for (size_t at = 0; at < size; at += 16) std::memcpy(out + at, text + at, 16);
    return out + size;
  }
  bool quoted = false;
  for (size_t i = 0; i < size; ++i) quoted |= text[i] == '"' || text[i] == ',';
  if (quoted) *out++ = '"';
  for (size_t i = 0; i < size; ++i) {
    const Glyph& g = kGlyphs[static_cast<unsigned char>(text[i])];
    // Doubles the quote: the glyph copied next is the quote itself.
    if (text[i] == '"') *out++ = '"';
    std::memcpy(out, g.bytes, 3);  // the buffer always has room for three
    out += g.length;
  }
  if (quoted) *out++ = '"';
  return out;
}

char* Utf8Field(char* out, std::string_view text) {
  // Text that is UTF-8 already can carry real line breaks, so these call for quotes too.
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
  // Digits come out last first, so they fill the buffer from its end: 407 is laid down as 7, 0, 4.
  // A 64-bit number has at most 20 digits.
  char digits[24];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const auto count = static_cast<size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, count);
  return out + count;
}

}  // namespace jb::report
